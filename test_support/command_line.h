// A program's command line run inside the test, with streams of the test's own for what
// it prints.
#pragma once

#include <ostream>
#include <sstream>
#include <string>

namespace brindle::test_support {

// What one run gave: the exit code and the texts written to standard output and error.
struct CliRun {
  int code;
  std::string out;
  std::string err;
};

// Calls run(out, err), a program's command line on the arguments the test chose, and
// returns the code it gave with everything it wrote to out and err.
template <class Run>
CliRun RunCli(Run run) {
  std::ostringstream out;
  std::ostringstream err;
  const int code = run(static_cast<std::ostream&>(out), static_cast<std::ostream&>(err));
  return {code, out.str(), err.str()};
}

}  // namespace brindle::test_support

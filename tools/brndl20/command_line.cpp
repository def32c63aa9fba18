// Command lines of Execute mode: split as Windows splits one, run without a shell.
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#ifdef _WIN32
#include <process.h>
#else
#include <spawn.h>
#include <sys/wait.h>
extern char** environ;
#endif

#include "tools/brndl20/steps.h"

namespace brindle::brndl20 {

std::vector<std::string> SplitCommandLine(const std::string& commandLine) {
  std::vector<std::string> args;
  std::string current;
  bool inArg = false;
  bool quoted = false;
  for (std::size_t i = 0; i < commandLine.size(); ++i) {
    const char c = commandLine[i];
    if (c == '\\') {
      std::size_t run = 0;
      while (i + run < commandLine.size() && commandLine[i + run] == '\\') ++run;
      const bool beforeQuote = i + run < commandLine.size() && commandLine[i + run] == '"';
      current.append(beforeQuote ? run / 2 : run, '\\');
      inArg = true;
      i += run;
      if (beforeQuote && run % 2 == 1) {
        current += '"';  // an escaped quote
      } else {
        --i;  // the quote, or whatever follows, is read next
      }
    } else if (c == '"') {
      inArg = true;
      if (quoted && i + 1 < commandLine.size() && commandLine[i + 1] == '"') {
        current += '"';
        ++i;
      } else {
        quoted = !quoted;
      }
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (inArg) args.push_back(std::move(current));
      current.clear();
      inArg = false;
    } else {
      current += c;
      inArg = true;
    }
  }
  if (inArg) args.push_back(std::move(current));
  return args;
}

Result<int> RunAndWait(const std::vector<std::string>& argv) {
  std::vector<char*> pointers;
  for (const std::string& arg : argv) pointers.push_back(const_cast<char*>(arg.c_str()));
  pointers.push_back(nullptr);
#ifdef _WIN32
  const intptr_t code = _spawnvp(_P_WAIT, pointers[0], pointers.data());
  if (code == -1) return Status::Error(std::strerror(errno));
  return static_cast<int>(code);
#else
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, pointers[0], nullptr, nullptr, pointers.data(), environ);
  if (spawned != 0) return Status::SystemError(argv[0], spawned);
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return Status::Error(std::strerror(errno));
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : 1;
#endif
}

}  // namespace brindle::brndl20

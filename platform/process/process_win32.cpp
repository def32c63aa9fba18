#include "platform/process/process.h"

#include <windows.h>

#include <io.h>
#include <stdio.h>
#include <stdlib.h>

namespace brindle::process {
namespace {

// One argument as the C runtime splits a command line back into arguments: quoted when
// it is empty or holds blanks, tabs or quotes; a quote inside is escaped, and so are the
// backslashes that would otherwise escape a quote.
void AppendQuoted(const std::string& arg, std::string* line) {
  if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) {
    *line += arg;
    return;
  }
  *line += '"';
  std::size_t backslashes = 0;
  for (const char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Before a quote, each backslash is doubled and the quote escaped.
    line->append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    *line += c;
  }
  // Before the closing quote too.
  line->append(backslashes * 2, '\\');
  *line += '"';
}

Status LastError(const std::string& context) {
  const DWORD code = GetLastError();
  char text[512] = {};
  const DWORD length =
      FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                     0, text, sizeof text, nullptr);
  std::string reason(text, length);
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                             reason.back() == ' ' || reason.back() == '.')) {
    reason.pop_back();
  }
  if (reason.empty()) reason = "error " + std::to_string(code);
  return Status::Error(context + ": " + reason);
}

}  // namespace

unsigned long CurrentId() { return GetCurrentProcessId(); }

bool StandardOutputIsTerminal() { return _isatty(_fileno(stdout)) != 0; }

// Through the C runtime, so that getenv sees the change as well as the programs started
// afterwards. The runtime holds no empty variables: an empty value removes the name.
Status SetEnvironment(const std::string& name, const std::string& value) {
  if (_putenv_s(name.c_str(), value.c_str()) != 0) {
    return Status::Error("cannot set " + name);
  }
  return {};
}

Status UnsetEnvironment(const std::string& name) { return SetEnvironment(name, ""); }

Result<int> RunAndWait(const std::vector<std::string>& argv) {
  if (argv.empty()) return Status::Error("no program to run");
  std::string line;
  for (const std::string& arg : argv) {
    if (!line.empty()) line += ' ';
    AppendQuoted(arg, &line);
  }
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &child)) {
    return LastError(argv[0]);
  }
  CloseHandle(child.hThread);
  DWORD code = 1;
  const bool waited = WaitForSingleObject(child.hProcess, INFINITE) == WAIT_OBJECT_0 &&
                      GetExitCodeProcess(child.hProcess, &code);
  Status failure = waited ? Status() : LastError(argv[0]);
  CloseHandle(child.hProcess);
  if (!failure.ok()) return failure;
  return static_cast<int>(code);
}

}  // namespace brindle::process

/*
 * Implements the process functions over POSIX calls, handing the system's error number to Status
 * when one fails. RunAndWait spawns the child, then blocks until it has been reaped.
 */
#include "platform/process/process.h"

#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace brindle::process {

unsigned long CurrentId() { return static_cast<unsigned long>(::getpid()); }

bool StandardOutputIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }

Status SetEnvironment(const std::string& name, const std::string& value) {
  if (::setenv(name.c_str(), value.c_str(), 1) != 0) {
    return Status::SystemError("cannot set " + name, errno);
  }
  return {};
}

Status UnsetEnvironment(const std::string& name) {
  if (::unsetenv(name.c_str()) != 0) return Status::SystemError("cannot unset " + name, errno);
  return {};
}

Result<int> RunAndWait(const std::vector<std::string>& argv) {
  if (argv.empty()) return Status::Error("no program to run");
  std::vector<char*> pointers;
  // The pointers borrow argv's strings, which outlive the spawn; the list must end in a null
  // pointer.
  for (const std::string& arg : argv) pointers.push_back(const_cast<char*>(arg.c_str()));
  pointers.push_back(nullptr);
  pid_t child = 0;
  const int spawned =
      ::posix_spawnp(&child, pointers[0], nullptr, nullptr, pointers.data(), environ);
  // posix_spawnp returns its error number instead of setting errno.
  if (spawned != 0) return Status::SystemError(argv[0], spawned);
  int status = 0;
  // A signal handler can interrupt the wait; retrying keeps the child from being left unreaped.
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return Status::SystemError(argv[0], errno);
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A child killed by SIGKILL, 9, gives 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 1;
}

}  // namespace brindle::process

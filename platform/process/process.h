// The running process and the processes it starts: its id, whether its output goes to
// a terminal, its environment, and child programs run to their end.
#pragma once

#include <string>
#include <vector>

#include "common/status.h"

namespace brindle::process {

// The id the system gives the running process; unique among the processes running now.
unsigned long CurrentId();

// True when standard output is a terminal (a console window on Windows), so that what is
// written there is shown to a person rather than kept in a file or a pipe.
bool StandardOutputIsTerminal();

// Sets the variable name of the process's environment to value, replacing any value it
// had; programs started afterwards inherit it. The name must be non-empty and hold no
// '='. Fails with one line naming the variable.
Status SetEnvironment(const std::string& name, const std::string& value);
// Removes the variable name from the environment; a name that is not set is no failure.
Status UnsetEnvironment(const std::string& name);

// Runs argv[0] with the arguments argv[1...], each passed on as it stands (no shell, no
// splitting), found through the system's program search when it names no folder, and
// waits for it to end. Its exit code; a program ended by a signal gives 128 plus the
// signal's number. Fails (one line naming argv[0]) when the program cannot be started
// or waited for, and for an empty argv. The child shares standard input, output and
// error and the environment.
Result<int> RunAndWait(const std::vector<std::string>& argv);

}  // namespace brindle::process

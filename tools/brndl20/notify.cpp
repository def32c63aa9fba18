// Telling the program of an entry that its sync starts and ends: by a notification in DDE
// mode, by a command line in Execute mode.
#include <string>
#include <vector>

#include "common/status.h"
#include "platform/process/process.h"
#include "tools/brndl20/steps.h"

namespace brindle::brndl20 {

bool Notify(const EntrySync& sync, const char* command) {
  const BrndlEntry& entry = sync.Entry();
  const std::string action = std::string("send \"") + command + "\"";
  // One missing name is enough to skip the send, and this counts as success. The test comes before
  // the dry-run test, so a dry run reports it too.
  if (entry.szNotifyService == nullptr || entry.szNotifyTopic == nullptr) {
    sync.Step(action, "no program to notify (the entry names no service and topic)");
    return true;
  }
  const std::string to = action + " to " + entry.szNotifyService + "/" + entry.szNotifyTopic;
  if (sync.DryRun()) {
    sync.Step(to, "dry run: not sent");
    return true;
  }
  // Zeroed, so that the failure text below ends in an empty string if the host writes nothing.
  char error[1024] = {};
  const int sent = sync.Host().SendExecute(sync.Host().pContext, entry.szNotifyService,
                                           entry.szNotifyTopic, command, error, sizeof error);
  if (sent == BRNDL_SENT) {
    sync.Step(to, "acknowledged");
    return true;
  }
  // True here lets the exchange follow although nobody answered; any other failure returns false.
  if (sent == BRNDL_NOT_RUNNING) {
    sync.Step(to, "not running, the sync goes on");
    return true;
  }
  sync.Step(to, std::string("failed: ") + error);
  return false;
}

bool RunCommand(const EntrySync& sync, const char* moment, const char* commandLine) {
  const std::string action = std::string("command at sync ") + moment;
  if (commandLine == nullptr || *commandLine == '\0') {
    sync.Step(action, "none");
    return true;
  }
  const std::string shown = action + ": " + commandLine;
  const std::vector<std::string> argv = SplitCommandLine(commandLine);
  // A line of blanks passes the test for an empty string but splits into no arguments, and there
  // would be no program to start.
  if (argv.empty()) {
    sync.Step(shown, "nothing to run");
    return true;
  }
  // A dry run wins over BRNDL_EXEC when both flags are set.
  if (sync.DryRun() || (sync.Entry().nFlags & BRNDL_EXEC) == 0) {
    sync.Step(shown, sync.DryRun() ? "dry run: not run" : "not run (--exec runs it)");
    return true;
  }
  // Without a shell: the arguments reach the program as split.
  const Result<int> code = process::RunAndWait(argv);
  // No exit code exists when the start failed, so this must be tested before *code is read.
  if (!code.ok()) {
    sync.Step(shown, "cannot start: " + code.message());
    return false;
  }
  sync.Step(shown, "exit code " + std::to_string(*code));
  // A program that ran but exited with 1, say, fails the step.
  return *code == 0;
}

}  // namespace brindle::brndl20

// A DDE notification server for the tests, in a process of its own:
//   notify_dde_server SERVICE TOPIC
// Prints "ready" once it serves (or "refused <warning>" and ends), then for each command
// "command <text>" when it arrives and "reply <text>" just before it replies. "sync start"
// is replied to 300 ms later and "slow" 2 s later, from a timer of the message loop;
// "drop" lets go of its reply without calling it; "elsewhere" is replied to from a
// thread of its own 100 ms later; "busy" is replied to at once, after which its handler
// runs a message loop of its own for 2 s (as a message box does) and says "busy over";
// "quit" keeps its reply and stops
// serving 300 ms later, which sends it; any other command is replied to at once. Ends
// with "stopped".
// Before <windows.h>, whose COM macro `interface` would rename a member of it.
#include "platform/notify/notify.h"

#include <windows.h>

#include <cstdio>
#include <map>
#include <string>
#include <thread>

#include "platform/notify/tests/message_loop_win32.h"

namespace {

using brindle::notify::Reply;

std::map<UINT_PTR, std::pair<std::string, Reply>> gLater;  // timer -> command, reply
bool gQuit = false;
Reply gKept;  // the reply to "quit", never called

void Say(const std::string& what, const std::string& command) {
  std::printf("%s %s\n", what.c_str(), command.c_str());
  std::fflush(stdout);
}

void CALLBACK ReplyLater(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  const auto it = gLater.find(timer);
  if (it == gLater.end()) return;
  auto [command, reply] = std::move(it->second);
  gLater.erase(it);
  Say("reply", command);
  reply();
}

void CALLBACK Quit(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  gQuit = true;
}

void OnExecute(const std::string& command, Reply reply) {
  Say("command", command);
  if (command == "elsewhere") {
    std::thread([command, reply = std::move(reply)] {
      Sleep(100);
      Say("reply", command);
      reply();
    }).detach();
    return;
  }
  if (command == "busy") {
    Say("reply", command);
    reply();
    const DWORD start = GetTickCount();
    brindle::notify::testing::RunMessagesUntil([start] { return GetTickCount() - start >= 2000; },
                                               2000);
    Say("busy", "over");
    return;
  }
  if (command == "quit") {
    gKept = std::move(reply);
    SetTimer(nullptr, 0, 300, &Quit);
    return;
  }
  const UINT delay = command == "sync start" ? 300 : command == "slow" ? 2000 : 0;
  if (delay != 0) {
    gLater[SetTimer(nullptr, 0, delay, &ReplyLater)] = {command, std::move(reply)};
    return;
  }
  Say("reply", command);
  if (command == "drop") return;  // the reply goes with its last copy
  reply();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: notify_dde_server SERVICE TOPIC\n");
    return 2;
  }
  auto serving = brindle::notify::StartServer(argv[1], argv[2], &OnExecute);
  if (!serving.server) {
    Say("refused", serving.notice.message());
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  // Never outlives a test that lost track of it.
  brindle::notify::testing::RunMessagesUntil([] { return gQuit; }, 30000);
  serving.server.reset();
  gKept = nullptr;
  std::printf("stopped\n");
  return 0;
}

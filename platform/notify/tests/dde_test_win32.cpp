// Execute commands over DDE between two processes: the test sends, notify_dde_server
// (beside it) serves LumoView/notify and prints what it receives and when it replies.
// Before <windows.h>, whose COM macro `interface` would rename a member of it.
#include "platform/notify/notify.h"
#include "platform/notify/tests/message_loop_win32.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace brindle::notify {
namespace {

// The server process, its standard output read line by line.
class ServerProcess {
 public:
  ServerProcess(const std::string& service, const std::string& topic) {
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE write = nullptr;
    if (!CreatePipe(&read_, &write, &inherit, 0)) return;
    SetHandleInformation(read_, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = write;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    std::string line = "\"" + BesideMe(NOTIFY_DDE_SERVER) + "\" " + service + " " + topic;
    if (CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                       &startup, &process_)) {
      CloseHandle(process_.hThread);
    } else {
      process_.hProcess = nullptr;
    }
    CloseHandle(write);
  }
  ~ServerProcess() {
    if (process_.hProcess != nullptr) {
      if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
        TerminateProcess(process_.hProcess, 1);
      }
      CloseHandle(process_.hProcess);
    }
    if (read_ != nullptr) CloseHandle(read_);
  }

  DWORD Pid() const { return process_.dwProcessId; }

  // The next line, waiting up to timeoutMs; empty when none comes.
  std::string NextLine(DWORD timeoutMs = 5000) {
    const DWORD start = GetTickCount();
    for (;;) {
      if (const auto end = buffer_.find('\n'); end != std::string::npos) {
        std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return line;
      }
      DWORD available = 0;
      if (!PeekNamedPipe(read_, nullptr, 0, nullptr, &available, nullptr)) return {};
      if (available == 0) {
        if (GetTickCount() - start >= timeoutMs) return {};
        // Waiting as a program's thread waits: messages keep flowing, so a DDE
        // broadcast from the server (its check for a taken name) is answered at once.
        testing::RunMessagesUntil([] { return false; }, 10);
        continue;
      }
      std::string chunk(available, '\0');
      DWORD got = 0;
      if (!ReadFile(read_, chunk.data(), available, &got, nullptr)) return {};
      buffer_.append(chunk, 0, got);
    }
  }

  // The lines already written, without waiting.
  std::vector<std::string> LinesSoFar() {
    std::vector<std::string> lines;
    for (std::string line = NextLine(0); !line.empty(); line = NextLine(0)) {
      lines.push_back(line);
    }
    return lines;
  }

  // The exit code once it has ended, or -1 when it does not end within timeoutMs.
  long ExitCode(DWORD timeoutMs) {
    DWORD code = 0;
    if (WaitForSingleObject(process_.hProcess, timeoutMs) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(process_.hProcess, &code)) {
      return -1;
    }
    return static_cast<long>(code);
  }

 private:
  static std::string BesideMe(const std::string& name) {
    char path[MAX_PATH] = {};
    const DWORD size = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string dir(path, size);
    return dir.substr(0, dir.find_last_of("\\/") + 1) + name;
  }

  HANDLE read_ = nullptr;
  PROCESS_INFORMATION process_{};
  std::string buffer_;
};

class DdeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new ServerProcess("LumoView", "notify");
    ASSERT_EQ(server_->NextLine(), "ready");
  }
  // A server that stops sends the replies it still owes.
  static void TearDownTestSuite() {
    const Status sent = SendExecute("LumoView", "notify", "quit");
    EXPECT_TRUE(sent.ok()) << sent.message();
    EXPECT_EQ(server_->NextLine(), "command quit");
    EXPECT_EQ(server_->NextLine(), "stopped");
    EXPECT_EQ(server_->ExitCode(5000), 0);
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override { _putenv_s("BRINDLE_NOTIFY_TIMEOUT", "10"); }

  static ServerProcess* server_;
};
ServerProcess* DdeTest::server_ = nullptr;

// Service and topic compare without regard to case; the command arrives unchanged, and
// the sender gets the reply only after the handler has run and replied: "sync start" is
// replied to later, from the server's message loop, and "elsewhere" from another
// thread, so both lines of each are there before SendExecute returns.
TEST_F(DdeTest, CommandsReachTheHandlerAndTheReplyComesAfterIt) {
  struct Case {
    const char* service;
    const char* topic;
    std::string command;
  };
  const Case cases[] = {
      {"LUMOVIEW", "Notify", "sync start"},
      {"LumoView", "notify", "sync finished"},
      {"lumoview", "NOTIFY", "Sync  start "},
      {"LumoView", "notify", "caf\xE9 \x80\xFF"},
      {"LumoView", "notify", "drop"},       // a reply let go of is sent too
      {"LumoView", "notify", "elsewhere"},  // replied to from another thread
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    bool notRunning = true;
    const Status sent = SendExecute(c.service, c.topic, c.command, &notRunning);
    EXPECT_TRUE(sent.ok()) << sent.message();
    EXPECT_FALSE(notRunning);
    EXPECT_EQ(server_->LinesSoFar(),
              (std::vector<std::string>{"command " + c.command, "reply " + c.command}));
  }
}

TEST_F(DdeTest, AddressesNobodyServesAreNotRunning) {
  const std::pair<const char*, const char*> cases[] = {
      {"LumoView", "other"}, {"CashView", "notify"}, {"LumoVie", "notify"}};
  for (const auto& [service, topic] : cases) {
    SCOPED_TRACE(std::string(service) + "/" + topic);
    bool notRunning = false;
    const Status sent = SendExecute(service, topic, "sync start", &notRunning);
    EXPECT_FALSE(sent.ok());
    EXPECT_TRUE(notRunning);
    EXPECT_NE(sent.message().find("is not running"), std::string::npos) << sent.message();
  }
  EXPECT_EQ(server_->LinesSoFar(), std::vector<std::string>{});
}

TEST_F(DdeTest, ALateReplyTimesOutAndTheServerGoesOn) {
  _putenv_s("BRINDLE_NOTIFY_TIMEOUT", "1");
  bool notRunning = true;
  const Status late = SendExecute("LumoView", "notify", "slow", &notRunning);
  EXPECT_FALSE(late.ok());
  EXPECT_FALSE(notRunning);
  EXPECT_NE(late.message().find("no reply within 1 s"), std::string::npos) << late.message();
  EXPECT_EQ(server_->NextLine(), "command slow");
  EXPECT_EQ(server_->NextLine(3000), "reply slow");  // to a sender that has gone
  _putenv_s("BRINDLE_NOTIFY_TIMEOUT", "10");
  const Status sent = SendExecute("LumoView", "notify", "sync finished");
  EXPECT_TRUE(sent.ok()) << sent.message();
  EXPECT_EQ(server_->LinesSoFar(),
            (std::vector<std::string>{"command sync finished", "reply sync finished"}));
}

// What a handler does after its reply (a program's message box, which runs a message
// loop of its own) does not hold the acknowledgement back.
TEST_F(DdeTest, TheReplyGoesOutWhileTheHandlerIsStillBusy) {
  _putenv_s("BRINDLE_NOTIFY_TIMEOUT", "1");
  const Status sent = SendExecute("LumoView", "notify", "busy");
  EXPECT_TRUE(sent.ok()) << sent.message();
  EXPECT_EQ(server_->NextLine(), "command busy");
  EXPECT_EQ(server_->NextLine(), "reply busy");
  EXPECT_EQ(server_->NextLine(3000), "busy over");
  _putenv_s("BRINDLE_NOTIFY_TIMEOUT", "10");
}

// DDE keeps no owner of a name and no queue: a second server finds the first one
// answering and goes without, for good.
TEST_F(DdeTest, ATakenNameIsReported) {
  const auto ignore = [](const std::string&, Reply) {};
  bool takenOver = false;
  const Serving second = StartServer("lumoVIEW", "Notify", ignore, [&] { takenOver = true; });
  EXPECT_EQ(second.server, nullptr);
  EXPECT_TRUE(second.nameTaken);
  const std::string& notice = second.notice.message();
  EXPECT_EQ(notice.rfind("sync notifications for lumoVIEW/Notify already go to the program "
                         "that started first (process " + std::to_string(server_->Pid()),
                         0),
            0u)
      << notice;
  EXPECT_NE(notice.find("this one runs without them"), std::string::npos) << notice;
  EXPECT_FALSE(takenOver);

  // Another topic under the same service is free; served here, it is taken here.
  const Serving mine = StartServer("LumoView", "mine", ignore);
  ASSERT_NE(mine.server, nullptr) << mine.notice.message();
  EXPECT_FALSE(mine.nameTaken);
  EXPECT_TRUE(mine.notice.ok());
  const Serving again = StartServer("LUMOVIEW", "MINE", ignore);
  EXPECT_EQ(again.server, nullptr);
  EXPECT_TRUE(again.nameTaken);
  EXPECT_EQ(again.notice.message(),
            "sync notifications for LUMOVIEW/MINE already go to this program");
  server_->LinesSoFar();  // the probes' conversations carry no commands
}

TEST(DdeNames, WhatCannotTravelIsRefused) {
  struct Case {
    std::string service, topic, command, expected;
  };
  const Case cases[] = {
      {"", "notify", "sync start", "has 1 to 255 characters"},
      {std::string(256, 'A'), "notify", "sync start", "has 1 to 255 characters"},
      {"LumoView", "", "sync start", "has 1 to 255 characters"},
      {"LumoView", "notify", std::string("sync\0start", 10), "cannot contain a zero byte"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    bool notRunning = true;
    const Status sent = SendExecute(c.service, c.topic, c.command, &notRunning);
    EXPECT_FALSE(sent.ok());
    EXPECT_FALSE(notRunning);
    EXPECT_NE(sent.message().find(c.expected), std::string::npos) << sent.message();
    if (c.command.find('\0') == std::string::npos) {
      const Serving serving = StartServer(c.service, c.topic, [](const std::string&, Reply) {});
      EXPECT_EQ(serving.server, nullptr);
      EXPECT_FALSE(serving.nameTaken);
      EXPECT_EQ(serving.notice.message().rfind("sync notifications are off: ", 0), 0u);
      EXPECT_NE(serving.notice.message().find(c.expected), std::string::npos)
          << serving.notice.message();
    }
  }
}

}  // namespace
}  // namespace brindle::notify

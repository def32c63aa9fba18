// Notifications over a real session bus. The test starts a bus daemon of its own, so
// that other tests serving the same program names on the shared bus cannot take the
// names it uses; without dbus-daemon it falls back on the bus it runs under.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QProcess>
#include <QtCore/QTimer>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/notify/notify.h"

namespace brindle::notify {
namespace {

bool HaveBus() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  return address != nullptr && *address != '\0';
}

class BusEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    StartDaemon();
    static int argc = 1;
    static char name[] = "notify_bus_test";
    static char* argv[] = {name, nullptr};
    app_ = new QCoreApplication(argc, argv);
  }
  void TearDown() override {
    delete app_;
    if (daemonPid_ > 0) kill(daemonPid_, SIGTERM);
  }

 private:
  void StartDaemon() {
    FILE* out = popen(
        "dbus-daemon --session --nosyslog --fork --print-address=1 --print-pid=1 2>/dev/null",
        "r");
    if (out == nullptr) return;
    char address[512] = {};
    char pid[32] = {};
    const bool read = std::fgets(address, sizeof address, out) != nullptr &&
                      std::fgets(pid, sizeof pid, out) != nullptr;
    pclose(out);
    if (!read) return;
    std::string text = address;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    setenv("DBUS_SESSION_BUS_ADDRESS", text.c_str(), 1);
    daemonPid_ = std::atoi(pid);
  }

  QCoreApplication* app_ = nullptr;
  pid_t daemonPid_ = 0;
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new BusEnvironment);

#define REQUIRE_BUS()                                                                   \
  if (!HaveBus())                                                                      \
  GTEST_SKIP() << "no session bus: run under dbus-run-session, or install dbus-daemon " \
                  "so the test can start one"

// Runs the event loop until done() holds or ten seconds have passed.
bool WaitFor(const std::function<bool()>& done) {
  QDeadlineTimer deadline(10000);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// A server that records what it is handed, and on which thread. It replies at once
// unless a test holds the replies (then they wait in held).
struct Recorder {
  std::vector<std::string> commands;
  std::vector<std::thread::id> threads;
  std::vector<Reply> held;
  bool hold = false;
  std::unique_ptr<Server> server;
  std::string warning;
  bool taken = false;
  int takenOver = 0;  // calls of the take-over callback

  Recorder(const std::string& service, const std::string& topic) {
    Serving serving = StartServer(
        service, topic,
        [this](const std::string& command, Reply reply) {
          commands.push_back(command);
          threads.push_back(std::this_thread::get_id());
          if (hold) {
            held.push_back(std::move(reply));
          } else {
            reply();
          }
        },
        [this] { ++takenOver; });
    server = std::move(serving.server);
    warning = serving.notice.message();
    taken = serving.nameTaken;
  }
};

// A send that worked, or the line that says why not.
::testing::AssertionResult Sent(const Status& status) {
  if (status.ok()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << status.message();
}

TEST(Notify, RoundTripArrivesOnTheUiThread) {
  REQUIRE_BUS();
  Recorder lumo("LumoView", "notify");
  ASSERT_NE(lumo.server, nullptr) << lumo.warning;
  ASSERT_TRUE(Sent(SendExecute("LumoView", "notify", "sync start")));
  ASSERT_TRUE(Sent(SendExecute("LumoView", "notify", "sync finished")));
  ASSERT_TRUE(WaitFor([&] { return lumo.commands.size() == 2; }));
  EXPECT_EQ(lumo.commands, (std::vector<std::string>{"sync start", "sync finished"}));
  for (const auto& id : lumo.threads) EXPECT_EQ(id, std::this_thread::get_id());
}

// An entry may name the service and topic in any case, as DDE compares them.
TEST(Notify, ServiceAndTopicReachTheServerInAnyCase) {
  REQUIRE_BUS();
  Recorder lumo("LumoView", "notify");
  ASSERT_NE(lumo.server, nullptr) << lumo.warning;
  for (const auto& [service, topic] : std::vector<std::pair<std::string, std::string>>{
           {"lumoview", "NOTIFY"}, {"LUMOVIEW", "Notify"}, {"lUmOvIeW", "notify"}}) {
    ASSERT_TRUE(Sent(SendExecute(service, topic, "sync start")));
  }
  ASSERT_TRUE(WaitFor([&] { return lumo.commands.size() == 3; }));
}

// The reply comes when the handler says so, not when the command arrives: a sender
// exchanges the data file only after the receiver has saved it.
TEST(Notify, TheReplyWaitsForTheHandler) {
  REQUIRE_BUS();
  Recorder lumo("LumoView", "notify");
  ASSERT_NE(lumo.server, nullptr) << lumo.warning;
  lumo.hold = true;
  bool saved = false;
  QTimer later;
  later.setSingleShot(true);
  QObject::connect(&later, &QTimer::timeout, [&] {
    saved = true;
    for (const Reply& reply : lumo.held) {
      reply();
      reply();  // a second call sends nothing more
    }
  });
  QTimer poll;  // starts the "save" once the command has arrived
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (!lumo.held.empty() && !later.isActive() && !saved) later.start(300);
  });
  poll.start(10);
  ASSERT_TRUE(Sent(SendExecute("LumoView", "notify", "sync start")));
  EXPECT_TRUE(saved);
  EXPECT_EQ(lumo.commands, std::vector<std::string>{"sync start"});
  lumo.held.clear();
  lumo.hold = false;
  ASSERT_TRUE(Sent(SendExecute("LumoView", "notify", "sync finished")));
}

// A server that goes away answers what it still owes; a reply forgotten by the handler
// goes with its last copy.
TEST(Notify, OwedRepliesAreSentWhenTheServerGoesOrTheReplyIsDropped) {
  REQUIRE_BUS();
  auto lumo = std::make_unique<Recorder>("LumoView", "notify");
  ASSERT_NE(lumo->server, nullptr) << lumo->warning;
  lumo->hold = true;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (lumo && !lumo->held.empty()) lumo->server.reset();
  });
  poll.start(10);
  ASSERT_TRUE(Sent(SendExecute("LumoView", "notify", "sync start")));
  ASSERT_EQ(lumo->held.size(), 1u);
  lumo->held.front()();  // after the server: nothing happens
  poll.stop();
  lumo.reset();

  Recorder forgetful("LumoView", "notify");
  ASSERT_NE(forgetful.server, nullptr) << forgetful.warning;
  QTimer drop;
  QObject::connect(&drop, &QTimer::timeout, [&] { forgetful.held.clear(); });
  forgetful.hold = true;
  drop.start(10);
  ASSERT_TRUE(Sent(SendExecute("LumoView", "notify", "sync start")));
}

TEST(Notify, AReplyThatDoesNotComeInTimeIsReported) {
  REQUIRE_BUS();
  Recorder lumo("LumoView", "notify");
  ASSERT_NE(lumo.server, nullptr) << lumo.warning;
  lumo.hold = true;
  setenv("BRINDLE_NOTIFY_TIMEOUT", "1", 1);
  bool notRunning = true;
  const Status sent = SendExecute("LumoView", "notify", "sync start", &notRunning);
  unsetenv("BRINDLE_NOTIFY_TIMEOUT");
  EXPECT_FALSE(sent.ok());
  EXPECT_FALSE(notRunning);
  EXPECT_EQ(sent.message(),
            "cannot send \"sync start\" to LumoView/notify: no reply within 1 s (set "
            "BRINDLE_NOTIFY_TIMEOUT to wait longer)");
}

TEST(Notify, TwoServersEachGetTheirOwnCommands) {
  REQUIRE_BUS();
  Recorder manager("tamsel", "notify");
  Recorder viewer("CashView", "notify");
  ASSERT_NE(manager.server, nullptr) << manager.warning;
  ASSERT_NE(viewer.server, nullptr) << viewer.warning;
  ASSERT_TRUE(Sent(SendExecute("CashView", "notify", "sync start")));
  ASSERT_TRUE(Sent(SendExecute("tamsel", "notify", "sync finished")));
  ASSERT_TRUE(WaitFor([&] { return manager.commands.size() + viewer.commands.size() == 2; }));
  EXPECT_EQ(manager.commands, (std::vector<std::string>{"sync finished"}));
  EXPECT_EQ(viewer.commands, (std::vector<std::string>{"sync start"}));
  // Another topic under the same service is another address.
  EXPECT_FALSE(SendExecute("tamsel", "other", "sync start").ok());
}

TEST(Notify, CommandsArriveExactlyAsSent) {
  REQUIRE_BUS();
  Recorder lumo("LumoView", "notify");
  ASSERT_NE(lumo.server, nullptr) << lumo.warning;
  std::string everyByte;
  for (int b = 1; b < 256; ++b) everyByte += static_cast<char>(b);
  const std::vector<std::string> sent = {
      "sync start", "Sync Start", "SYNC FINISHED", "sync start ", " sync start",
      "sync  finished", "sync\tstart", "", "caf\xE9 \x80\x81\x8D\x8F\x90\x9D\xFF", everyByte};
  for (const std::string& command : sent) {
    ASSERT_TRUE(Sent(SendExecute("LumoView", "notify", command)));
  }
  ASSERT_TRUE(WaitFor([&] { return lumo.commands.size() == sent.size(); }));
  EXPECT_EQ(lumo.commands, sent);
}

TEST(Notify, ServiceNamesWithOddBytes) {
  REQUIRE_BUS();
  for (const std::string service : {"Lumo View", "back\\slash", "caf\xE9", "3Com", "",
                                    "dots.and-dashes_", "\xFF\x01"}) {
    Recorder odd(service, "notify");
    ASSERT_NE(odd.server, nullptr) << odd.warning;
    ASSERT_TRUE(Sent(SendExecute(service, "notify", "sync start")));
    ASSERT_TRUE(WaitFor([&] { return odd.commands.size() == 1; })) << service;
    EXPECT_EQ(odd.commands[0], "sync start");
  }
}

TEST(Notify, ATakenNameWaitsInTheQueueAndIsTakenOverWhenTheFirstEnds) {
  REQUIRE_BUS();
  auto first = std::make_unique<Recorder>("LumoView", "notify");
  ASSERT_NE(first->server, nullptr);
  EXPECT_FALSE(first->taken);
  Recorder second("lumoview", "Notify");  // the same address
  ASSERT_NE(second.server, nullptr) << "waits in the queue";
  EXPECT_TRUE(second.taken);
  EXPECT_EQ(second.warning.rfind("sync notifications for lumoview/Notify already go to the "
                                 "program that started first (process ",
                                 0),
            0u)
      << second.warning;
  EXPECT_NE(second.warning.find("org.brindle.Notify.LUMOVIEW.NOTIFY"), std::string::npos);
  EXPECT_NE(second.warning.find("this one takes them over when that one ends"),
            std::string::npos);
  EXPECT_EQ(second.warning.find('\n'), std::string::npos);
  Recorder third("LumoView", "notify");  // behind the second
  ASSERT_NE(third.server, nullptr);
  EXPECT_TRUE(third.taken);
  // The first keeps serving.
  ASSERT_TRUE(Sent(SendExecute("LumoView", "notify", "sync start")));
  ASSERT_TRUE(WaitFor([&] { return first->commands.size() == 1; }));
  EXPECT_TRUE(second.commands.empty());
  EXPECT_EQ(second.takenOver, 0);

  // The first ends: the name goes to the next in the queue, which is told once.
  first.reset();
  ASSERT_TRUE(WaitFor([&] { return second.takenOver == 1; }));
  ASSERT_TRUE(Sent(SendExecute("LumoView", "notify", "sync finished")));
  ASSERT_TRUE(WaitFor([&] { return second.commands.size() == 1; }));
  EXPECT_EQ(second.commands[0], "sync finished");
  EXPECT_TRUE(third.commands.empty());
  EXPECT_EQ(third.takenOver, 0);
}

// A program that owns the name from the start is not told it took it over.
TEST(Notify, TheFirstOwnerIsNotToldOfATakeOver) {
  REQUIRE_BUS();
  Recorder lumo("LumoView", "notify");
  ASSERT_NE(lumo.server, nullptr);
  ASSERT_TRUE(Sent(SendExecute("LumoView", "notify", "sync start")));
  ASSERT_TRUE(WaitFor([&] { return lumo.commands.size() == 1; }));
  EXPECT_EQ(lumo.takenOver, 0);
}

TEST(Notify, AStoppedServerIsNoLongerReachable) {
  REQUIRE_BUS();
  {
    Recorder lumo("LumoView", "notify");
    ASSERT_NE(lumo.server, nullptr);
  }
  bool notRunning = false;
  const Status sent = SendExecute("LumoView", "notify", "sync start", &notRunning);
  EXPECT_FALSE(sent.ok());
  EXPECT_TRUE(notRunning);
  EXPECT_EQ(sent.message(),
            "cannot send \"sync start\" to LumoView/notify: the receiving program is not "
            "running (nothing owns the bus name org.brindle.Notify.LUMOVIEW.NOTIFY)");
  // And the name can be served again.
  Recorder again("LumoView", "notify");
  EXPECT_NE(again.server, nullptr) << again.warning;
}

TEST(Notify, UnusableAddressesAndCommandsAreRefused) {
  REQUIRE_BUS();
  const std::string tooLong(100, '.');  // three characters per byte
  Recorder server(tooLong, "notify");
  EXPECT_EQ(server.server, nullptr);
  EXPECT_EQ(server.warning.rfind("sync notifications are off: ", 0), 0u) << server.warning;
  EXPECT_NE(server.warning.find("255"), std::string::npos) << server.warning;
  const Status tooLongSent = SendExecute(tooLong, "notify", "sync start");
  EXPECT_FALSE(tooLongSent.ok());
  EXPECT_NE(tooLongSent.message().find("255"), std::string::npos) << tooLongSent.message();

  Recorder lumo("LumoView", "notify");
  ASSERT_NE(lumo.server, nullptr);
  const Status zeroSent = SendExecute("LumoView", "notify", std::string("sync\0start", 10));
  EXPECT_FALSE(zeroSent.ok());
  EXPECT_NE(zeroSent.message().find("zero byte"), std::string::npos) << zeroSent.message();
}

// The README's one-liners, run as a user would, against a live server.
TEST(Notify, CommandLineToolsReachTheServer) {
  REQUIRE_BUS();
  Recorder lumo("LumoView", "notify");
  ASSERT_NE(lumo.server, nullptr);
  const std::vector<QStringList> commands = {
      {"gdbus", "call", "--session", "--timeout", "600", "--dest",
       "org.brindle.Notify.LUMOVIEW.NOTIFY", "--object-path", "/org/brindle/Notify",
       "--method", "org.brindle.Notify.Execute", "sync start"},
      {"dbus-send", "--session", "--print-reply", "--reply-timeout=600000",
       "--dest=org.brindle.Notify.LUMOVIEW.NOTIFY", "/org/brindle/Notify",
       "org.brindle.Notify.Execute", "string:sync finished"},
  };
  std::vector<std::string> expected;
  for (const QStringList& command : commands) {
    QProcess tool;
    tool.start(command.front(), command.mid(1));
    if (!tool.waitForStarted()) {
      std::printf("skipping %s: not installed\n", qPrintable(command.front()));
      continue;
    }
    expected.push_back(command.front() == "gdbus" ? "sync start" : "sync finished");
    ASSERT_TRUE(WaitFor([&] { return tool.state() == QProcess::NotRunning; }));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
  }
  ASSERT_TRUE(WaitFor([&] { return lumo.commands.size() == expected.size(); }));
  EXPECT_EQ(lumo.commands, expected);

  QProcess introspect;
  introspect.start("gdbus", {"introspect", "--session", "--dest",
                             "org.brindle.Notify.LUMOVIEW.NOTIFY", "--object-path",
                             "/org/brindle/Notify"});
  if (introspect.waitForStarted()) {
    ASSERT_TRUE(WaitFor([&] { return introspect.state() == QProcess::NotRunning; }));
    const QString xml = QString::fromUtf8(introspect.readAllStandardOutput());
    EXPECT_TRUE(xml.contains("interface org.brindle.Notify")) << xml.toStdString();
    EXPECT_TRUE(xml.contains("Execute(in  s command)")) << xml.toStdString();
  }
}

TEST(Notify, WithoutASessionBusTheProgramGoesOnWithOneWarning) {
  // No address, no X display to autolaunch one, no runtime folder with a bus socket. The
  // probe's leak report would add lines of its own; leaks are the other tests' business.
  const std::string command =
      "env -u DBUS_SESSION_BUS_ADDRESS -u DISPLAY -u WAYLAND_DISPLAY "
      "XDG_RUNTIME_DIR=/nonexistent-brindle ASAN_OPTIONS=detect_leaks=0 " NOTIFY_PROBE
      " 2>&1";
  FILE* out = popen(command.c_str(), "r");
  ASSERT_NE(out, nullptr);
  std::vector<std::string> lines;
  char line[1024];
  while (std::fgets(line, sizeof line, out) != nullptr) lines.emplace_back(line);
  const int status = pclose(out);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines[0].rfind("sync notifications are off: ", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1], "running without notifications\n");
}

}  // namespace
}  // namespace brindle::notify

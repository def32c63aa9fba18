// A whole HotSync on a private session bus: LumoView's and tamsel's windows (offscreen,
// each serving its notifications), the demo set-up on a temporary hive and Pilot Desktop
// folder, and brindle-hotsync with a handheld folder that holds a changed BASIC database.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <QtCore/QDeadlineTimer>
#include <QtCore/QProcess>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenuBar>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/layout.h"
#include "common/pdb.h"
#include "common/registry.h"
#include "forms/qt/form_window.h"
#include "forms/testing/scripted.h"
#include "lumoview/form1.h"
#include "manager/form1.h"
#include "platform/files/files.h"
#include "platform/notify/notify.h"
#include "test_support/temp_hive.h"
#include "tools/demo/demo_setup.h"

namespace brindle {
namespace {

namespace fs = std::filesystem;

// A bus daemon of the test's own, so that no other test's server holds the programs'
// names; a temporary hive; one QApplication.
class Environment : public ::testing::Environment {
 public:
  // The bus address has to be in the environment before the QApplication is made and before a test
  // starts a child process, so the daemon comes first. An ASSERT that fails returns early and
  // leaves app_ null or daemonPid_ 0, which TearDown copes with.
  void SetUp() override {
    hive_ = std::make_unique<test_support::TempHive>();
    dir = hive_->Dir();
    // With --fork the daemon leaves the shell behind, so pclose returns while the daemon lives on.
    // Its two outputs come one per line, address first and then pid, and are read in that order.
    FILE* out = popen(
        "dbus-daemon --session --nosyslog --fork --print-address=1 --print-pid=1 2>/dev/null", "r");
    ASSERT_NE(out, nullptr);
    char address[512] = {}, pid[32] = {};
    const bool read = std::fgets(address, sizeof address, out) != nullptr &&
                      std::fgets(pid, sizeof pid, out) != nullptr;
    pclose(out);
    ASSERT_TRUE(read) << "dbus-daemon is needed";
    std::string text = address;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    setenv("DBUS_SESSION_BUS_ADDRESS", text.c_str(), 1);
    daemonPid_ = std::atoi(pid);
    // QApplication keeps references to argc and argv for its whole life, so they are static and
    // not locals of SetUp.
    static int argc = 1;
    static char name[] = "end_to_end_test";
    static char* argv[] = {name, nullptr};
    app_ = new QApplication(argc, argv);
  }
  void TearDown() override {
    delete app_;
    // kill with pid 0 would signal the whole process group, this test included, so a daemon that
    // never reported its pid is passed over.
    if (daemonPid_ > 0) kill(daemonPid_, SIGTERM);
    hive_.reset();
  }
  static inline fs::path dir;

 private:
  std::unique_ptr<test_support::TempHive> hive_;
  QApplication* app_ = nullptr;
  pid_t daemonPid_ = 0;
};

// The call has to run before RUN_ALL_TESTS, hence the initializer of a namespace constant.
// GoogleTest owns the Environment and deletes it.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new Environment);

// Polls done between short turns of the event loop, because QProcess state changes and window
// events arrive only while events are processed. done is called many times, so it may gather
// output as it goes. It is asked before the deadline is looked at: a condition that already holds
// returns true without processing an event.
bool WaitFor(const std::function<bool()>& done, int ms = 20000) {
  QDeadlineTimer deadline(ms);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// What a window showed right after it handled a command.
struct Seen {
  // Show fills a Seen by position, so the order of these fields matters: the two bools could be
  // swapped without the compiler noticing.
  std::string command;
  std::string title;
  bool windowEnabled;
  bool menusEnabled;
};

// A form in its Qt window, serving its notifications as its program does.
template <typename FormT>
struct Served {
  // Declared before form, whose initializer takes desktop.services, and so also destroyed after
  // it.
  forms::testing::TestDesktop desktop;
  FormT form{desktop.services};
  std::vector<Seen> seen;
  std::unique_ptr<forms::qt::FormWindow> window;
  // Declared last, so destroyed first: the handler it holds uses form, window and seen through
  // this. For the same reason a Served must not be moved once Show has run.
  std::unique_ptr<notify::Server> server;

  void Show(const std::string& service) {
    form.Load();
    window = std::make_unique<forms::qt::FormWindow>(form);
    window->show();
    notify::Serving serving = notify::StartServer(
        service, std::string(layout::kNotifyTopic),
        [this](const std::string& c, notify::Reply reply) {
          form.LinkExecute(c);
          // The title and the enabled states are read from the Qt window and not from the form, so
          // the window is flushed before they are recorded. The reply goes out last, when the
          // entry in seen is complete.
          window->Flush();
          seen.push_back({c, window->windowTitle().toStdString(), window->isEnabled(),
                          window->menuBar()->isEnabled()});
          reply();
        });
    server = std::move(serving.server);
    ASSERT_NE(server, nullptr) << serving.notice.message();
  }
};

std::string Read(const fs::path& path) {
  // A file that can't be read becomes a text of its own, so a comparison fails with a readable
  // message.
  const Result<std::string> bytes = files::ReadFile(path.string());
  return bytes.ok() ? *bytes : "(missing)";
}

// The demo database with one more program, as the handheld would bring it.
std::string HandheldCopy(const std::string& pcBytes) {
  PdbDatabase database = ReadPdb(pcBytes).database;
  // The entry and the record are added together: an entry describes the record at the same index.
  database.entries.push_back(PdbRecordEntry{0, 0x00ABCDEF});
  // The text with its line feed is 29 characters. A length of 30 takes in the literal's closing
  // zero, and one more is added, so the record is 31 bytes and ends in two zeros.
  database.records.push_back(std::string("10 PRINT \"FROM THE HANDHELD\"\n", 30) + '\0');
  return SerializePdb(database);
}

void Put(const std::string& key, const std::string& name, const RegValue& value) {
  HKEY h = nullptr;
  const std::string path = layout::KeyPath(key);
  // Creating a key that exists opens it, so repeated calls with the same key gather their values
  // in one entry.
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, layout::kKeyAccess,
                            nullptr, &h, nullptr),
            ERROR_SUCCESS);
  // The registry type follows what the variant holds: 4 (REG_DWORD) for a number, 1 (REG_SZ) for
  // text.
  SetValueEx(h, name, std::holds_alternative<std::int32_t>(value) ? 4 : 1, value);
  RegCloseKey(h);
}

TEST(EndToEnd, LumoViewAndTamselLockSaveAndReloadAroundASync) {
  const fs::path pilot = Environment::dir / "pilot";
  std::vector<std::string> report;
  ASSERT_EQ(demo::CreateDemoSetup(pilot.string(), &report), Status());
  // An entry for the manager, named in other letter cases than it serves.
  for (const auto& [name, value] :
       std::vector<std::pair<std::string, RegValue>>{{"Name", std::string("Manager")},
                                                     {"Conduit", std::string("BRNDL20.DLL")},
                                                     {"Remote0", std::string("ManagerDB")},
                                                     {"Directory", std::string("manager")},
                                                     {"File0", std::string("manager.dat")},
                                                     {"NotifyAppService", std::string("TAMSEL")},
                                                     {"NotifyAppTopic", std::string("Notify")}}) {
    Put("Application2", name, value);
  }
  const fs::path pcFile = pilot / "DemoUser" / "LumoView" / "lumovw.pdb";
  const fs::path handheld = Environment::dir / "handheld";
  fs::create_directories(handheld);
  // Built from the PC file as the set-up left it, before the sync replaces that file, and kept to
  // compare with the result afterwards.
  const std::string handheldBytes = HandheldCopy(Read(pcFile));
  ASSERT_EQ(files::ReplaceFile((handheld / "LUMODB.PDB").string(),
                               [&](files::Sink& sink) { return sink.Write(handheldBytes); }),
            Status());

  // The windows load their forms in Show, so the registry entries and the database have to be in
  // place by now.
  Served<lumoview::Form1> lumo;
  lumo.Show("LumoView");
  Served<manager::Form1> manager;
  manager.Show("tamsel");
  lumoview::Form1& lumoForm = lumo.form;
  manager::Form1& managerForm = manager.form;
  ASSERT_GE(lumoForm.List1.ListCount(), 1);
  // Counted before the sync: the handheld brings one program more, which then stands at index
  // programs, the last one of the zero-based list.
  const int programs = lumoForm.List1.ListCount();
  // A pending edit: LumoView saves it when the sync starts, before the file is exchanged.
  ASSERT_TRUE(lumoForm.Text1.UserType("10 PRINT \"EDITED ON THE PC\"\r\n"));

  QProcess hotsync;
  hotsync.setProgram(QString::fromStdString(files::ProgramDirectory() + "/brindle-hotsync"));
  hotsync.setArguments({"--handheld", QString::fromStdString(handheld.string())});
  hotsync.start();
  // The windows answer brindle-hotsync from this thread, so a blocking waitForFinished would keep
  // them from handling its commands. After start() the state is Starting, so NotRunning means that
  // the process ended or could not start.
  ASSERT_TRUE(WaitFor([&] { return hotsync.state() == QProcess::NotRunning; }));
  const std::string output = hotsync.readAllStandardOutput().toStdString();
  EXPECT_EQ(hotsync.exitCode(), 0) << output << hotsync.readAllStandardError().toStdString();
  for (const char* line :
       {"Application1 LumoView: send \"sync start\" to LumoView/notify: acknowledged\n",
        "Application1 LumoView: send \"sync finished\" to LumoView/notify: acknowledged\n",
        "Application2 Manager: send \"sync start\" to TAMSEL/Notify: acknowledged\n",
        "Application1 LumoView: delete NextSyncDirection: done\n"}) {
    // Looks for each line anywhere in the output. The order of start and finish is checked below,
    // through what the windows recorded.
    EXPECT_NE(output.find(line), std::string::npos) << line << output;
  }

  // Takes auto because the two Served types are unrelated. The size is asserted first, so that
  // seen[0] and seen[1] exist when they are read.
  const auto expectLockThenUnlock = [](const auto& served, const std::string& caption) {
    ASSERT_EQ(served.seen.size(), 2u);
    EXPECT_EQ(served.seen[0].command, "sync start");
    EXPECT_EQ(served.seen[0].title, caption + " (syncing)");
    EXPECT_FALSE(served.seen[0].windowEnabled);
    EXPECT_FALSE(served.seen[0].menusEnabled);
    EXPECT_EQ(served.seen[1].command, "sync finished");
    EXPECT_EQ(served.seen[1].title, caption);
    EXPECT_TRUE(served.seen[1].windowEnabled);
    EXPECT_TRUE(served.seen[1].menusEnabled);
  };
  expectLockThenUnlock(lumo, "LumoView 2.0");
  expectLockThenUnlock(manager, "BrindleConduit Manager 2.3");

  // The edit was saved first and is kept in the backup; the handheld's copy replaced the
  // file; LumoView shows its programs.
  const std::string backup = Read(pcFile.string() + ".1");
  EXPECT_NE(backup.find("EDITED ON THE PC"), std::string::npos);
  EXPECT_EQ(Read(pcFile), handheldBytes);
  ASSERT_EQ(lumoForm.List1.ListCount(), programs + 1);
  // The record was written with a bare line feed; the list gives the line with carriage return and
  // line feed.
  EXPECT_EQ(lumoForm.List1.List(programs), "10 PRINT \"FROM THE HANDHELD\"\r\n");
  EXPECT_FALSE(lumoForm.bDbModified);
  EXPECT_EQ(
      ReadKeyValue(layout::KeyPath("Application1"), "NextSyncDirection").index(), 0u);
  EXPECT_EQ(managerForm.ListMain.ListCount(), 6);  // 3 entries and 3 components

  // A second instance of each program says once that the first one has the
  // notifications, and runs on waiting for them; when the first ends it takes them.
  const std::pair<const char*, std::unique_ptr<notify::Server>*> firsts[] = {
      {"tamsel", &manager.server}, {"LumoView", &lumo.server}};
  // The pairs hold pointers to the servers' unique_ptrs, so the loop can end a first instance's
  // service while its window stays.
  for (const auto& [program, first] : firsts) {
    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    second.setProcessEnvironment(env);
    second.start(QString::fromStdString(files::ProgramDirectory() + "/" + program), {});
    std::string stderrText;
    // Reading stderr empties its buffer, so the pieces are added up across calls. The wait also
    // ends when the process does, which the next check reports without using up the whole time
    // limit.
    ASSERT_TRUE(WaitFor([&] {
      stderrText += second.readAllStandardError().toStdString();
      return stderrText.find("this one takes them over when that one ends\n") != std::string::npos ||
             second.state() == QProcess::NotRunning;
    })) << program;
    EXPECT_EQ(second.state(), QProcess::Running) << program << ": " << stderrText;
    EXPECT_NE(stderrText.find(std::string(program) + ": sync notifications for " + program +
                              "/notify already go to the program that started first"),
              std::string::npos)
        << stderrText;
    first->reset();
    // The first server is gone and the bus is private, so a successful send shows that the second
    // instance took the name over.
    const Status sent =
        notify::SendExecute(program, std::string(layout::kNotifyTopic), "sync finished");
    EXPECT_TRUE(sent.ok()) << program << ": " << sent.message();
    // Ended and waited for here, so that the QProcess isn't destroyed while its program still
    // runs.
    second.kill();
    second.waitForFinished();
  }
}

}  // namespace
}  // namespace brindle

// The checks that Install runs first: HotSync 1.0, the version-1 system, and the copy
// and load test of brndl20.dll in the Pilot Desktop directory.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "manager/tests/manager_fixture.h"
#include "platform/dynlib/dynlib.h"
#include "platform/files/files.h"
#include "test_support/case_name.h"

namespace brindle::manager::testing {
namespace {

namespace fs = std::filesystem;
using forms::Answer;

// The tests use these texts as data, not just as expected output: the table rows queue them, the
// case body compares shown texts with kOldManager and kFiles to pick the button check, and it
// finds kNotLoaded by content to extend it. A wording change in the manager has to be repeated
// here.
const char* const kHotSyncV1 =
    "Your Pilot HotSync system is set up for HotSync version 1.0. This version of the Brindle "
    "Conduit System is not compatible with HotSync 1.0, and has not been installed. Please "
    "install BRM13. Sorry.";
const char* const kOldManager =
    "Your computer has an installation of the Brindle Conduit Manager 1, which is not "
    "compatible with your HotSync system. Do you want to delete it";
const char* const kFiles =
    "In order to install a brindle conduit, some files must be installed in your system. Is "
    "this alright?";
const char* const kNotCopied =
    "The very important file \"brndl20.dll\" has not been copied to the correct place. Please "
    "make sure that this file exists in the same directory that you are using for the Conduit "
    "Manager, and that the disk with the Pilot Desktop is not write protected. Thanks.";
const char* const kNotLoaded =
    "The brindle conduit system needs some system support files that were not found. Please "
    "check in your c:\\windows\\system directory for the file MSVCRT40.DLL. Also, check that "
    "you have installed the Pilot Desktop 1.1";
// Expected both when Path is absent and when it is empty. A Path that is set but names no usable
// directory leads to kNotCopied instead.
const char* const kNoPilotDir =
    "The Pilot Desktop directory is not set up (value Path of the key Core). Please install "
    "the Pilot Desktop first.";
const char* const kCheckAndUpdate =
    "Please check the information on the right hand side and click on the Update button";

// Public, so that the situations of the table below can arrange the hive and the folders.
class SetupChecksTest : public ManagerTest {
 public:
  using ManagerTest::Put;
  using ManagerTest::PutEntry;
  using ManagerTest::PutOther;

  // Application0 is taken here, so the tests put their own entries from Application1 upwards. Path
  // of Core is left to each test, because the "no Path" row needs it absent.
  void SetUp() override {
    ManagerTest::SetUp();
    pilot_ = MakeDir("pilot");
    program_ = MakeDir("program");
    PutOther("Application0", "Memo");
  }
  // A program directory holding the given file as its brndl20.dll (none for empty).
  void ProgramHolds(const std::string& library) {
    // copy_file without options throws if the target exists, so a test can place a library here
    // once.
    if (!library.empty()) fs::copy_file(library, fs::path(program_) / "brndl20.dll");
    // The install takes its library from the current directory, so this step makes program_ the
    // source. A failed ASSERT leaves just this helper, not the calling test.
    ASSERT_TRUE(files::SetCurrentDirectory(program_).ok());
  }
  // Built from pilot_, not from the Path value, so rows that point Path at another directory
  // expect no file here.
  std::string Copied() const { return (fs::path(pilot_) / "brndl20.dll").string(); }
  // What the loader says of the unloadable library, loaded as the manager loads its copy:
  // by its path from the current directory.
  std::string LoaderReason() {
    const std::string probe = MakeDir("loader-probe");
    fs::copy_file(UNLOADABLE_LIBRARY, fs::path(probe) / "brndl20.dll");
    const std::string here = files::CurrentDirectory();
    // EXPECT is used because ASSERT needs a function that returns void, and this one returns the
    // reason.
    EXPECT_TRUE(files::SetCurrentDirectory(probe).ok());
    const Result<dynlib::Handle> loaded = dynlib::Load(files::JoinPath(".", "brndl20.dll"));
    EXPECT_FALSE(loaded.ok());
    // The old directory must be back before the case goes on: the window is started afterwards,
    // and the install looks for its library in the current directory.
    EXPECT_TRUE(files::SetCurrentDirectory(here).ok());
    const std::string reason = loaded.message();
    EXPECT_TRUE(reason.find("brndl20.dll") != std::string::npos) << reason;
    return reason;
  }

  std::string pilot_;
  std::string program_;
};

// One row of the table. An empty hook is skipped, and messages lists every box expected from the
// click, in order. The copied flag says whether a file exists at Copied() afterwards, not whether
// the install wrote it: in the link row it is true because the link was there from the start.
struct InstallGoesOnOnlyWhenTheSetupAllowsCase {
  const char* what;
  std::function<void(SetupChecksTest&)> arrange;  // before the window opens
  std::function<void(SetupChecksTest&)> started;  // after: the current directory
  std::vector<std::pair<std::string, Answer>> messages;
  bool copied;
  bool needsLinks = false;  // symbolic links, which Windows gives to administrators only
};
const auto pilotPath = [](SetupChecksTest& t) { t.Put("Core", "Path", t.pilot_); };
const auto fromProgram = [](SetupChecksTest& t) { t.ProgramHolds(CONDUIT_LIBRARY); };
const InstallGoesOnOnlyWhenTheSetupAllowsCase kInstallGoesOnOnlyWhenTheSetupAllowsCases[] = {
    {"HotSync 1.0 is refused",
     [](SetupChecksTest& t) {
       pilotPath(t);
       // This value is all that separates the row from the plain successful one, and it ends the
       // install at the first message, before the files question and the copy.
       t.Put("HotSync Manager", "BackupConduit", std::string("bakcond.dll"));
     },
     nullptr,
     {{kHotSyncV1, Answer::kOk}},
     false},
    {"the first Brindle entry: copied and loaded",
     pilotPath,
     nullptr,
     {{kFiles, Answer::kYes}, {kCheckAndUpdate, Answer::kOk}},
     true},
    {"files declined", pilotPath, nullptr, {{kFiles, Answer::kNo}}, false},
    {"old manager deleted",
     [](SetupChecksTest& t) {
       pilotPath(t);
       t.PutOther("Application1", "Conduit Manager");
     },
     nullptr,
     {{kOldManager, Answer::kYes}, {kFiles, Answer::kYes}, {kCheckAndUpdate, Answer::kOk}},
     true},
    {"old manager kept: the files step runs, the install stops",
     [](SetupChecksTest& t) {
       pilotPath(t);
       // Answering No does not stop the install at once: the files question still comes and the
       // library is copied, so copied is true, but kCheckAndUpdate is never reached.
       t.PutOther("Application1", "Conduit Manager");
     },
     nullptr,
     {{kOldManager, Answer::kNo}, {kFiles, Answer::kYes}},
     true},
    {"the library in use, in capitals, on an unlisted entry",
     [](SetupChecksTest& t) {
       pilotPath(t);
       // An entry that already names the library, whatever the letter case, makes the files
       // question and the copy unnecessary. The install goes straight to kCheckAndUpdate and
       // pilot_ stays without the file.
       t.PutEntry("Application1", {{"Conduit", std::string("BRNDL20.DLL")}});
     },
     nullptr,
     {{kCheckAndUpdate, Answer::kOk}},
     false},
    {"started from the Pilot Desktop directory, in other letter case",
     [](SetupChecksTest& t) {
       std::string upper = t.pilot_;
       // Overwrites the last five characters, so ".../pilot" becomes ".../PILOT". This relies on
       // pilot_ ending in that directory name with no separator after it.
       upper.replace(upper.size() - 5, 5, "PILOT");
       t.Put("Core", "Path", upper);
     },
     [](SetupChecksTest& t) { ASSERT_TRUE(files::SetCurrentDirectory(t.pilot_).ok()); },
     {{kFiles, Answer::kYes}, {kCheckAndUpdate, Answer::kOk}},
     false},
    // The trailing separator makes another text; the file is the program's own, so it
    // is not copied onto itself, and the load test runs.
    {"Path is the program directory with a trailing separator",
     [](SetupChecksTest& t) { t.Put("Core", "Path", t.program_ + "/"); },
     fromProgram,
     {{kFiles, Answer::kYes}, {kCheckAndUpdate, Answer::kOk}},
     false},
    {"the Pilot Desktop copy is a link to the program's own library",
     [](SetupChecksTest& t) {
       pilotPath(t);
       // fs::exists follows links, so the check on copied holds through this link. The row sets
       // needsLinks because the call throws where links are not permitted.
       fs::create_symlink(CONDUIT_LIBRARY, t.Copied());
     },
     nullptr,
     {{kFiles, Answer::kYes}, {kCheckAndUpdate, Answer::kOk}},
     true,
     true},
    {"no Path", nullptr, nullptr, {{kFiles, Answer::kYes}, {kNoPilotDir, Answer::kOk}}, false},
    {"an empty Path",
     [](SetupChecksTest& t) { t.Put("Core", "Path", std::string()); },
     nullptr,
     {{kFiles, Answer::kYes}, {kNoPilotDir, Answer::kOk}},
     false},
    {"no library beside the program",
     pilotPath,
     [](SetupChecksTest& t) { t.ProgramHolds(""); },
     {{kFiles, Answer::kYes}, {kNotCopied, Answer::kOk}},
     false},
    {"the Pilot Desktop directory is missing",
     [](SetupChecksTest& t) { t.Put("Core", "Path", t.pilot_ + "/gone"); },
     nullptr,
     {{kFiles, Answer::kYes}, {kNotCopied, Answer::kOk}},
     false},
    {"the Pilot Desktop directory is a file",
     [](SetupChecksTest& t) {
       // An ordinary file stands where the directory should be, so no library can be created
       // beneath it and the copy step has to report failure.
       const std::string file = t.pilot_ + "/plain";
       ASSERT_TRUE(files::ReplaceFile(file, [](files::Sink& s) { return s.Write("x"); }).ok());
       t.Put("Core", "Path", file);
     },
     nullptr,
     {{kFiles, Answer::kYes}, {kNotCopied, Answer::kOk}},
     false},
    {"a library that cannot load",
     pilotPath,
     [](SetupChecksTest& t) { t.ProgramHolds(UNLOADABLE_LIBRARY); },
     {{kFiles, Answer::kYes}, {kNotLoaded, Answer::kOk}},
     true},
};

using InstallGoesOnOnlyWhenTheSetupAllows =
    test_support::CasesOf<SetupChecksTest, InstallGoesOnOnlyWhenTheSetupAllowsCase>;

TEST_P(InstallGoesOnOnlyWhenTheSetupAllows, Case) {
  const InstallGoesOnOnlyWhenTheSetupAllowsCase& c = GetParam();
  if (c.needsLinks) {
    std::error_code noLinks;
    // The probe has a name of its own so that it cannot be taken for the library. The error_code
    // overload reports a refusal instead of throwing, which turns it into a skip.
    fs::create_symlink(CONDUIT_LIBRARY, fs::path(program_) / "link-probe", noLinks);
    if (noLinks) GTEST_SKIP() << "no symbolic links here: " << noLinks.message();
  }
  // The loader's reason follows the fixed text of kNotLoaded; it names the copy in the
  // Pilot Desktop directory, loaded from there, in the system's words.
  std::vector<std::pair<std::string, Answer>> expected = c.messages;
  for (auto& message : expected) {
    // The expected text becomes kNotLoaded, a blank line and the reason. One row contains
    // kNotLoaded, so the other rows never load the unloadable library.
    if (message.first == kNotLoaded) message.first += "\n\n" + LoaderReason();
  }
  // A row's nullptr gives an empty std::function, and calling that would throw, hence the test
  // before each hook.
  if (c.arrange) c.arrange(*this);
  TestForm1& form = Start();
  if (c.started) c.started(*this);
  // Read after the started hook, which may itself change the directory. An earlier reading would
  // blame the install for the hook's change.
  const std::string here = files::CurrentDirectory();
  // Queued after Start, so these answers are meant for boxes raised by the click, not by the
  // opening of the window.
  for (const auto& [text, answer] : expected) messages().Expect(text, answer);
  ASSERT_TRUE(form.mnuInstallLV.UserClick());
  EXPECT_EQ(fs::exists(Copied()), c.copied);
  EXPECT_EQ(files::CurrentDirectory(), here) << "the current directory is restored";
  // Enter must not delete the old manager's entries; it may allow the files.
  for (const auto& shown : messages().Shown()) {
    // Rows in which a question never appears pass this loop without a button check; the queued
    // messages cover whether it appears.
    if (shown.text == kOldManager) {
      EXPECT_EQ(shown.buttons, forms::Buttons::kYesNoDefaultNo);
    } else if (shown.text == kFiles) {
      EXPECT_EQ(shown.buttons, forms::Buttons::kYesNo);
    }
  }
}
// ValuesIn takes the whole array, so a new row in the table becomes a test without a change here.
// Each row runs on a fixture object of its own.
INSTANTIATE_TEST_SUITE_P(SetupChecksTest, InstallGoesOnOnlyWhenTheSetupAllows,
                         ::testing::ValuesIn(kInstallGoesOnOnlyWhenTheSetupAllowsCases),
                         test_support::CaseNameOfWhat());

TEST_F(SetupChecksTest, CopyReplacesAnOldLibraryWhole) {
  Put("Core", "Path", pilot_);
  // The three bytes "old" differ from the real library, so the comparison below fails if the
  // existing file is kept or only partly overwritten.
  ASSERT_TRUE(files::ReplaceFile(Copied(), [](files::Sink& s) { return s.Write("old"); }).ok());
  TestForm1& form = Start();
  messages().Expect(kFiles, Answer::kYes);
  messages().Expect(kCheckAndUpdate);
  ASSERT_TRUE(form.mnuInstallLV.UserClick());
  const Result<std::string> copied = files::ReadFile(Copied());
  const Result<std::string> original = files::ReadFile(CONDUIT_LIBRARY);
  ASSERT_TRUE(copied.ok() && original.ok());
  EXPECT_EQ(*copied, *original);
  // Any other name left in the directory fails the test, so it also catches leftovers of a copy
  // that goes through a second file.
  for (const auto& entry : fs::directory_iterator(pilot_)) {
    EXPECT_EQ(entry.path().filename(), "brndl20.dll") << "no temporary file is left";
  }
}

// Calls UninstallCM1 directly, without the install's question. Three entries name the same
// library, the third in capitals, and just Application1 may go. Of the numbered backup keys, 0 and
// 10 go while 11, one past them, stays, as does ApplicationBC without a number.
TEST_F(SetupChecksTest, UninstallCM1LeavesTheGlobalBackupKeyAlone) {
  PutEntry("Application1", {{"Name", std::string("Conduit Manager")},
                            {"Conduit", std::string("brindlc.dll")}});
  PutEntry("Application2", {{"Name", std::string("Old 2")}, {"Conduit", std::string("brindlc.dll")}});
  PutEntry("Application3", {{"Name", std::string("Other case")},
                            {"Conduit", std::string("BRINDLC.DLL")}});
  Put("ApplicationBC0", "GlobalDumpMode", std::int32_t{1});
  Put("ApplicationBC10", "GlobalDumpMode", std::int32_t{1});
  Put("ApplicationBC11", "GlobalDumpMode", std::int32_t{1});
  TestForm1& form = Start();
  // Taken after Start, so anything the opening window writes to the key is already in the snapshot
  // and a difference can come only from UninstallCM1.
  const std::vector<std::string> globalBackup = Dump("ApplicationBC");
  form.UninstallCM1();
  EXPECT_FALSE(KeyExists("Application1"));
  EXPECT_TRUE(KeyExists("Application2")) << "only the first entry goes";
  EXPECT_TRUE(KeyExists("Application3"));
  EXPECT_FALSE(KeyExists("ApplicationBC0"));
  EXPECT_FALSE(KeyExists("ApplicationBC10"));
  EXPECT_TRUE(KeyExists("ApplicationBC11"));
  EXPECT_EQ(Dump("ApplicationBC"), globalBackup);
  // Two empty dumps would also be equal, so this makes sure that the comparison above had content
  // to protect.
  EXPECT_FALSE(globalBackup.empty());
}

}  // namespace
}  // namespace brindle::manager::testing

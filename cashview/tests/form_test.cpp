/*
 * Drives a whole Form1 through scripted clicks, timer ticks, file dialogs and link commands, and
 * checks its controls, messages and written files. A test first prepares the sandbox's registry,
 * user list and databases, then calls Start, because loading the form reads the Pilot folder and
 * the users. Answers for dialogs and expected messages are queued before the action that uses
 * them, and Verify follows it. Many tests turn on whether a database is already shown, which the
 * form tells by its enabled list: a refused file must leave that view, and the file a sync
 * reloads, as they were.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>

#include "cashview/form1.h"
#include "cashview/qif_csv.h"
#include "cashview/tests/fixture.h"
#include "cashview/texts.h"
#include "forms/testing/list_items.h"
#include "forms/testing/scripted.h"
#include "platform/files/testing/failing_device.h"
#include "test_support/file_bytes.h"

namespace brindle::cashview {
namespace {

using forms::testing::TestDesktop;
using test_support::ReadBytes;
using test_support::WriteBytes;
using namespace testing;

// The description is padded to 19 columns, the amount to ten, and after a blank the balance to
// twelve. Tests compare against this line to see that the sample database is the one on view.
const std::string kLine0 = " 1/ 5 Groceries              -12.50       987.50";

class CashViewForm : public ::testing::Test {
 protected:
  // Not part of SetUp, since users and registry entries must be in place before Load reads them.
  void Start() {
    form = std::make_unique<Form1>(desktop.services, CASHVIEW_PICTURE);
    form->Load();
  }
  // One user whose database lies where the money conduit's entry puts it.
  std::filesystem::path InstallUser(const std::string& bytes = SampleDatabase()) {
    // Entry 0 names PCash and pcash.pdb, the same folder and file as the path below, so the form's
    // registry search ends at the bytes written here.
    box.SetMoneyEntry(0);
    box.WriteUsers({{"Demo", "DemoUser"}});
    const auto db = box.PilotDir() / "DemoUser" / "PCash" / "pcash.pdb";
    WriteBytes(db, bytes);
    return db;
  }
  std::vector<std::string> Lines() const { return forms::testing::ListItems(form->ListMain); }
  // Joins each item's text with its data, as in "Cash =3", so one comparison covers the names,
  // their order and the account or user numbers behind them.
  std::vector<std::string> Items(const forms::ComboBox& combo) const {
    std::vector<std::string> items;
    for (int i = 0; i < combo.ListCount(); ++i) {
      items.push_back(combo.List(i) + "=" + std::to_string(combo.ItemData(i)));
    }
    return items;
  }

  Sandbox box;
  TestDesktop desktop;
  // Declared last and so destroyed first, while the desktop whose services it was given still
  // exists.
  std::unique_ptr<Form1> form;
};

TEST_F(CashViewForm, StartState) {
  Start();
  EXPECT_EQ(form->Caption(), "CashViewer 0.6");
  EXPECT_TRUE(form->FixedBorder());
  EXPECT_EQ(form->ClientWidth(), 634);
  EXPECT_EQ(form->ClientHeight(), 354);
  // The disabled list is more than looks: opening a database and choosing a user both take it as
  // the sign that nothing is shown yet.
  EXPECT_FALSE(form->ListMain.Enabled());
  EXPECT_FALSE(form->Frame1.Visible());
  EXPECT_FALSE(form->ComboCat.Visible());
  EXPECT_FALSE(form->btnQIF.Visible());
  EXPECT_FALSE(form->btnCsv.Visible());
  EXPECT_TRUE(form->Frame3.Visible());
  EXPECT_TRUE(form->btnOpen.Default());
  EXPECT_EQ(form->btnOpen.Caption(), "Browse...");
  EXPECT_EQ(form->ListMain.SelectionMode(), forms::MultiSelect::kExtended);
  EXPECT_TRUE(form->ListMain.FixedFont());
  EXPECT_EQ(form->ListMain.Geometry().top, 24);
  EXPECT_EQ(form->Label10.TextAlign(), forms::Alignment::kRight);
  EXPECT_EQ(form->Text4.Container(), &form->Frame1);
  EXPECT_EQ(form->Text4.Geometry().height, 113);
  EXPECT_EQ(form->Timer1.Interval(), 2500);
  EXPECT_TRUE(form->Timer1.Enabled());
  EXPECT_EQ(form->Label14.Caption(), "PilotCash .PDB Viewer");
  // The panel is the window's colour: its titles keep the system's text colour.
  EXPECT_LT(form->Label13.ForeColor(), 0);
  EXPECT_EQ(form->Image1.Picture(), CASHVIEW_PICTURE);
  // The sandbox has no users.dat here. The failed read is silent and leaves the selector empty.
  EXPECT_EQ(form->ComboUsers.ListCount(), 0);
  EXPECT_EQ(form->sPilotDir, box.PilotDir().string());
}

// The file's order is kept, not sorted, because an item's data is the position of the user's
// folder in asUserDir. The byte E9 in a name becomes the two UTF-8 bytes C3 A9.
TEST_F(CashViewForm, UsersInFileOrderFoundWithoutRegardToCase) {
  WriteBytes(box.PilotDir() / "USERS.DAT",
             testing::UsersFile({{"Zed", "z"}, {"Ann \xE9", "a"}, {"Bob", "b"}}));
  Start();
  EXPECT_EQ(Items(form->ComboUsers),
            (std::vector<std::string>{"Zed=0", "Ann \xC3\xA9=1", "Bob=2"}));
  EXPECT_EQ(form->asUserDir, (std::vector<std::string>{"z", "a", "b"}));
}

TEST_F(CashViewForm, FindDatabaseFile) {
  // Folder and file names are found without regard to case.
  box.SetMoneyEntry(0);
  // The user folder, the conduit folder and the file all differ in case from the names looked up
  // below.
  WriteBytes(box.PilotDir() / "USER1" / "pcash" / "PCash.PDB", "x");
  Start();
  // In their spelling on disk where the file system tells case apart.
  EXPECT_EQ(form->FindDatabaseFile("user1"),
            files::ResolvePath((box.PilotDir() / "user1" / "PCash" / "pcash.pdb").string()));
  // Each row prepares its own registry and names the path the search must end in. An entry counts
  // when its Creator is the right number and both Directory and File0 are texts; otherwise the
  // search goes on, and after the last entry it falls back to the backup file.
  struct Case {
    const char* name;
    std::function<void(Sandbox&)> setUp;
    std::string expected;  // below the user's directory
  } cases[] = {
      {"no entry", [](Sandbox&) {}, "backup/cashdb.pdb"},
      {"the preset's entry", [](Sandbox& b) { b.SetMoneyEntry(0); }, "PCash/pcash.pdb"},
      {"Creator stored as text",
       [](Sandbox& b) {
         // The other two values are complete, so the text type of Creator alone makes the form
         // pass over this entry.
         b.SetValues("Application0", {{"Creator", RegValue(std::string("Coin"))},
                                      {"Directory", RegValue(std::string("PCash"))},
                                      {"File0", RegValue(std::string("pcash.pdb"))}});
       },
       "backup/cashdb.pdb"},
      {"another creator",
       [](Sandbox& b) {
         b.SetMoneyEntry(0);
         // Replaces the Creator of the entry just made with a number one higher.
         b.SetValues("Application0", {{"Creator", RegValue(std::int32_t{0x436F696F})}});
       },
       "backup/cashdb.pdb"},
      {"entry 11 is not searched", [](Sandbox& b) { b.SetMoneyEntry(11); }, "backup/cashdb.pdb"},
      {"entry 10 is", [](Sandbox& b) { b.SetMoneyEntry(10, "Ten", "ten.pdb"); }, "Ten/ten.pdb"},
      {"first match wins",
       [](Sandbox& b) {
         // Entries 0 and 1 do not exist. A missing key is skipped rather than ending the search,
         // which then stops at 2 and does not reach 5.
         b.SetMoneyEntry(2, "First", "a.pdb");
         b.SetMoneyEntry(5, "Second", "b.pdb");
       },
       "First/a.pdb"},
      {"entry without File0 is passed over",
       [](Sandbox& b) {
         b.SetValues("Application1", {{"Creator", RegValue(std::int32_t{0x436F696E})},
                                      {"Directory", RegValue(std::string("Half"))}});
         // Entry 1 has the right Creator but no File0, so the search has to carry on to this one
         // instead of giving up at the first match of the number.
         b.SetMoneyEntry(3, "Whole", "w.pdb");
       },
       "Whole/w.pdb"},
      {"entry without Directory, nothing else",
       [](Sandbox& b) {
         b.SetValues("Application1", {{"Creator", RegValue(std::int32_t{0x436F696E})},
                                      {"File0", RegValue(std::string("x.pdb"))}});
       },
       "backup/cashdb.pdb"},
  };
  for (const Case& c : cases) {
    // A new registry and folder for each row, so that entries of one row cannot satisfy the next.
    Sandbox fresh;
    c.setUp(fresh);
    TestDesktop local;
    Form1 f(local.services);
    f.Load();
    // The table is written with forward slashes. They are turned into the platform's separator
    // because the paths are compared as text.
    const std::filesystem::path below = std::filesystem::path(c.expected).make_preferred();
    // Nothing exists under User1, so the result keeps the spelling of the registry values.
    EXPECT_EQ(f.FindDatabaseFile("User1"), (fresh.PilotDir() / "User1" / below).string())
        << c.name;
  }
}

// With a single user there is nothing to choose, so the timer does it, and the whole chain from
// user to database, account, list and detail runs without a click.
TEST_F(CashViewForm, OneUserIsChosenAtTheFirstTick) {
  InstallUser();
  Start();
  EXPECT_TRUE(form->Timer1.Tick());
  EXPECT_EQ(form->ComboUsers.ListIndex(), 0);
  EXPECT_TRUE(form->ListMain.Enabled());
  EXPECT_EQ(Items(form->ComboCat),
            (std::vector<std::string>{"Checking=0", "Savings=1", "Cash =3"}));
  EXPECT_EQ(form->ComboCat.Text(), "Checking");
  EXPECT_EQ(Lines().size(), 3u);  // record 2 is deleted
  EXPECT_EQ(Lines()[0], kLine0);
  // The second line is record 3, as record 1 is in Savings and record 2 is deleted. Item data
  // therefore carries the record position, which the line number cannot give.
  EXPECT_EQ(form->ListMain.ItemData(1), 3);
  // Types are added with empty names too, unlike accounts, so the list has all 20 and an item's
  // place equals its type number.
  EXPECT_EQ(form->Combo3.ListCount(), 20);
  EXPECT_EQ(form->Combo3.ItemData(19), 19);
  // The first line is shown in the detail frame, which covers the idle panel.
  EXPECT_EQ(form->ListMain.ListIndex(), 0);
  EXPECT_TRUE(form->Frame1.Visible());
  EXPECT_TRUE(form->btnQIF.Visible());
  EXPECT_TRUE(form->btnCsv.Visible());
  EXPECT_EQ(form->TextDesc.Text(), "Groceries");
  // The detail shows the amount in general form, -12.5, where the list has two fixed decimals.
  EXPECT_EQ(form->Text3.Text(), "-12.5");
  EXPECT_EQ(form->Text2.Text(), "101");
  EXPECT_EQ(form->TextDate.Text(), " 1/ 5/97");
  EXPECT_EQ(form->TextTime.Text(), "9:5:0");
  EXPECT_EQ(form->Text4.Text(), "Weekly\r\nshopping");
  EXPECT_EQ(form->Combo3.Text(), "Food");
  EXPECT_EQ(form->TextRepeat.Text(), "Every Month");
  EXPECT_EQ(form->Check1.Value(), 1);
  EXPECT_EQ(form->Check4.Value(), 0);
  // Later ticks change nothing.
  for (int i = 0; i < 3; ++i) form->Timer1.Tick();
  // A prompt would colour or rename this frame. With a database shown, further ticks must leave
  // both alone.
  EXPECT_EQ(form->Frame2.BackColor(), -1);
  EXPECT_EQ(form->Frame2.Caption(), "User");
}

// No conduit entry is stored, so the search falls back to the backup file, which does not exist
// either. The timer's automatic choice fails with one message, and later ticks ask for a user.
TEST_F(CashViewForm, OneUserWithoutDatabaseIsToldAndPrompted) {
  box.WriteUsers({{"Demo", "DemoUser"}});
  Start();
  const std::string db = (box.PilotDir() / "DemoUser" / "backup" / "cashdb.pdb").string();
  // The reason is taken from the same read the form will make, so the expected text follows the
  // system's own wording.
  desktop.messages.Expect(LoadFailed(db, files::ReadFile(db).message()));
  form->Timer1.Tick();
  desktop.messages.Verify();
  EXPECT_FALSE(form->ListMain.Enabled());
  EXPECT_TRUE(form->Frame3.Visible());
  form->Timer1.Tick();
  form->Timer1.Tick();
  // This is the third tick. The first one tried the lone user, and with nothing shown the prompt
  // still comes.
  EXPECT_EQ(form->Frame2.Caption(), "Please select a user from this list");
}

// With two users the timer chooses none. It draws attention to the selector in steps, unless a
// database is on view before the first tick.
TEST_F(CashViewForm, SeveralUsersArePrompted) {
  for (const bool shownBefore : {false, true}) {
    SCOPED_TRACE(shownBefore ? "database shown first" : "nothing shown");
    InstallUser();
    // Replaces the one-user file that InstallUser has just written.
    box.WriteUsers({{"Demo", "DemoUser"}, {"Other", "Other"}});
    Start();
    if (shownBefore) {
      ASSERT_TRUE(form->ComboUsers.UserChoose(0));
    }
    // The state after each tick: coloured at the first, plain again at the second, the prompt as
    // caption from the third on.
    struct Tick {
      std::int32_t color;
      const char* caption;
    } ticks[] = {{0xFFCCCC, "User"},
                 {-1, "User"},
                 {-1, "Please select a user from this list"},
                 {-1, "Please select a user from this list"}};
    for (const Tick& t : ticks) {
      form->Timer1.Tick();
      EXPECT_EQ(form->Frame2.BackColor(), shownBefore ? -1 : t.color);
      EXPECT_EQ(form->Frame2.Caption(), shownBefore ? "User" : t.caption);
    }
    // Four ticks were sent, yet the counter stands at 3, so it stops there instead of growing on.
    EXPECT_EQ(form->nTimerTicks, 3);
    EXPECT_EQ(form->ComboUsers.ListIndex(), shownBefore ? 0 : -1);
  }
}

TEST_F(CashViewForm, AccountsAndTransactions) {
  InstallUser();
  Start();
  ASSERT_TRUE(form->ComboUsers.UserChoose(0));
  ASSERT_TRUE(form->ComboCat.UserChoose(1));
  // Item 1 happens to be account 1. The next choice shows the difference, as item 2 is account 3.
  EXPECT_EQ(form->nCurCat, 1);
  EXPECT_EQ(Lines(),
            (std::vector<std::string>{"12/25 Interest               100.00      1100.00"}));
  EXPECT_EQ(form->TextDesc.Text(), "Groceries");  // the detail keeps what it shows
  ASSERT_TRUE(form->ComboCat.UserChoose(2));      // Cash: no transactions
  EXPECT_EQ(form->ListMain.ListCount(), 0);
  ASSERT_TRUE(form->ComboCat.UserChoose(0));
  ASSERT_TRUE(form->ListMain.UserClickLine(2));
  // The third line is record 4. The click sets nCurRec from the item data and fills the detail
  // from that record.
  EXPECT_EQ(form->nCurRec, 4);
  EXPECT_EQ(form->Text2.Text(), "70000");
  // The amount 1234567.50 has more than seven digits and is rounded, while the list line would
  // keep its decimals.
  EXPECT_EQ(form->Text3.Text(), "1234568");
  EXPECT_EQ(form->Combo3.Text(), "");  // type 25 has no name
  // Repeat 7 lies past the table of repeat texts, so the field is emptied rather than keeping
  // "Every Month" from the record shown before.
  EXPECT_EQ(form->TextRepeat.Text(), "");
  EXPECT_EQ(form->Check4.Value(), 1);
  EXPECT_EQ(form->Check1.Value(), 0);
}

// The account number, not its name or place in the selector, is what survives a reload. When the
// new database has no name for that number, another account is picked, and the selector must list
// the names of the new file alone.
TEST_F(CashViewForm, CurrentAccountAcrossLoads) {
  const auto db = InstallUser();
  Start();
  ASSERT_TRUE(form->ComboUsers.UserChoose(0));
  ASSERT_TRUE(form->ComboCat.UserChoose(2));  // Cash, number 3
  // A database with the same account keeps it; one without it shows its first account.
  std::array<std::string, kCategoryCount> names;
  names[3] = "Wallet";
  names[5] = "Card";
  const std::string other = BuildMoneyDatabase(names, {}, {{.attributes = 5, .desc = "Card pay"}});
  // Account 3 stays although Cash is now Wallet and has no records; then, with 3 unnamed, the
  // first named account 5 takes over; then, with no names at all, account 0.
  struct Case {
    std::string bytes;
    int account;
    std::vector<std::string> items;
  } cases[] = {
      {other, 3, {"Wallet=3", "Card=5"}},
      {BuildMoneyDatabase({"", "", "", "", "", "Card"}, {},
                          {{.attributes = 5, .desc = "Card pay"}}),
       5,
       {"Card=5"}},
      {BuildMoneyDatabase({}, {}, {{.attributes = 0, .desc = "Zero"}, {.attributes = 5}}), 0, {}},
  };
  for (const Case& c : cases) {
    WriteBytes(db, c.bytes);
    // Reads the same path again, now with this row's bytes. The rows build on one another, as each
    // starts from the account the previous one left.
    form->LinkExecute("sync finished");
    EXPECT_EQ(form->nCurCat, c.account);
    EXPECT_EQ(Items(form->ComboCat), c.items);
  }
  // The selector is empty here, so no item can be selected to fill the list; the form lists the
  // account directly. Of the two records one has account 0.
  EXPECT_EQ(Lines().size(), 1u);  // account 0 is listed when no account has a name
  EXPECT_EQ(form->Combo3.ListCount(), 20);
}

// Reading and decoding finish before the window is touched, so whatever stage fails, the list, the
// accounts and the detail must stay as they were.
TEST_F(CashViewForm, DamagedDatabaseKeepsTheView) {
  InstallUser();
  Start();
  ASSERT_TRUE(form->ComboUsers.UserChoose(0));
  const std::string good = SampleDatabase();
  std::string pastEnd = good;
  // Record entries start at byte 78 and take 8 bytes each, so byte 94 is the first of record 2's
  // offset. That is its highest byte, and 7F there puts the record far behind the end of this
  // small file.
  pastEnd[78 + 8 * 2] = '\x7F';
  struct Case {
    const char* name;
    std::string bytes;  // empty: no file
    std::string reason;
  } cases[] = {
      {"cut short", good.substr(0, 50), "the header is cut short"},
      {"offset past the end", pastEnd, "record 2 starts past the end of the file"},
      {"missing", "", ""},
  };
  for (const Case& c : cases) {
    const auto path = box.Dir() / (std::string(c.name) + ".pdb");
    std::string reason = c.reason;
    if (c.bytes.empty()) {
      // A missing file has no fixed text: the reason comes from the system, so it is asked for
      // here.
      reason = files::ReadFile(path.string()).message();
    } else {
      WriteBytes(path, c.bytes);
    }
    desktop.files.AnswerFile(path.string());
    desktop.messages.Expect(LoadFailed(path.string(), reason));
    ASSERT_TRUE(form->btnOpen.UserClick()) << c.name;
    desktop.messages.Verify();
    EXPECT_EQ(Lines()[0], kLine0) << c.name;
    EXPECT_EQ(form->ComboCat.ListCount(), 3) << c.name;
    EXPECT_EQ(form->TextDesc.Text(), "Groceries") << c.name;
  }
  const auto& open = desktop.files.Requests().back();
  EXPECT_FALSE(open.save);
  EXPECT_EQ(open.title, "Select the CashDB.PDB file to view");
  EXPECT_EQ(open.filter, "CashDBFiles (*.pdb,*.dat) |*.pdb;*.dat| All Files (*.*) |*.*");
  EXPECT_EQ(open.flags, 0x1801);
  // Cancelling Browse says nothing.
  desktop.files.AnswerCancel();
  EXPECT_TRUE(form->btnOpen.UserClick());
  // The three messages come from the three refused files; the cancelled dialog has added none.
  EXPECT_EQ(desktop.messages.Shown().size(), 3u);
}

TEST_F(CashViewForm, DatabaseNamedAtStart) {
  // Shown once the form has loaded, as Browse shows a file; a relative name counts from
  // the current directory of the start.
  WriteBytes(box.Dir() / "start.pdb", SampleDatabase());
  WriteBytes(box.Dir() / "bad.pdb", SampleDatabase().substr(0, 50));
  const std::string before = files::CurrentDirectory();
  // The current directory belongs to the whole process. It is changed just while the two names are
  // handed over and put back before Load, which shows that OpenAtLoad completes a relative name at
  // once and not when the file is read.
  ASSERT_TRUE(files::SetCurrentDirectory(box.Dir().string()).ok());
  form = std::make_unique<Form1>(desktop.services, CASHVIEW_PICTURE);
  form->OpenAtLoad("start.pdb");
  Form1 damaged(desktop.services);
  damaged.OpenAtLoad("bad.pdb");
  ASSERT_TRUE(files::SetCurrentDirectory(before).ok());

  form->Load();
  // Compares the files themselves, as the current directory may be spelled differently from the
  // sandbox's path.
  EXPECT_TRUE(std::filesystem::equivalent(form->sDbFile, box.Dir() / "start.pdb"));
  EXPECT_EQ(Lines()[0], kLine0);
  EXPECT_TRUE(form->ListMain.Enabled());
  EXPECT_TRUE(form->Frame1.Visible());
  EXPECT_EQ(form->TextDesc.Text(), "Groceries");

  // A damaged one is refused with Browse's message, and the window waits for a choice.
  const std::string badPath = damaged.sStartFile;
  EXPECT_TRUE(std::filesystem::equivalent(badPath, box.Dir() / "bad.pdb"));
  desktop.messages.Expect(LoadFailed(badPath, "the header is cut short"));
  damaged.Load();
  desktop.messages.Verify();
  EXPECT_FALSE(damaged.ListMain.Enabled());
  EXPECT_FALSE(damaged.Frame1.Visible());
}

TEST_F(CashViewForm, ExportsTheSelectedLines) {
  InstallUser();
  Start();
  ASSERT_TRUE(form->ComboUsers.UserChoose(0));
  ASSERT_TRUE(form->ListMain.UserClickLine(2, forms::kCtrlMask));  // lines 0 and 2
  const auto qif = box.Dir() / "out.qif";
  const auto csv = box.Dir() / "out.csv";
  desktop.files.AnswerFile(qif.string());
  ASSERT_TRUE(form->btnQIF.UserClick());
  desktop.files.AnswerFile(csv.string());
  ASSERT_TRUE(form->btnCsv.UserClick());
  EXPECT_EQ(ReadBytes(qif), QifBytes(form->tDb, {0, 4}));
  EXPECT_EQ(ReadBytes(csv), CsvBytes(form->tDb, 0, {0, 4}));
  const auto& requests = desktop.files.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_TRUE(requests[0].save);
  EXPECT_EQ(requests[0].title, "Select an output file name");
  EXPECT_EQ(requests[0].filter, "Quicken (*.qif)|*.qif| All Files (*.*)|*.*");
  EXPECT_EQ(requests[1].filter, "Comma Sep. Files (*.csv)|*.csv| All Files (*.*)|*.*");
  EXPECT_EQ(requests[1].flags, 0x2006);

  // Cancelling writes nothing and says nothing.
  WriteBytes(qif, "old");
  desktop.files.AnswerCancel();
  ASSERT_TRUE(form->btnQIF.UserClick());
  // The target already exists, so a cancelled dialog that still emptied or replaced the file would
  // show here.
  EXPECT_EQ(ReadBytes(qif), "old");
  EXPECT_TRUE(desktop.messages.Shown().empty());
}

// A read error already contains the path, so the message leaves it out of its own opening words. A
// decoding error speaks of the content alone, and there the path is added.
TEST(CashViewMessages, ALoadFailureNamesTheFileOnce) {
  EXPECT_EQ(LoadFailed("/p/a.pdb", "cannot read /p/a.pdb: No such file or directory"),
            "The money database cannot be shown: cannot read /p/a.pdb: No such file or "
            "directory.\nThe window keeps what it showed before.");
  EXPECT_EQ(LoadFailed("/p/a.pdb", "the header is cut short"),
            "The money database /p/a.pdb cannot be shown: the header is cut short.\nThe "
            "window keeps what it showed before.");
}

// The export fails at two different points: when the temporary file is created, and while it is
// being written. In both cases the old file must survive with its content, and no partial file may
// stay behind.
TEST_F(CashViewForm, FailedExportKeepsTheOldFileAndSaysWhy) {
  InstallUser();
  Start();
  ASSERT_TRUE(form->ComboUsers.UserChoose(0));
  struct Case {
    const char* situation;
    bool lockedFolder;  // else the disk fills up midway
    std::string reason;
  };
  for (const Case& c :
       {Case{"a read-only folder", true,
             "cannot create a temporary file in its folder: Permission denied"},
        Case{"a full disk", false, files::testing::FullDiskReason()}}) {
    SCOPED_TRACE(c.situation);
    const auto folder = box.Dir() / "locked";
    const auto target = folder / "out.qif";
    WriteBytes(target, "old");
    // Optional, so that the failing device exists during the second case alone and can be removed
    // before the result is read back.
    std::optional<files::testing::FailingDevice> disk;
    if (c.lockedFolder) {
      std::filesystem::permissions(
          folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
      // The superuser writes into read-only folders, and Windows has no folder modes.
      if (std::ofstream(folder / "probe").is_open()) {
        // The probe could be written, so this case cannot fail as intended here. The folder is put
        // back in order and the case is skipped, leaving the full disk to run.
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
        std::filesystem::remove(folder / "probe");
        continue;
      }
    } else {
      disk.emplace(20);
    }
    desktop.files.AnswerFile(target.string());
    desktop.messages.Expect("The export was not written: cannot write " + target.string() +
                            ": " + c.reason + ".\nThe file was left as it was.");
    ASSERT_TRUE(form->btnQIF.UserClick());
    disk.reset();
    // Write access must return before the next round rewrites the target and before the sandbox is
    // cleared away.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    desktop.messages.Verify();
    EXPECT_EQ(desktop.messages.Shown().back().title, "CashViewer 0.6");
    EXPECT_EQ(ReadBytes(target), "old");
    // One entry means that the old file stands alone and no temporary file is left.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
  }
}

// Follows the link commands through a sync: ignored without a database, locking the window at the
// start, reloading and unlocking at the end. The commands must match exactly, including case.
TEST_F(CashViewForm, SyncNotifications) {
  Start();
  form->LinkExecute("sync finished");  // nothing chosen yet: nothing to read
  EXPECT_TRUE(desktop.messages.Shown().empty());
  EXPECT_EQ(form->Caption(), "CashViewer 0.6");

  const auto db = InstallUser();
  form->LinkExecute("Sync Start");  // another case: not a command
  EXPECT_TRUE(form->Enabled());
  desktop.files.AnswerFile(db.string());
  ASSERT_TRUE(form->btnOpen.UserClick());
  form->LinkExecute("sync start");
  // A repeated start must not add "(syncing)" to the caption a second time, nor need a second
  // finish to unlock the window.
  form->LinkExecute("sync start");
  EXPECT_EQ(form->Caption(), "CashViewer 0.6 (syncing)");
  EXPECT_FALSE(form->Enabled());
  // The window is disabled, so the click does not reach the button and no dialog opens that could
  // change the file in the middle of a sync.
  EXPECT_FALSE(form->btnOpen.UserClick());

  auto records = testing::SampleRecords();
  records[0].desc = "Changed";
  WriteBytes(db, testing::MakeDatabase(records));
  form->LinkExecute("sync finished");
  EXPECT_EQ(form->Caption(), "CashViewer 0.6");
  EXPECT_TRUE(form->Enabled());
  // Thirteen characters cover the date's six columns and the seven letters of Changed.
  EXPECT_EQ(Lines()[0].substr(0, 13), " 1/ 5 Changed");

  // A reload that fails says so, once the sender has its reply, and keeps the view.
  std::filesystem::remove(db);
  desktop.messages.Expect(LoadFailed(db.string(), files::ReadFile(db.string()).message()));
  // A starting value that no real count here reaches, so the check below also proves that the
  // callback ran.
  std::size_t shownAtReply = 99;
  // The callback marks the moment of the reply. Counting messages inside it shows the order: with
  // the message box first, the sender would wait until the user closed it.
  form->LinkExecute("sync finished", [&] { shownAtReply = desktop.messages.Shown().size(); });
  desktop.messages.Verify();
  EXPECT_EQ(shownAtReply, 0u);
  EXPECT_EQ(Lines()[0].substr(0, 13), " 1/ 5 Changed");
}

// A database that was refused is not the one a sync reads again: the window goes on
// showing, and after "sync finished" reloading, the database it showed before.
TEST_F(CashViewForm, SyncReloadsTheShownDatabaseAfterARefusedChoice) {
  const auto db = InstallUser();
  box.WriteUsers({{"Demo", "DemoUser"}, {"Other", "OtherUser"}});
  Start();
  const auto other = box.PilotDir() / "OtherUser" / "PCash" / "pcash.pdb";
  // Must be called while the file is absent, since it makes the same failing read to learn the
  // reason.
  auto missing = [](const std::filesystem::path& path) {
    return LoadFailed(path.string(), files::ReadFile(path.string()).message());
  };
  // Nothing shown yet: a chosen database that is missing is read once a sync brings it.
  desktop.messages.Expect(missing(other));
  // The choice fails, but with nothing on view the form keeps this user and this path, which is
  // what lets the coming sync show the database.
  ASSERT_TRUE(form->ComboUsers.UserChoose(1));
  desktop.messages.Verify();
  WriteBytes(other, SampleDatabase());
  form->LinkExecute("sync start");
  form->LinkExecute("sync finished");
  EXPECT_EQ(Lines()[0], kLine0);
  // Removed again so that choosing this user a second time fails, now with another database on
  // view.
  std::filesystem::remove(other);

  ASSERT_TRUE(form->ComboUsers.UserChoose(0));
  const auto damaged = box.Dir() / "damaged.pdb";
  WriteBytes(damaged, SampleDatabase().substr(0, 50));
  desktop.files.AnswerFile(damaged.string());
  desktop.messages.Expect(LoadFailed(damaged.string(), "the header is cut short"));
  // First refusal, through Browse: the path goes back to the shown database and the selector stays
  // with its user.
  ASSERT_TRUE(form->btnOpen.UserClick());
  desktop.messages.Expect(missing(other));
  // Second refusal, through the selector, which has already moved to item 1 and has to be set
  // back. That must not count as a new choice, or the database would be loaded again.
  ASSERT_TRUE(form->ComboUsers.UserChoose(1));
  desktop.messages.Verify();
  EXPECT_EQ(form->ComboUsers.ListIndex(), 0) << "the selector names whose database is shown";

  auto records = testing::SampleRecords();
  records[0].desc = "Changed";
  WriteBytes(db, testing::MakeDatabase(records));
  form->LinkExecute("sync start");
  // The path read here is the shown database's. Had either refusal left its own path behind, this
  // would raise a message and the old line would remain.
  form->LinkExecute("sync finished");
  EXPECT_EQ(Lines()[0].substr(0, 13), " 1/ 5 Changed");
}


TEST_F(CashViewForm, WideAndCodePageLinesOfALongList) {
  // Lines wider than usual and lines shown in UTF-8, enough of them that the list's text
  // outgrows the room first set aside for it.
  struct Kind {
    std::string desc;
    std::int32_t whole;
    std::string line;
  };
  std::string e19;
  for (int i = 0; i < 19; ++i) e19 += "\xC3\xA9";
  // The first is padded to 19 characters, counted before the accented letter takes two bytes. The
  // second has 19 characters, but its nine line ends double, so it runs over the column without
  // padding and a ten-column amount follows directly. The third fills the column exactly and takes
  // 38 bytes in UTF-8.
  const std::vector<Kind> kinds = {
      {"Caf\xE9", -1, " 1/ 1 Caf\xC3\xA9" + std::string(15, ' ') + "     -1.00   9999999.00"},
      {"a\nb\nc\nd\ne\nf\ng\nh\ni\nj", 9999999,
       " 1/ 1 a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\ni\r\nj9999999.00   9999999.00"},
      {std::string(19, '\xE9'), 0, " 1/ 1 " + e19 + "      0.00   9999999.00"},
  };
  std::vector<MoneyRecordSpec> records;
  // The kinds alternate, so neighbouring lines differ in length and a wrong offset into the list's
  // text would show at once.
  for (int i = 0; i < 300; ++i) {
    MoneyRecordSpec r;
    r.desc = kinds[i % 3].desc;
    r.whole = kinds[i % 3].whole;
    r.balanceWhole = 9999999;
    records.push_back(r);
  }
  InstallUser(testing::MakeDatabase(records));
  Start();
  ASSERT_TRUE(form->ComboUsers.UserChoose(0));
  ASSERT_EQ(form->ListMain.ListCount(), 300);
  for (int i = 0; i < 300; ++i) {
    ASSERT_EQ(form->ListMain.Line(i), kinds[i % 3].line) << i;
    // Line and record number agree, since no record is deleted and all of them are in account 0.
    ASSERT_EQ(form->ListMain.ItemData(i), i);
  }
}

TEST_F(CashViewForm, LinesReadInAnyOrderAfterSwitchingAccounts) {
  // A line is made when something first reads it: the lines must come out the same
  // whichever account was listed before and in whatever order they are read, and a text
  // read early must stay put while the others are made. Every fifth record is of the
  // second account, so a line's place is never its record's number; code-page and LF
  // descriptions give lines that are converted or longer than usual.
  const std::string descs[] = {"Caf\xE9", "a\nb", "Rent"};
  // In the same order as descs. Each description is four characters wide once shown, CR LF
  // counting as two, so one padding of 15 blanks fits all three.
  const std::string shown[] = {" 1/ 1 Caf\xC3\xA9", " 1/ 1 a\r\nb", " 1/ 1 Rent"};
  constexpr int kRecords = 600;
  std::vector<MoneyRecordSpec> records;
  for (int i = 0; i < kRecords; ++i) {
    // Gives 120 records to account 1 and 480 to account 0. The balance is the record's own number,
    // so a line made from the wrong record cannot pass.
    records.push_back({.attributes = static_cast<std::uint8_t>(i % 5 == 0 ? 1 : 0),
                       .whole = -1,
                       .balanceWhole = i,
                       .desc = descs[i % 3]});
  }
  // Record 7, for instance, has description 1 and the balance 7.00, which gets eight blanks to
  // fill twelve columns.
  auto expected = [&](int record) {
    const std::string balance = std::to_string(record) + ".00";
    return shown[record % 3] + std::string(15, ' ') + "     -1.00 " +
           std::string(12 - balance.size(), ' ') + balance;
  };
  InstallUser(testing::MakeDatabase(records));
  Start();
  ASSERT_TRUE(form->ComboUsers.UserChoose(0));  // lists account 0; no line is read yet

  // Each account is listed twice and read once in either direction. The second listing goes
  // through lines that were already made in the first.
  struct Pass {
    int item;  // of ComboCat: 0 Checking (account 0), 1 Savings (account 1)
    bool backwards;
  } passes[] = {{1, true}, {0, false}, {1, false}, {0, true}};
  for (const Pass& pass : passes) {
    ASSERT_TRUE(form->ComboCat.UserChoose(pass.item));
    std::vector<int> listed;
    for (int i = 0; i < kRecords; ++i) {
      // Item and account number are the same for these two accounts, which is why the item can be
      // compared with the account here.
      if ((i % 5 == 0 ? 1 : 0) == pass.item) listed.push_back(i);
    }
    const forms::ListBox& list = form->ListMain;
    ASSERT_EQ(list.ListCount(), static_cast<int>(listed.size()));
    // Views, not copies: they point into the list's own text, so a text that moved while later
    // lines were made would be caught by the comparison below.
    std::vector<std::string_view> read(listed.size());
    for (int k = 0; k < list.ListCount(); ++k) {
      const int line = pass.backwards ? list.ListCount() - 1 - k : k;
      read[static_cast<std::size_t>(line)] = list.Line(line);
    }
    // Runs after the last line has been read, as checking each line at once would miss a text that
    // changes later.
    for (std::size_t line = 0; line < listed.size(); ++line) {
      ASSERT_EQ(list.ItemData(static_cast<int>(line)), listed[line]);
      ASSERT_EQ(read[line], expected(listed[line])) << "item " << pass.item << ", line " << line;
      ASSERT_EQ(list.List(static_cast<int>(line)), read[line]);
    }
  }
}

}  // namespace
}  // namespace brindle::cashview

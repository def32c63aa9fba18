/*
 * Drives the editor window through a scripted desktop and checks its controls, its status line and
 * the bytes it leaves on disk. A typical test installs a database, calls Start, acts as the user,
 * closes the window and compares the file with what MakeDatabase gives for the expected programs.
 * Messages and file choices are queued before the click that raises them, and Verify checks the
 * messages afterwards. Several tests install a file with a two-byte gap, which a save would drop,
 * so that an unwanted rewrite shows even when the programs are the same.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "brindle_config.h"
#include "forms/accessible_names.h"
#include "forms/testing/list_items.h"
#include "forms/testing/scripted.h"
#include "lumoview/form1.h"
#include "lumoview/tests/fixture.h"
#include "test_support/file_bytes.h"

namespace brindle::lumoview {
namespace {

using forms::testing::TestDesktop;
using test_support::ReadBytes;
using test_support::WriteBytes;
using namespace testing;

// The window's form of the text: CR LF where the file has LF, UTF-8 where the file has one byte
// per character, and no closing zero byte.
const std::string kRec0 = "10 PRINT \"HI\"\r\n20 GOTO 10";
const std::string kRec2 = "5 REM caf\xC3\xA9\r\n";  // 0xE9 in the file

// Open's question while changes are not saved; it names the file they would go to.
std::string AskSaveFirst(const std::string& file) {
  return "The programs have been changed. Save the changes to " + file +
         " before another file is opened?\n\nNo drops them.";
}

// The member order matters. Members are destroyed in reverse, so the window goes before the
// desktop whose services it was built with, and the sandbox with its hive and folder goes last.
class LumoViewForm : public ::testing::Test {
 protected:
  // Kept out of the constructor because Load reads the preferences and the database: a test must
  // have installed both before it calls this. A test that names a start file builds the window
  // itself, to get in between construction and Load.
  void Start() {
    form = std::make_unique<Form1>(desktop.services);
    form->Load();
  }
  std::vector<std::string> Lines() const { return forms::testing::ListItems(form->List1); }

  Sandbox box;
  TestDesktop desktop;
  std::unique_ptr<Form1> form;
};

TEST_F(LumoViewForm, WindowLayout) {
  Start();
  EXPECT_EQ(form->Caption(), "LumoView 2.0");
  EXPECT_EQ(form->ClientWidth(), 446);
  EXPECT_EQ(form->ClientHeight(), 324);
  EXPECT_EQ(form->Left(), 76);
  EXPECT_EQ(form->Top(), 105);
  EXPECT_EQ(form->btnOpen.Caption(), "&Open");
  EXPECT_EQ(form->btnDelete.Caption(), "D&elete");
  EXPECT_EQ(form->Text1.Geometry().left, 176);
  EXPECT_EQ(form->lblStatus.Geometry().top, 304);
  EXPECT_TRUE(form->Text1.MultiLine());
  EXPECT_TRUE(form->Text1.FixedFont());
}

// With no LastUserDir in the hive there is no folder to look in, so the name stays empty. Open has
// to stay enabled, as it is the user's way to a database from here.
TEST_F(LumoViewForm, StartsWithoutDatabaseWhenNoPreferences) {
  Start();
  EXPECT_EQ(form->sDbFile, "");
  EXPECT_FALSE(form->List1.Enabled());
  EXPECT_FALSE(form->btnNew.Enabled());
  EXPECT_FALSE(form->btnDelete.Enabled());
  EXPECT_FALSE(form->Text1.Enabled());
  EXPECT_TRUE(form->btnOpen.Enabled());
  EXPECT_EQ(form->lblStatus.Caption(), "");
  EXPECT_TRUE(form->UserClose());
}

TEST_F(LumoViewForm, MissingDefaultFileIsSilent) {
  box.SetLastUserDir((box.Dir() / "Nobody").string());
  Start();
  // Nothing on disk matches, so the path keeps the lower-case spelling that was asked for. Closing
  // must not create the file either.
  EXPECT_EQ(form->sDbFile, (box.Dir() / "Nobody" / "lumoview" / "lumovw.pdb").string());
  EXPECT_EQ(form->List1.ListCount(), 0);
  EXPECT_EQ(form->lblStatus.Caption(), "");
  EXPECT_TRUE(form->UserClose());
  EXPECT_FALSE(std::filesystem::exists(form->sDbFile));
}

TEST_F(LumoViewForm, LoadsDefaultDatabaseFoundWithoutRegardToCase) {
  const auto path = box.InstallDefaultDatabase(MakeDatabase(ThreePrograms()));
  Start();
  EXPECT_EQ(form->sDbFile, path.string());
  EXPECT_EQ(Lines(), (std::vector<std::string>{kRec0, kRec2}));
  EXPECT_EQ(form->List1.ItemData(1), 2);
  EXPECT_EQ(form->List1.ListIndex(), 0);
  EXPECT_EQ(form->Text1.Text(), kRec0);
  EXPECT_TRUE(form->Text1.Enabled());
  EXPECT_TRUE(form->btnNew.Enabled());
  EXPECT_TRUE(form->btnDelete.Enabled());
  // The ID is the low part of the attributes in hex without leading zeros. The length is that of
  // the text shown, 13 + 2 + 10 = 25; the stored body is also 25 bytes, but with one LF and the
  // closing zero.
  EXPECT_EQ(form->lblStatus.Caption(), "Status: rec #0(ABCD)  len: 25");
  EXPECT_FALSE(form->bDbModified);

  // Status counts characters, and each CR LF as two.
  EXPECT_TRUE(form->List1.UserClickLine(1));
  EXPECT_EQ(form->nCurRec, 2);
  // Ten characters and CR LF make 12: the accented letter counts once, though it takes two bytes
  // in UTF-8.
  EXPECT_EQ(form->lblStatus.Caption(), "Status: rec #2(1A2B)  len: 12");
}

// A database named at start is opened in place of the user's default one, which stays
// as it was when the window closes.
TEST_F(LumoViewForm, StartFileReplacesTheDefaultDatabase) {
  const std::string original = MakeDatabase(ThreePrograms(), 2);
  const auto path = box.InstallDefaultDatabase(original);
  const auto other = box.Dir() / "other.pdb";
  WriteBytes(other, MakeDatabase({{std::string("OTHER\0", 6), 0x7}}));
  form = std::make_unique<Form1>(desktop.services);
  // Must come before Load, which decides there which file to read.
  form->SetStartFile(other.string());
  form->Load();
  EXPECT_EQ(form->sDbFile, other.string());
  EXPECT_EQ(Lines(), (std::vector<std::string>{"OTHER"}));
  EXPECT_TRUE(form->List1.Enabled());
  // Makes a change so that closing has something to write. The new text must then turn up in the
  // named file, while the default one keeps its gap and so proves untouched.
  EXPECT_TRUE(form->btnNew.UserClick());
  EXPECT_TRUE(form->UserClose());
  EXPECT_EQ(ReadBytes(path), original);
  EXPECT_NE(ReadBytes(other).find("#enter text here"), std::string::npos);
}

// A button's name is its caption without the ampersand that marks the access key, so "D&elete" is
// read as "Delete".
TEST_F(LumoViewForm, ControlsAreNamedForScreenReaders) {
  Start();
  const struct {
    const forms::Control& control;
    std::string name;
  } cases[] = {
      {form->btnOpen, "Open"},
      {form->List1, "Programs:"},  // the label above it
      {form->btnNew, "New"},
      {form->btnDelete, "Delete"},
      {form->Text1, "Program text"},  // no label of its own (the one at its left is the list's)
  };
  for (const auto& c : cases) {
    EXPECT_EQ(forms::AccessibleName(c.control), c.name) << c.control.Name();
  }
}

TEST_F(LumoViewForm, FirstRecordDeleted) {
  auto programs = ThreePrograms();
  // Moves the deleted mark from record 1 to record 0. The first line now belongs to record 1, so a
  // window that began at record 0 regardless would show a deleted program.
  programs[0].attributes |= kPdbDeleted;
  programs[1].attributes &= ~kPdbDeleted;
  box.InstallDefaultDatabase(MakeDatabase(programs));
  Start();
  EXPECT_EQ(Lines(), (std::vector<std::string>{"gone", kRec2}));
  EXPECT_EQ(form->nCurRec, 1);
  EXPECT_EQ(form->lblStatus.Caption(), "Status: rec #1(102)  len: 4");
}

// A well-formed file with no live program leaves even New disabled, just as when no database is
// open.
TEST_F(LumoViewForm, AllRecordsDeleted) {
  auto programs = ThreePrograms();
  for (auto& p : programs) p.attributes |= kPdbDeleted;
  box.InstallDefaultDatabase(MakeDatabase(programs));
  Start();
  EXPECT_EQ(form->List1.ListCount(), 0);
  EXPECT_FALSE(form->Text1.Enabled());
  EXPECT_FALSE(form->btnNew.Enabled());
  EXPECT_FALSE(form->btnDelete.Enabled());
  EXPECT_FALSE(form->List1.Enabled());
}

TEST_F(LumoViewForm, NewThenCloseAppendsRecord) {
  const auto path = box.InstallDefaultDatabase(MakeDatabase(ThreePrograms(), 2));
  Start();
  EXPECT_TRUE(form->btnNew.UserClick());
  EXPECT_EQ(form->List1.ListIndex(), 2);
  EXPECT_EQ(form->Text1.Text(), "#enter text here");
  EXPECT_TRUE(form->Text1.HasFocus());
  EXPECT_EQ(form->lblStatus.Caption(), "Status: rec #3(0)  len: 16   modified");
  EXPECT_TRUE(form->bDbModified);
  EXPECT_TRUE(form->UserClose());

  auto expected = ThreePrograms();
  // The 16 characters are stored with a closing zero, 17 bytes, and the attributes hold the dirty
  // bit alone. The expected file has no gap, so equality also shows that the whole file was
  // written anew.
  expected.push_back({std::string("#enter text here\0", 17), kPdbDirty});
  EXPECT_EQ(ReadBytes(path), MakeDatabase(expected));
}

// The count is unsigned 16-bit: a full database loads whole and New refuses a 65,536th
// program instead of making a database that cannot be saved.
TEST_F(LumoViewForm, FullDatabaseLoadsAndRefusesNew) {
  // Deleted records count toward the limit because they stay in the file. One live program at the
  // last index, 65534, is therefore enough to test a full database with a single list line.
  std::vector<Program> programs(kPdbMaxRecords, {std::string("\0", 1), kPdbDeleted});
  programs.back() = {std::string("10 END\0", 7), 0x00000042u};
  const std::string original = MakeDatabase(programs);
  const auto path = box.InstallDefaultDatabase(original);
  Start();
  EXPECT_FALSE(form->bReadOnly);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"10 END"}));
  EXPECT_EQ(form->lblStatus.Caption(), "Status: rec #65534(42)  len: 6");
  desktop.messages.Expect(
      "The database already holds 65535 programs, the most it can hold. No program was added.");
  // The click is accepted because the button is enabled; the refusal comes from the handler's
  // message. The modified flag must stay clear, or closing would rewrite the file.
  EXPECT_TRUE(form->btnNew.UserClick());
  desktop.messages.Verify();
  EXPECT_EQ(form->List1.ListCount(), 1);
  EXPECT_FALSE(form->bDbModified);
  EXPECT_TRUE(form->UserClose());
  EXPECT_EQ(ReadBytes(path), original);
}

TEST_F(LumoViewForm, EditMarksModifiedAndSavesWithLineFeeds) {
  const auto path = box.InstallDefaultDatabase(MakeDatabase(ThreePrograms()));
  Start();
  // In the window this is 13 + 2 + 6 + 2 = 23 characters. Saved with single LFs and the closing
  // zero it is 13 + 1 + 6 + 1 + 1 = 22 bytes.
  EXPECT_TRUE(form->Text1.UserType("10 PRINT \"HO\"\r\n20 END\r\n"));
  EXPECT_EQ(form->List1.List(0), "10 PRINT \"HO\"\r\n20 END\r\n");
  EXPECT_EQ(form->lblStatus.Caption(), "Status: rec #0(ABCD)  len: 23   modified");
  EXPECT_TRUE(form->bDbModified);
  // Selecting another program is not an edit.
  EXPECT_TRUE(form->List1.UserClickLine(1));
  // The word "modified" belongs to the record shown, not to the database: record 2 was not edited,
  // yet closing still writes the edit of record 0.
  EXPECT_EQ(form->lblStatus.Caption(), "Status: rec #2(1A2B)  len: 12");
  EXPECT_TRUE(form->UserClose());

  auto expected = ThreePrograms();
  // The edit sets the dirty bit 0x40000000 and keeps the ID, so 0x0000ABCD becomes 0x4000ABCD.
  expected[0] = {std::string("10 PRINT \"HO\"\n20 END\n\0", 22), 0x4000ABCDu};
  EXPECT_EQ(ReadBytes(path), MakeDatabase(expected));
}

TEST_F(LumoViewForm, BodyBehindZeroByteIsDroppedOnSave) {
  auto programs = ThreePrograms();
  programs[0].body = std::string("A\0hidden\0", 9);
  const auto path = box.InstallDefaultDatabase(MakeDatabase(programs));
  Start();
  EXPECT_EQ(form->Text1.Text(), "A");
  EXPECT_TRUE(form->btnDelete.UserClick());  // any change, so that the file is written
  EXPECT_TRUE(form->UserClose());
  // The text ends at the first zero byte, and the save writes that text and one zero: 9 bytes
  // shrink to 2. Deleting sets the deleted bit and leaves the dirty bit alone.
  programs[0] = {std::string("A\0", 2), programs[0].attributes | kPdbDeleted};
  EXPECT_EQ(ReadBytes(path), MakeDatabase(programs));
}

TEST_F(LumoViewForm, DeletingLastLineSelectsTheOneAboveThenOnlyLineDisablesText) {
  const auto path = box.InstallDefaultDatabase(MakeDatabase(ThreePrograms()));
  Start();
  EXPECT_TRUE(form->List1.UserClickLine(1));
  EXPECT_TRUE(form->btnDelete.UserClick());
  EXPECT_EQ(Lines(), (std::vector<std::string>{kRec0}));
  EXPECT_EQ(form->List1.ListIndex(), 0);
  // The selection and the current record must move together, since Delete refuses to work when
  // they disagree.
  EXPECT_EQ(form->nCurRec, 0);
  EXPECT_EQ(form->Text1.Text(), kRec0);
  EXPECT_TRUE(form->Text1.Enabled());

  EXPECT_TRUE(form->btnDelete.UserClick());
  EXPECT_EQ(form->List1.ListCount(), 0);
  EXPECT_FALSE(form->Text1.Enabled());
  EXPECT_EQ(form->Text1.Text(), "") << "the deleted program is not left on show";
  EXPECT_EQ(form->lblStatus.Caption(), "");
  EXPECT_TRUE(form->bDbModified);
  EXPECT_TRUE(form->btnDelete.UserClick());  // nothing left: nothing happens
  EXPECT_TRUE(form->UserClose());

  auto expected = ThreePrograms();
  // Deleted programs stay in the file with their bodies and IDs; just the deleted bit is added.
  // Record 1 had it from the start.
  for (auto& p : expected) p.attributes |= kPdbDeleted;
  EXPECT_EQ(ReadBytes(path), MakeDatabase(expected));
}

TEST_F(LumoViewForm, DeletingFirstOfSeveralSelectsTheNext) {
  auto programs = ThreePrograms();
  programs[1].attributes = 0x00000102u;
  box.InstallDefaultDatabase(MakeDatabase(programs));
  Start();
  EXPECT_TRUE(form->btnDelete.UserClick());
  EXPECT_EQ(Lines(), (std::vector<std::string>{"gone", kRec2}));
  // The line number stays 0 while the record behind it changes from 0 to 1, so the current record
  // has to be read anew from the list after a removal.
  EXPECT_EQ(form->List1.ListIndex(), 0);
  EXPECT_EQ(form->nCurRec, 1);
}

TEST_F(LumoViewForm, DeleteRefusedWhenShownRecordIsNotTheSelectedOne) {
  const auto path = box.InstallDefaultDatabase(MakeDatabase(ThreePrograms()));
  Start();
  form->nCurRec = 2;  // out of step with the selected line 0
  desktop.messages.Expect(
      "There is a problem with the internal operation of this program. The item has NOT "
      "been deleted. Please contact the author at " BRINDLE_CONTACT);
  EXPECT_TRUE(form->btnDelete.UserClick());
  desktop.messages.Verify();
  EXPECT_EQ(form->List1.ListCount(), 2);
  EXPECT_FALSE(form->aEntries[0].Deleted());
  EXPECT_FALSE(form->bDbModified);
  EXPECT_EQ(desktop.messages.Shown().at(0).title, "LumoView 2.0");
}

// Open asks before it drops changes: declined, the changes stay until another file is
// chosen and the old file is not written.
TEST_F(LumoViewForm, OpenAfterEditsDeclinedDropsThemWithoutWritingTheOldFile) {
  // The gap makes a rewrite of the old file visible even if the edit itself were left out.
  const std::string original = MakeDatabase(ThreePrograms(), 2);
  const auto path = box.InstallDefaultDatabase(original);
  const auto other = box.Dir() / "other.pdb";
  WriteBytes(other, MakeDatabase({{std::string("OTHER\0", 6), 0x7}}));
  Start();
  EXPECT_TRUE(form->Text1.UserType("changed"));

  // The question comes before the dialog. Answering No and then cancelling the dialog must keep
  // the edit, so the drop may not happen until a new file has been chosen.
  desktop.messages.Expect(AskSaveFirst(path.string()), forms::Answer::kNo);
  desktop.files.AnswerCancel();
  EXPECT_TRUE(form->btnOpen.UserClick());
  EXPECT_EQ(form->List1.List(0), "changed");
  const auto& request = desktop.files.Requests().at(0);
  EXPECT_FALSE(request.save);
  EXPECT_EQ(request.title, "Browse for Input File");
  EXPECT_EQ(request.filter,
            "LumoPad Files (*.pdb) |*.pdb|LumoPadFiles (*.dat)|*.dat|All Files (*.*) |*.*");
  EXPECT_EQ(request.filterIndex, 1);
  EXPECT_EQ(request.flags, 0x1801);
  EXPECT_EQ(request.fileName, form->sDbFile) << "the dialog starts at the database shown";

  // The question is asked a second time because the cancelled dialog left the database modified.
  desktop.messages.Expect(AskSaveFirst(path.string()), forms::Answer::kNo);
  desktop.files.AnswerFile(other.string());
  EXPECT_TRUE(form->btnOpen.UserClick());
  desktop.messages.Verify();
  EXPECT_EQ(form->sDbFile, other.string());
  desktop.files.AnswerCancel();
  EXPECT_TRUE(form->btnOpen.UserClick());  // nothing changed: nothing asked
  // Index 2 is the third dialog of this test; it starts at the file opened by the second one.
  EXPECT_EQ(desktop.files.Requests().at(2).fileName, other.string());
  EXPECT_EQ(Lines(), (std::vector<std::string>{"OTHER"}));
  EXPECT_FALSE(form->bDbModified);
  EXPECT_EQ(ReadBytes(path), original);
  EXPECT_TRUE(form->UserClose());
  EXPECT_EQ(ReadBytes(path), original);
}

// Yes writes the changes to the file shown first; when that fails the user is told and
// no other file is opened.
TEST_F(LumoViewForm, OpenAfterEditsSavesThemFirstOnYes) {
  const struct {
    const char* what;
    bool saveFails;
  } cases[] = {{"saved", false}, {"the save fails", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string original = MakeDatabase(ThreePrograms());
    const auto path = box.InstallDefaultDatabase(original);
    const auto other = box.Dir() / "other.pdb";
    WriteBytes(other, MakeDatabase({{std::string("OTHER\0", 6), 0x7}}));
    Start();
    // The writer is a replaceable member of the window, so a failure can be staged without
    // touching the file system. It has to be set after Start, which builds a new window.
    if (c.saveFails) {
      form->replaceFile = [](const std::string&, const std::function<bool(files::Sink&)>&) {
        return Status::Error("permission denied");
      };
    }
    EXPECT_TRUE(form->Text1.UserType("changed"));
    desktop.messages.Expect(AskSaveFirst(path.string()), forms::Answer::kYes);
    if (c.saveFails) {
      desktop.messages.Expect("The programs could not be saved: cannot write " + path.string() +
                              ": permission denied.\nThe file was left as it was.");
    } else {
      desktop.files.AnswerFile(other.string());
    }
    // The desktop lives through both cases and keeps its requests, so the dialogs are counted from
    // here: one more when the save works, none when it fails.
    const std::size_t dialogs = desktop.files.Requests().size();
    EXPECT_TRUE(form->btnOpen.UserClick());
    desktop.messages.Verify();
    EXPECT_EQ(desktop.messages.Shown().at(0).buttons, forms::Buttons::kYesNo);
    EXPECT_EQ(desktop.files.Requests().size(), dialogs + (c.saveFails ? 0 : 1));
    if (c.saveFails) {
      EXPECT_EQ(ReadBytes(path), original);
      EXPECT_EQ(form->sDbFile, path.string());
      EXPECT_EQ(form->List1.List(0), "changed");
      EXPECT_TRUE(form->bDbModified);
      form->replaceFile = files::ReplaceFile;
    } else {
      auto expected = ThreePrograms();
      expected[0] = {std::string("changed\0", 8), 0x4000ABCDu};
      EXPECT_EQ(ReadBytes(path), MakeDatabase(expected));
      EXPECT_EQ(Lines(), (std::vector<std::string>{"OTHER"}));
    }
    // The old window is destroyed before the next Start; otherwise the assignment there would
    // build the second window while the first still exists. Clearing the shown messages lets at(0)
    // mean the first message of the next case.
    form.reset();
    desktop.messages.ClearShown();
  }
}

TEST_F(LumoViewForm, SyncStartWithoutChangesWritesNothingAndSyncFinishedReloads) {
  const std::string original = MakeDatabase(ThreePrograms(), 2);  // a rewrite drops the gap
  const auto path = box.InstallDefaultDatabase(original);
  Start();
  // A command must match exactly: another case, a trailing blank, a doubled blank or a line end
  // makes it unknown, and it then changes neither the caption nor the enabled state.
  for (const char* ignored : {"Sync start", "sync start ", "sync  start", "sync finished\n"}) {
    form->LinkExecute(ignored);
    EXPECT_EQ(form->Caption(), "LumoView 2.0") << ignored;
    EXPECT_TRUE(form->Enabled()) << ignored;
  }
  form->LinkExecute("sync start");
  EXPECT_EQ(form->Caption(), "LumoView 2.0 (syncing)");
  EXPECT_FALSE(form->Enabled());
  EXPECT_FALSE(form->List1.UserClickLine(1));
  EXPECT_EQ(ReadBytes(path), original);

  // Plays the part of the sync, which replaces the file while the window is disabled. The finish
  // must show these contents and not the programs held in memory.
  WriteBytes(path, MakeDatabase({{std::string("FROM PILOT\0", 11), 0x00000042u}}));
  form->LinkExecute("sync finished");
  EXPECT_EQ(form->Caption(), "LumoView 2.0");
  EXPECT_TRUE(form->Enabled());
  EXPECT_EQ(Lines(), (std::vector<std::string>{"FROM PILOT"}));
  EXPECT_EQ(form->lblStatus.Caption(), "Status: rec #0(42)  len: 10");
}

TEST_F(LumoViewForm, SyncStartSavesPendingChanges) {
  const auto path = box.InstallDefaultDatabase(MakeDatabase(ThreePrograms()));
  Start();
  EXPECT_TRUE(form->btnNew.UserClick());
  form->LinkExecute("sync start");
  auto expected = ThreePrograms();
  expected.push_back({std::string("#enter text here\0", 17), kPdbDirty});
  // The file is compared straight after the command, so the save must be complete when LinkExecute
  // returns; a sync may read the file from then on.
  EXPECT_EQ(ReadBytes(path), MakeDatabase(expected));
  EXPECT_TRUE(form->bDbModified);  // only a load clears it
  form->LinkExecute("sync finished");
  EXPECT_FALSE(form->bDbModified);
  EXPECT_EQ(form->List1.ListCount(), 3);
}

// Any program may send "sync finished": with no start before it nothing was saved, and
// reading the file again would drop the edits without a word.
TEST_F(LumoViewForm, SyncFinishedWithoutStartAsksBeforeDroppingEdits) {
  const std::string original = MakeDatabase(ThreePrograms());
  const auto path = box.InstallDefaultDatabase(original);
  Start();
  const std::string question = "A HotSync has finished, but the changes made here were never "
                               "saved, so " + path.string() +
                               " does not hold them.\n\nRead the file again and lose the changes?";
  EXPECT_TRUE(form->Text1.UserType("edited"));
  desktop.messages.Expect(question, forms::Answer::kNo);
  form->LinkExecute("sync finished");
  desktop.messages.Verify();
  // No is the default button, so a hasty Enter keeps the edits.
  EXPECT_EQ(desktop.messages.Shown().at(0).buttons, forms::Buttons::kYesNoDefaultNo);
  EXPECT_EQ(form->Caption(), "LumoView 2.0") << "no caption of a sync to restore";
  EXPECT_TRUE(form->Enabled());
  EXPECT_EQ(form->List1.List(0), "edited");
  EXPECT_TRUE(form->bDbModified);

  desktop.messages.Expect(question, forms::Answer::kYes);
  form->LinkExecute("sync finished");
  desktop.messages.Verify();
  EXPECT_EQ(Lines(), (std::vector<std::string>{kRec0, kRec2}));
  EXPECT_FALSE(form->bDbModified);
  // The reload after Yes cleared the modified flag, which is what decides whether the question is
  // asked.
  form->LinkExecute("sync finished");  // nothing to lose: no question
  EXPECT_EQ(ReadBytes(path), original);
}

TEST_F(LumoViewForm, RepeatedSyncStartChangesNothing) {
  const auto path = box.InstallDefaultDatabase(MakeDatabase(ThreePrograms()));
  Start();
  EXPECT_TRUE(form->Text1.UserType("edited"));
  form->LinkExecute("sync start");
  const std::string saved = ReadBytes(path);
  // Stands for what the sync has written. The window still holds its edit and its modified flag,
  // so a second save at a repeated start would overwrite these programs.
  WriteBytes(path, MakeDatabase({{std::string("FROM PILOT\0", 11), 0x00000042u}}));
  for (int i = 0; i < 300; ++i) form->LinkExecute("sync start");
  // The suffix appears once, however many starts arrive, and a single finish is enough to restore
  // the caption and enable the window.
  EXPECT_EQ(form->Caption(), "LumoView 2.0 (syncing)");
  EXPECT_FALSE(form->Enabled());
  EXPECT_NE(ReadBytes(path), saved) << "saved once, at the first start only";
  form->LinkExecute("sync finished");
  EXPECT_EQ(form->Caption(), "LumoView 2.0");
  EXPECT_TRUE(form->Enabled());
  EXPECT_EQ(Lines(), (std::vector<std::string>{"FROM PILOT"}));
}

TEST_F(LumoViewForm, CharacterOutsideCodePageIsFlaggedAndSavedAsQuestionMark) {
  const auto path = box.InstallDefaultDatabase(MakeDatabase(ThreePrograms()));
  Start();
  EXPECT_TRUE(form->Text1.UserType("PRINT \"\xE2\x9C\x93 \xE2\x82\xAC\""));  // check mark, euro
  // The text has 11 characters. The check mark has no place in the code page and is counted in the
  // warning, which takes the place of the record number; the euro sign has one, 0x80, and is saved
  // as it is.
  EXPECT_EQ(form->lblStatus.Caption(), "1 char saved as ?  len: 11   modified");
  EXPECT_TRUE(form->UserClose());
  auto expected = ThreePrograms();
  expected[0] = {std::string("PRINT \"? \x80\"\0", 12), 0x4000ABCDu};
  EXPECT_EQ(ReadBytes(path), MakeDatabase(expected));
}

// Damaged files, made from a valid writer's output: what is shown and that nothing is
// ever written back, whatever the user then tries.
TEST_F(LumoViewForm, DamagedDatabases) {
  const std::string valid = MakeDatabase(ThreePrograms());
  // Writes a number high byte first, as the container stores its offsets.
  auto put32 = [](std::string& f, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
  };
  struct Case {
    const char* name;
    std::function<void(std::string&)> mutate;
    bool readOnly;
    std::vector<std::string> lines;
  };
  // Offset 78 + 16 is the entry of record 2, behind the 78-byte header and two 8-byte entries. The
  // value 100 lies inside the record list, which ends at 102, and 5000 lies past the end of the
  // file. Setting byte 76 to 0x7F turns the count of 3 into 0x7F03, or 32515. The last two cases
  // are unusual but valid, so they are not read-only: a count of zero, and an offset of 0 for a
  // file without an application-info block.
  const std::vector<Case> cases = {
      {"truncated header", [](std::string& f) { f.resize(40); }, true, {}},
      {"count beyond the record list", [](std::string& f) { f[76] = 0x7F; }, true, {}},
      {"descending offsets", [&](std::string& f) { put32(f, 78 + 16, 100); }, true, {kRec0}},
      {"offset past the end", [&](std::string& f) { put32(f, 78 + 16, 5000); }, true, {kRec0}},
      {"zero records", [](std::string& f) { f[76] = f[77] = 0; }, false, {}},
      {"app-info offset 0", [&](std::string& f) { put32(f, 52, 0); }, false, {kRec0, kRec2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = valid;
    c.mutate(bytes);
    const auto path = box.InstallDefaultDatabase(bytes);
    Start();
    EXPECT_EQ(form->bReadOnly, c.readOnly);
    EXPECT_EQ(Lines(), c.lines);
    if (c.readOnly) {
      EXPECT_EQ(form->lblStatus.Caption(), "Read-only: file not read completely");
      EXPECT_FALSE(form->btnNew.Enabled());
      EXPECT_FALSE(form->btnDelete.Enabled());
      EXPECT_FALSE(form->Text1.UserType("edited"));
      // Click runs the handler even though the button is disabled, so this shows that the handlers
      // themselves refuse a read-only database.
      form->btnNew.Click();
      form->btnDelete.Click();
      EXPECT_FALSE(form->bDbModified);
      form->LinkExecute("sync start");
      form->LinkExecute("sync finished");
    }
    EXPECT_TRUE(form->UserClose());
    // Holds for the valid cases too: nothing was changed in them, so closing writes nothing.
    EXPECT_EQ(ReadBytes(path), bytes);
    form.reset();
  }
}

TEST_F(LumoViewForm, ProgramsOfOneDatabaseNeverReachAnother) {
  box.InstallDefaultDatabase(MakeDatabase(ThreePrograms()));
  const auto broken = box.Dir() / "broken.pdb";
  std::string bytes = MakeDatabase(ThreePrograms());
  // Cuts the file inside its 78-byte header, so no record of it can be read.
  bytes.resize(60);
  WriteBytes(broken, bytes);
  Start();
  EXPECT_TRUE(form->btnNew.UserClick());
  desktop.messages.Expect(AskSaveFirst(form->sDbFile), forms::Answer::kNo);
  desktop.files.AnswerFile(broken.string());
  EXPECT_TRUE(form->btnOpen.UserClick());
  EXPECT_EQ(form->List1.ListCount(), 0);
  // The texts of the first database, the new program included, must be gone from memory too and
  // not just from the list; a later save would otherwise put them into the broken file.
  EXPECT_TRUE(form->aProgText.empty());
  form->btnNew.Click();  // from code: still refused
  EXPECT_TRUE(form->aProgText.empty());
  EXPECT_TRUE(form->UserClose());
  EXPECT_EQ(ReadBytes(broken), bytes);
}

}  // namespace
}  // namespace brindle::lumoview

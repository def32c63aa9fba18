// The sync notifications and the Help menu, as the user sees them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "brindle_config.h"
#include "manager/constants.h"
#include "manager/tests/manager_fixture.h"
#include "platform/files/files.h"

namespace brindle::manager::testing {
namespace {

const char* const kCaption = "BrindleConduit Manager 2.3";

TEST_F(ManagerTest, OnlyTheExactCommandsDoAnything) {
  PutBrindle("Application0", "LumoView");
  TestForm1& form = Start();
  const int builds = form.gapChecks;
  for (const char* command : {"Sync Start", "SYNC FINISHED", "sync start ", " sync start",
                              "sync  start", "sync finished\n", "", "sync"}) {
    form.LinkExecute(command);
    EXPECT_EQ(form.Caption(), kCaption) << command;
    EXPECT_TRUE(form.Enabled()) << command;
  }
  EXPECT_EQ(form.gapChecks, builds);  // the list was not read again
}

TEST_F(ManagerTest, ASyncLocksTheWindowAndReadsTheListAgainAfterwards) {
  PutBrindle("Application0", "LumoView");
  PutBrindle("Application1", "Jolt");
  TestForm1& form = Start();
  ASSERT_TRUE(form.ListMain.UserClickLine(1));
  ASSERT_TRUE(form.txtData[kFieldName].UserType("edited, not saved"));

  form.LinkExecute("sync start");
  EXPECT_EQ(form.Caption(), "BrindleConduit Manager 2.3 (syncing)");
  EXPECT_FALSE(form.Enabled());
  EXPECT_FALSE(form.mnuAbout.UserClick());  // menus take no input either
  EXPECT_FALSE(form.ListMain.UserClickLine(0));
  // A second start while syncing changes nothing in the caption.
  form.LinkExecute("sync start");
  EXPECT_EQ(form.Caption(), "BrindleConduit Manager 2.3 (syncing)");

  PutBrindle("Application2", "Added by the sync");
  form.LinkExecute("sync finished");  // no question about the edits
  EXPECT_EQ(form.Caption(), kCaption);
  EXPECT_TRUE(form.Enabled());
  EXPECT_EQ(Lines().size(), 3u);
  EXPECT_EQ(Lines()[2], "Application2 - Added by the sync");
  EXPECT_EQ(form.ListMain.ListIndex(), 1);
  EXPECT_EQ(Field(kFieldName), "Jolt");
  EXPECT_FALSE(form.bDataChanged);
  EXPECT_FALSE(form.btnUpdate.Enabled());
}

// Nothing was saved without a start: the caption stays as it is, never empty.
TEST_F(ManagerTest, AFinishWithoutAStartKeepsTheCaption) {
  TestForm1& form = Start();
  form.LinkExecute("sync finished");
  EXPECT_EQ(form.Caption(), kCaption);
  EXPECT_TRUE(form.Enabled());
  form.LinkExecute("sync start");
  form.LinkExecute("sync finished");
  form.LinkExecute("sync finished");
  EXPECT_EQ(form.Caption(), kCaption);
}

// A finish without a start (any program may send one) found the window unlocked: edits
// in progress are dropped only when the user agrees.
TEST_F(ManagerTest, AFinishWithoutAStartAsksBeforeDroppingEdits) {
  PutBrindle("Application0", "LumoView");
  TestForm1& form = Start();
  ASSERT_TRUE(form.txtData[kFieldName].UserType("edited, not saved"));
  const std::string question =
      "A HotSync has finished, but the conduit data has been changed here and not saved. Do "
      "you wish to keep the changes? (No reads the list again and drops them.)";
  messages().Expect(question, forms::Answer::kYes);
  std::size_t shownAtReply = 99;
  form.LinkExecute("sync finished", [&] { shownAtReply = messages().Shown().size(); });
  EXPECT_EQ(shownAtReply, 0u) << "the sender is answered before the question";
  EXPECT_EQ(Field(kFieldName), "edited, not saved");
  EXPECT_TRUE(form.bDataChanged);
  EXPECT_TRUE(form.btnUpdate.Enabled());

  messages().Expect(question, forms::Answer::kNo);
  form.LinkExecute("sync finished");
  EXPECT_EQ(Field(kFieldName), "LumoView");
  EXPECT_FALSE(form.bDataChanged);
}

TEST_F(ManagerTest, AboutShowsNameVersionAndContact) {
  TestForm1& form = Start();
  messages().Expect(
      "BrindleConduit Manager (tamsel)\nVersion 2.3\n\nManages the HotSync conduit entries of "
      "the Pilot Desktop set-up.\n\nContact the author at " BRINDLE_CONTACT);
  EXPECT_TRUE(form.mnuAbout.UserClick());
}

// The page is doc/tamsel.htm of the current directory (the program's own after start).
TEST_F(ManagerTest, GeneralHelpOpensThePageOrSaysWhyNot) {
  TestForm1& form = Start();
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path(dir_);
  const std::string page = (dir_ / "doc" / "tamsel.htm").string();

  messages().Expect("The help page " + page + " could not be opened: the file does not exist.");
  EXPECT_TRUE(form.mnuHelp.UserClick());
  EXPECT_TRUE(desktop_.opener.opened.empty());

  std::filesystem::create_directories(dir_ / "DOC");
  std::ofstream(dir_ / "DOC" / "Tamsel.HTM") << "<html></html>";
  // In its spelling on disk where the file system tells case apart.
  const std::string found = files::ResolvePath(page);
  EXPECT_TRUE(form.mnuHelp.UserClick());
  EXPECT_EQ(desktop_.opener.opened, std::vector<std::string>{found});

  // The opener's reason names the page: the message does not name it again.
  desktop_.opener.succeed = false;
  messages().Expect("The help page could not be opened: Cannot open \"" + found + "\".");
  EXPECT_TRUE(form.mnuHelp.UserClick());
  std::filesystem::current_path(before);
}

}  // namespace
}  // namespace brindle::manager::testing

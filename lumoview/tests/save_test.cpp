#include <gtest/gtest.h>

#include <memory>

#include "forms/testing/scripted.h"
#include "lumoview/form1.h"
#include "lumoview/tests/fixture.h"
#include "platform/files/testing/failing_device.h"
#include "test_support/file_bytes.h"

namespace brindle::lumoview {
namespace {

using forms::Answer;
using forms::testing::TestDesktop;
using test_support::ReadBytes;
using namespace testing;

class LumoViewSave : public ::testing::Test {
 protected:
  void SetUp() override {
    original = MakeDatabase(ThreePrograms());
    path = box.InstallDefaultDatabase(original);
    form = std::make_unique<Form1>(desktop.services);
    // Saves go to the real file; while failing, the disk fills up after 100 bytes.
    form->replaceFile = [this](const std::string& file,
                               const std::function<bool(files::Sink&)>& fill) {
      ++saves;
      if (!failing) return files::ReplaceFile(file, fill);
      files::testing::FailingDevice disk(100);
      return files::ReplaceFile(file, fill);
    };
    form->Load();
    ASSERT_TRUE(form->Text1.UserType("edited"));
  }

  std::string Message(const std::string& reason) const {
    return "The programs could not be saved: cannot write " + path.string() + ": " + reason +
           ".\nThe file was left as it was.";
  }
  // What a save says once the disk is full.
  std::string FullDisk() const { return Message(files::testing::FullDiskReason()); }

  Sandbox box;
  TestDesktop desktop;
  std::string original;
  std::filesystem::path path;
  std::unique_ptr<Form1> form;
  bool failing = true;
  int saves = 0;
};

TEST_F(LumoViewSave, FailedSaveOnCloseAsksAndNoKeepsWindowOpen) {
  desktop.messages.Expect(FullDisk() + "\n\nClose anyway and lose the changes?", Answer::kNo);
  EXPECT_FALSE(form->UserClose());
  desktop.messages.Verify();
  EXPECT_EQ(desktop.messages.Shown().at(0).buttons, forms::Buttons::kYesNoDefaultNo)
      << "Enter must not lose the changes";
  EXPECT_FALSE(form->Closed());
  EXPECT_TRUE(form->bDbModified);
  EXPECT_EQ(ReadBytes(path), original);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path.parent_path()),
                          std::filesystem::directory_iterator()),
            1);  // no temporary file left behind

  // Once the disk has room again the next close saves.
  failing = false;
  EXPECT_TRUE(form->UserClose());
  auto expected = ThreePrograms();
  expected[0] = {std::string("edited\0", 7), 0x4000ABCDu};
  EXPECT_EQ(ReadBytes(path), MakeDatabase(expected));
}

TEST_F(LumoViewSave, FailedSaveOnCloseYesClosesAndLosesChanges) {
  desktop.messages.Expect(FullDisk() + "\n\nClose anyway and lose the changes?", Answer::kYes);
  EXPECT_TRUE(form->UserClose());
  EXPECT_TRUE(form->Closed());
  EXPECT_EQ(ReadBytes(path), original);
  EXPECT_EQ(saves, 1);
}

// A failed save at the start shows nothing then: a box would hold up a HotSync that
// nobody watches (its "sync finished" would wait for the box). The changes stay.
TEST_F(LumoViewSave, FailedSaveOnSyncStartShowsNothingAndKeepsChanges) {
  form->LinkExecute("sync start");
  EXPECT_TRUE(desktop.messages.Shown().empty());
  EXPECT_EQ(form->Caption(), "LumoView 2.0 (syncing)");
  EXPECT_TRUE(form->bDbModified);
  EXPECT_EQ(ReadBytes(path), original);
}

// Reading the file again after a failed save would silently drop the changes.
TEST_F(LumoViewSave, SyncFinishedAfterFailedSaveAsksBeforeReadingAgain) {
  // The question says why the save failed.
  const std::string question = "The changes could not be saved before the HotSync (cannot write " +
                               path.string() + ": " + files::testing::FullDiskReason() +
                               "), so " + path.string() +
                               " does not hold them.\n\nRead the file again and lose the changes?";
  desktop.messages.Expect(question, Answer::kNo);
  form->LinkExecute("sync start");
  std::size_t shownAtReply = 99;
  form->LinkExecute("sync finished", [&] { shownAtReply = desktop.messages.Shown().size(); });
  desktop.messages.Verify();
  EXPECT_EQ(shownAtReply, 0u);  // the question comes after the reply
  EXPECT_EQ(desktop.messages.Shown().at(0).buttons, forms::Buttons::kYesNoDefaultNo);
  EXPECT_EQ(form->Caption(), "LumoView 2.0");
  EXPECT_TRUE(form->Enabled());
  EXPECT_TRUE(form->bDbModified);
  EXPECT_EQ(form->List1.List(0), "edited");

  // A sync whose save works asks nothing.
  failing = false;
  form->LinkExecute("sync start");
  form->LinkExecute("sync finished");
  EXPECT_EQ(desktop.messages.Shown().size(), 1u);
  EXPECT_EQ(form->List1.List(0), "edited");
  EXPECT_FALSE(form->bDbModified);

  // Yes reads the file as the HotSync left it.
  failing = true;
  ASSERT_TRUE(form->Text1.UserType("edited again"));
  desktop.messages.Expect(question, Answer::kYes);
  form->LinkExecute("sync start");
  form->LinkExecute("sync finished");
  desktop.messages.Verify();
  EXPECT_EQ(form->List1.List(0), "edited");
  EXPECT_FALSE(form->bDbModified);
}

}  // namespace
}  // namespace brindle::lumoview

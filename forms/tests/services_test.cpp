// The common dialog and the scripted desktop doubles themselves.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "forms/form.h"
#include "forms/testing/scripted.h"

namespace brindle::forms {
namespace {

// Tests the common dialog against a scripted file dialog, and then the scripted doubles
// themselves. A CommonDialog turns its properties into a request and writes the accepted reply
// back into the same properties, so the tests look at both the recorded request and the dialog
// afterwards. The doubles report a broken script as a nonfatal test failure, either at the call or
// when they are verified or destroyed, so those tests catch the failure and check its text.
TEST(CommonDialogTest, BuildsTheRequestFromItsProperties) {
  testing::ScriptedFileDialog files;
  // The reply is queued before the dialog runs: accepted, file name, filter index, read-only box.
  files.Reply({true, "/home/u/export.qif", 2, false});
  CommonDialog dialog(files);
  dialog.Filter = "QIF files (*.qif)|*.qif|All files (*.*)|*.*";
  dialog.FilterIndex = 1;
  dialog.DialogTitle = "Export";
  dialog.Flags = kOfnOverwritePrompt | kOfnHideReadOnly;
  dialog.FileName = "cash.qif";
  EXPECT_TRUE(dialog.ShowSave("CashView"));
  // Stops the test here if there is no request, because the next line takes the first one.
  ASSERT_EQ(files.Requests().size(), 1u);
  const FileDialogRequest& request = files.Requests()[0];
  EXPECT_TRUE(request.save);
  EXPECT_EQ(request.title, "Export");
  EXPECT_EQ(request.filter, dialog.Filter);
  EXPECT_EQ(request.filterIndex, 1);
  EXPECT_EQ(request.flags, kOfnOverwritePrompt | kOfnHideReadOnly);
  EXPECT_EQ(request.fileName, "cash.qif");
  EXPECT_EQ(request.ownerCaption, "CashView");
  EXPECT_EQ(dialog.FileName, "/home/u/export.qif");
  // The reply replaced the 1 that was sent, which the request still holds.
  EXPECT_EQ(dialog.FilterIndex, 2);
}

TEST(CommonDialogTest, ReadOnlyBoxLandsInFlags) {
  testing::ScriptedFileDialog files;
  files.Reply({true, "a.pdb", 1, true});
  files.Reply({true, "b.pdb", 1, false});
  CommonDialog dialog(files);
  dialog.Flags = kOfnFileMustExist;
  EXPECT_TRUE(dialog.ShowOpen());
  EXPECT_EQ(dialog.Flags, kOfnFileMustExist | kOfnReadOnly);
  EXPECT_FALSE(files.Requests()[0].save);
  EXPECT_TRUE(dialog.ShowOpen());
  // The second reply has the box clear, so the bit the first run set is taken out again and the
  // other flag stays.
  EXPECT_EQ(dialog.Flags, kOfnFileMustExist);
}

TEST(CommonDialogTest, CancelEitherThrowsOrReturnsFalseAndKeepsTheName) {
  for (bool cancelError : {false, true}) {
    SCOPED_TRACE(cancelError);
    testing::ScriptedFileDialog files;
    files.AnswerCancel();
    CommonDialog dialog(files);
    dialog.CancelError = cancelError;
    // Set beforehand, so that a cancel that wrote to the name would show.
    dialog.FileName = "keep.pdb";
    if (cancelError) {
      EXPECT_THROW(dialog.ShowOpen(), DialogCancelled);
    } else {
      EXPECT_FALSE(dialog.ShowOpen());
    }
    EXPECT_EQ(dialog.FileName, "keep.pdb");
  }
}

TEST(ScriptedMessagesTest, ReportsUnexpectedWrongAndMissingMessages) {
  // Passes only when the block yields exactly one nonfatal failure containing the text. The
  // unexpected question must therefore still be answered with kNo, or the inner check would add a
  // second failure.
  EXPECT_NONFATAL_FAILURE(
      {
        testing::ScriptedMessages messages;
        EXPECT_EQ(messages.Show("Surprise", "T", Buttons::kYesNo), Answer::kNo);
      },
      "Unexpected Yes/No message \"Surprise\"");
  // The wrong message has to use up the expectation; otherwise the destructor would report "One"
  // as not shown, a second failure.
  EXPECT_NONFATAL_FAILURE(
      {
        testing::ScriptedMessages messages;
        messages.Expect("One");
        messages.Show("Two", "T", Buttons::kOk);
      },
      "Expected message \"One\" but \"Two\" was shown");
  // The text matches, but an answer was scripted for a box that has only an OK button.
  EXPECT_NONFATAL_FAILURE(
      {
        testing::ScriptedMessages messages;
        messages.Expect("Delete?", Answer::kYes);
        messages.Show("Delete?", "T", Buttons::kOk);
      },
      "answers it as a question");
  // The report comes from the destructor, at the end of the block.
  EXPECT_NONFATAL_FAILURE(
      {
        testing::ScriptedMessages messages;
        messages.Expect("Never shown");
      },
      "Expected message was not shown: \"Never shown\"");
}

TEST(ScriptedMessagesTest, VerifyForgetsTheScript) {
  testing::ScriptedMessages messages;
  messages.Expect("Gone");
  // The double outlives this check, so a second report from its destructor would fail the test.
  EXPECT_NONFATAL_FAILURE(messages.Verify(), "Gone");
  // The destructor has nothing left to report.
}

TEST(ScriptedFileDialogTest, ReportsUnexpectedAndUnusedAnswers) {
  EXPECT_NONFATAL_FAILURE(
      {
        testing::ScriptedFileDialog files;
        EXPECT_FALSE(files.Run({}).accepted);
      },
      "Unexpected open dialog");
  // An answer nobody asked for is reported when files is destroyed at the end of the block.
  EXPECT_NONFATAL_FAILURE(
      {
        testing::ScriptedFileDialog files;
        files.AnswerFile("x");
      },
      "never used");
}

TEST(RecordingOpenerTest, RecordsAndFailsOnRequest) {
  testing::RecordingOpener opener;
  EXPECT_EQ(opener.Open("doc/tamsel.htm"), Status());
  opener.succeed = false;
  EXPECT_EQ(opener.Open("missing.htm"), Status::Error("Cannot open \"missing.htm\"."));
  // The failed attempt is recorded too.
  EXPECT_EQ(opener.opened, (std::vector<std::string>{"doc/tamsel.htm", "missing.htm"}));
}

}  // namespace
}  // namespace brindle::forms

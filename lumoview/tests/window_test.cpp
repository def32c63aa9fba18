// LumoView's window through the real Qt widgets and message boxes, offscreen: program
// text survives load, edit and save byte for byte (run under two code pages), a "sync
// finished" that arrives while the failed save's box is open waits for it, and the
// program without a display says how to go on.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "forms/qt/form_window.h"
#include "forms/qt/testing/application.h"
#include "forms/qt/testing/message_box_script.h"
#include "forms/qt/view.h"
#include "forms/testing/scripted.h"
#include "lumoview/form1.h"
#include "lumoview/tests/fixture.h"
#include "platform/codepage/codepage.h"
#include "test_support/file_bytes.h"

namespace brindle::lumoview {
namespace {

using forms::qt::FormWindow;
using test_support::ReadBytes;
using namespace testing;

class LumoViewWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { forms::qt::testing::Application(); }

  // Types text at the end of the program shown, as the user does.
  static void TypeAtEnd(FormWindow& window, Form1& form, const QString& text) {
    auto* edit = qobject_cast<QPlainTextEdit*>(window.WidgetFor(form.Text1));
    ASSERT_NE(edit, nullptr);
    edit->moveCursor(QTextCursor::End);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(edit, &key);
  }

  // Every save of the form fails with reason, as a full disk or a protected file makes it.
  static void MakeSavesFail(Form1& form, std::string reason) {
    form.replaceFile = [reason](const std::string&, const std::function<bool(files::Sink&)>&) {
      return Status::Error(reason);
    };
  }

  // LumoView with the three programs' database, on the toolkit's own desktop, its saves
  // failing with reason, shown, and its first program edited by a "!" typed at the end.
  struct FailingSaves {
    FailingSaves(Sandbox& box, const std::string& reason)
        : original(MakeDatabase(ThreePrograms())), path(box.InstallDefaultDatabase(original)) {
      MakeSavesFail(form, reason);
      form.Load();
      window.emplace(form);
      window->show();
      TypeAtEnd(*window, form, QStringLiteral("!"));
    }
    const std::string original;
    const std::filesystem::path path;
    forms::qt::QtDesktop desktop;
    Form1 form{desktop.services()};
    std::optional<FormWindow> window;
  };

  Sandbox box;
};

// Every byte 01 to FF with the code page's own rules: in Windows-1252 A0 is a no-break
// space, in KOI8-R so is 9A; a CR of its own is dropped on saving, not made a line end.
TEST_F(LumoViewWindow, ProgramTextSurvivesLoadEditAndSaveThroughTheWidget) {
  std::string everyByte;
  for (int b = 1; b <= 0xFF; ++b) everyByte += static_cast<char>(b);
  std::string everyByteSaved = everyByte;
  everyByteSaved.erase(everyByteSaved.find('\r'), 1);
  struct Case {
    const char* what;
    std::string body;
    std::string saved;
  };
  const Case cases[] = {
      {"every byte 01 to FF", everyByte, everyByteSaved},
      {"lone CR, LF, CR LF", "A\rB\nC\r\nD", "AB\nC\nD"},
      {"CR LF at the end", "10 PRINT\r\n", "10 PRINT\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " in " + codepage::Name());
    const auto path =
        box.InstallDefaultDatabase(MakeDatabase({{c.body + std::string(1, '\0'), 0x00000042u}}));
    forms::testing::TestDesktop desktop;
    Form1 form(desktop.services);
    form.Load();
    FormWindow window(form);
    window.show();
    TypeAtEnd(window, form, QStringLiteral("Z"));
    EXPECT_TRUE(form.bDbModified);
    EXPECT_TRUE(form.UserClose());
    EXPECT_EQ(ReadBytes(path),
              MakeDatabase({{c.saved + "Z" + std::string(1, '\0'), 0x40000042u}}));
  }
}

// A save that fails at a sync's start holds nothing up: the question comes when the
// sync has finished, in a box that can be answered, and No keeps the edits.
TEST_F(LumoViewWindow, AFailedSaveAtASyncIsAskedAboutWhenItHasFinished) {
  FailingSaves run(box, "no space left on device");
  const std::string& original = run.original;
  const std::filesystem::path& path = run.path;
  Form1& form = run.form;
  FormWindow& window = *run.window;
  const std::string edited(form.aProgText[0]);
  ASSERT_EQ(edited, "10 PRINT \"HI\"\r\n20 GOTO 10!");

  forms::qt::testing::MessageBoxScript boxes;
  boxes.Expect("The changes could not be saved before the HotSync (cannot write " +
                   path.string() + ": no space left on device), so " + path.string() +
                   " does not hold them.\n\nRead the file again and lose the changes?",
               QMessageBox::No, [&](QMessageBox& question) {
                 EXPECT_TRUE(question.isEnabled());
                 EXPECT_EQ(form.List1.List(0), edited) << "not read again before the answer";
               });
  bool replied = false;
  form.LinkExecute("sync start", [&] { replied = true; });
  EXPECT_TRUE(replied);
  window.Flush();
  EXPECT_FALSE(window.isEnabled());
  form.LinkExecute("sync finished");
  boxes.Verify();
  window.Flush();
  EXPECT_EQ(form.Caption(), "LumoView 2.0");
  EXPECT_EQ(window.windowTitle(), "LumoView 2.0");
  EXPECT_TRUE(form.Enabled());
  EXPECT_TRUE(window.isEnabled());
  EXPECT_EQ(form.List1.List(0), edited);
  EXPECT_TRUE(form.bDbModified);
  EXPECT_EQ(ReadBytes(path), original);
}

// A user who presses Enter at the question after a failed save keeps the changes: No is
// the default wherever Yes loses them.
TEST_F(LumoViewWindow, EnterAtTheFailedSavesQuestionKeepsTheWindowAndTheEdits) {
  FailingSaves run(box, "permission denied");
  const std::filesystem::path& path = run.path;
  Form1& form = run.form;
  forms::qt::testing::MessageBoxScript boxes;
  boxes.Expect("The programs could not be saved: cannot write " + path.string() +
                   ": permission denied.\nThe file was left as it was.\n\nClose anyway and "
                   "lose the changes?",
               forms::qt::testing::MessageBoxScript::kEnter);
  EXPECT_FALSE(form.UserClose());
  boxes.Verify();
  EXPECT_FALSE(form.Closed());
  EXPECT_TRUE(form.bDbModified);
  EXPECT_EQ(form.List1.List(0), "10 PRINT \"HI\"\r\n20 GOTO 10!");
}

// The status line is one line high: whatever it says must fit on that line, or the part
// that wraps is cut off unseen.
TEST_F(LumoViewWindow, StatusLineFitsOnItsOneLine) {
  const std::string whole = MakeDatabase(testing::ThreePrograms());
  // Long numbers everywhere: a program of 5-digit length with a 6-digit unique ID.
  const std::string wide = MakeDatabase({{std::string(20000, 'A') + '\0', 0x00FEDCBAu}});
  const struct {
    const char* what;
    std::string bytes;
    QString typed;  // at the end of the first program
  } cases[] = {
      {"a program shown", whole, {}},
      // The header and the first entry of the record list only.
      {"a file read only in part", whole.substr(0, 78 + 8), {}},
      {"an edit", wide, QStringLiteral("B")},
      // Neither code page under test holds these.
      {"characters the code page cannot hold", whole, QString::fromUtf8("\u0142")},
      {"many of them in a long program", wide, QString(120, QChar(0x0142))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    box.InstallDefaultDatabase(c.bytes);
    forms::qt::QtDesktop desktop;
    Form1 form(desktop.services());
    form.Load();
    FormWindow window(form);
    window.show();
    if (!c.typed.isEmpty()) TypeAtEnd(window, form, c.typed);
    window.Flush();
    auto* label = qobject_cast<QLabel*>(window.WidgetFor(form.lblStatus));
    ASSERT_NE(label, nullptr);
    ASSERT_FALSE(label->text().isEmpty());
    EXPECT_LE(label->heightForWidth(label->width()), label->height())
        << label->text().toStdString();
    form.bDbModified = false;  // nothing to save on closing
  }
}

TEST(LumoViewProgram, WithoutADisplaySaysHowToGoOnInOneLine) {
  Sandbox box;
  const std::string program = LUMOVIEW_PATH;
  const std::string command =
      "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '" + program + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buffer[1024];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  const int status = pclose(pipe);
  ASSERT_TRUE(WIFEXITED(status)) << out;
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(out, "LumoView: no display ($DISPLAY and $WAYLAND_DISPLAY are unset): run 'xvfb-run " +
                     program + "' for the window, or '" + program +
                     " --list DB' to list a database's programs, or '" + program +
                     " --extract DIR DB' to write them to files\n");
}

}  // namespace
}  // namespace brindle::lumoview

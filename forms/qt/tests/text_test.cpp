// Text through the real text widgets, offscreen: what the model puts in comes back byte
// for byte with the user's edit, and the display check's reading of the environment.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <map>
#include <string>

#include "forms/qt/form_window.h"
#include "forms/qt/testing/form_test.h"
#include "forms/qt/view.h"

namespace brindle::forms::qt {
namespace {

// One single-line and one multi-line box, since the two are shown by different Qt widgets,
// QLineEdit and QPlainTextEdit.
struct TextForm : Form {
  explicit TextForm(Services& services) : Form(services) {
    SetClientSize(320, 200);
    txtLine.Move(8, 8, 300, 22);
    txtBody.SetMultiLine(true);
    txtBody.Move(8, 40, 300, 150);
  }
  TextBox txtLine{*this, "txtLine"};
  TextBox txtBody{*this, "txtBody"};
};

// Every character U+0001 to U+00FF in UTF-8: it holds a CR and an LF of their own
// (09 0A 0B, 0C 0D 0E), the no-break space and the C1 controls.
std::string Latin1Range() {
  std::string out;
  // Starts at 1, so the string holds no NUL.
  for (unsigned c = 1; c <= 0xFF; ++c) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      // Two bytes are enough up to U+07FF. For U+00A0: 0xC0 | 2 gives C2 and 0x80 | 0x20 gives A0.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

class TextTest : public testing::FormTest<TextForm> {
 protected:
  // Sends the key straight to the widget, so it arrives without the widget having the focus.
  static void Key(QWidget* target, int key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
  }
};

// Typing one character makes the widget's text travel back to the model. A character that the
// widget had altered on the way in would then differ in the model's text.
TEST_F(TextTest, TextComesBackFromTheWidgetsWithTheEditAtTheEnd) {
  const std::map<std::string, std::string> cases = {
      {"every character 01 to FF", Latin1Range()},
      {"lone CR, CR LF, CR CR LF", "A\rB\r\nC\r\r\nD"},
      {"CR LF at the end", "10 PRINT\r\n"},
      {"no-break spaces and Cyrillic", "\xC2\xA0" "a\xC2\xA0\xD0\x96\xE2\x95\x90"},
  };
  FormWindow window(form);
  window.show();
  auto* body = qobject_cast<QPlainTextEdit*>(window.WidgetFor(form.txtBody));
  auto* line = qobject_cast<QLineEdit*>(window.WidgetFor(form.txtLine));
  for (const auto& [what, text] : cases) {
    SCOPED_TRACE(what);
    form.txtBody.SetText(text);
    form.txtLine.SetText(text);
    // The widgets must hold this case's text before the key is typed, or the edit would be made to
    // the text of the case before.
    window.Flush();
    // The expected text ends in Z, so the cursor has to stand behind the last character.
    body->moveCursor(QTextCursor::End);
    Key(body, Qt::Key_Z, QStringLiteral("Z"));
    EXPECT_EQ(form.txtBody.Text(), text + "Z");
    line->end(false);
    Key(line, Qt::Key_Z, QStringLiteral("Z"));
    EXPECT_EQ(form.txtLine.Text(), text + "Z");
  }
}

TEST_F(TextTest, CrAndLfOfTheirOwnShowAsSignsAndEnterMakesCrLf) {
  FormWindow window(form);
  window.show();
  auto* body = qobject_cast<QPlainTextEdit*>(window.WidgetFor(form.txtBody));
  form.txtBody.SetText("A\rB\r\nC\nD");
  window.Flush();
  // A lone CR shows as U+240D and a lone LF as U+240A, while the CR LF pair is one line break. The
  // literal is split because B and D are hex digits and would be read into the escape before them.
  EXPECT_EQ(body->toPlainText(), QString::fromUtf8("A\xE2\x90\x8D" "B\nC\xE2\x90\x8A" "D"));
  body->moveCursor(QTextCursor::End);
  Key(body, Qt::Key_Return, QStringLiteral("\r"));
  // Enter adds CR LF at the end, and the lone CR and LF come back as they were, not as the signs
  // shown for them.
  EXPECT_EQ(form.txtBody.Text(), "A\rB\r\nC\nD\r\n");
}

// An empty variable counts as unset. Of a platform list only the first entry is judged, so
// "wayland;xcb" fails even with $DISPLAY set, and what follows a colon, as in "xcb:nograb", is
// left out.
TEST(DisplayCheck, ReadsThePlatformAndTheDisplayVariables) {
  struct Case {
    std::map<std::string, std::string> env;
    std::string why;
  };
  const Case cases[] = {
      {{}, "$DISPLAY and $WAYLAND_DISPLAY are unset"},
      {{{"DISPLAY", ""}}, "$DISPLAY and $WAYLAND_DISPLAY are unset"},
      {{{"DISPLAY", ":0"}}, ""},
      {{{"WAYLAND_DISPLAY", "wayland-0"}}, ""},
      {{{"QT_QPA_PLATFORM", "offscreen"}}, ""},
      {{{"QT_QPA_PLATFORM", "xcb"}}, "QT_QPA_PLATFORM is xcb and $DISPLAY is unset"},
      {{{"QT_QPA_PLATFORM", "xcb:nograb"}, {"DISPLAY", ":1"}}, ""},
      {{{"QT_QPA_PLATFORM", "wayland;xcb"}, {"DISPLAY", ":1"}},
       "QT_QPA_PLATFORM is wayland and $WAYLAND_DISPLAY is unset"},
  };
  for (const Case& c : cases) {
    // Stands in for getenv: null when unset, otherwise a pointer into the case's own map, which
    // outlives the call.
    const std::string why = WhyNoDisplay([&c](const char* name) -> const char* {
      auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    });
    EXPECT_EQ(why, c.why) << (c.env.empty() ? "(nothing set)" : c.env.begin()->second);
  }
}

}  // namespace
}  // namespace brindle::forms::qt

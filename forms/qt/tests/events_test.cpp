// Events through the real Qt message boxes, offscreen: what arrives while a handler's box
// is open waits for the handler, a question is answered Yes or No only, Enter answers a
// question with its default, and Enter on a form with a default button stores the field
// being left before the click.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <string>
#include <vector>

#include "forms/qt/form_window.h"
#include "forms/qt/testing/message_box_script.h"
#include "forms/qt/view.h"

namespace brindle::forms::qt {
namespace {

struct SmallForm : Form {
  explicit SmallForm(Services& services) : Form(services) {
    SetCaption("Small");
    SetClientSize(240, 90);
    txtName.Move(8, 8, 150, 22);
    btnGo.SetCaption("Go");
    btnGo.Move(8, 40, 70, 26);
    btnOk.SetCaption("OK");
    btnOk.Move(90, 40, 70, 26);
  }
  TextBox txtName{*this, "txtName"};
  CommandButton btnGo{*this, "btnGo"};
  CommandButton btnOk{*this, "btnOk"};
  Timer tmrPoll{*this, "tmrPoll"};
};

class EventsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "forms_qt_events_test";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance() == nullptr) new QApplication(argc, argv);
  }

  static void Key(QWidget* target, int key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
  }

  // Lets the event loop run until the form's timer has fired a few times.
  static void SpinUntilTicked(FormWindow& window, const Timer& timer) {
    int fired = 0;
    const auto counting = QObject::connect(window.TimerFor(timer), &QTimer::timeout, [&] { ++fired; });
    QElapsedTimer waited;
    waited.start();
    while (fired < 3 && waited.elapsed() < 5000) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    QObject::disconnect(counting);
    EXPECT_GE(fired, 3);
  }

  QtDesktop desktop;
  SmallForm form{desktop.services()};
  testing::MessageBoxScript boxes;
  std::vector<std::string> events;
};

TEST_F(EventsTest, CommandAndTickSentWhileAHandlersBoxIsOpenArriveAfterIt) {
  FormWindow window(form);
  window.show();
  form.OnLinkExecute = [&](const std::string& command) { events.push_back(command); };
  form.tmrPoll.OnTimer = [&] { events.push_back("tick"); };
  form.btnGo.OnClick = [&] {
    events.push_back("click");
    events.push_back(form.AskYesNo("Remove it?") ? "yes" : "no");
  };
  boxes.Expect("Remove it?", QMessageBox::Yes, [&](QMessageBox&) {
    form.LinkExecute("sync finished", [&] { events.push_back("replied"); });
    form.tmrPoll.SetInterval(1);
    window.Flush();
    SpinUntilTicked(window, form.tmrPoll);
    form.tmrPoll.SetEnabled(false);
    events.push_back("answering");
  });
  qobject_cast<QPushButton*>(window.WidgetFor(form.btnGo))->click();
  boxes.Verify();
  // The tick that waited was dropped: the timer was stopped before its turn.
  EXPECT_EQ(events, (std::vector<std::string>{"click", "answering", "yes", "sync finished",
                                              "replied"}));

  form.tmrPoll.SetEnabled(true);
  form.btnGo.OnClick = [&] { form.MsgBox("Done."); };
  events.clear();
  boxes.Expect("Done.", QMessageBox::Ok, [&](QMessageBox&) {
    SpinUntilTicked(window, form.tmrPoll);
    events.push_back("answering");
  });
  qobject_cast<QPushButton*>(window.WidgetFor(form.btnGo))->click();
  boxes.Verify();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events, (std::vector<std::string>{"answering", "tick"})) << "one tick for many";
  form.tmrPoll.SetEnabled(false);
}

TEST_F(EventsTest, QuestionStaysOpenOnEscapeAndTheCloseBox) {
  for (const auto& [press, answer] : {std::pair{QMessageBox::Yes, true}, {QMessageBox::No, false}}) {
    boxes.Expect("Do you wish to save it first?", press, [&](QMessageBox& box) {
      QWidget* focused = box.focusWidget() != nullptr ? box.focusWidget() : &box;
      Key(focused, Qt::Key_Escape);
      EXPECT_FALSE(box.close());
      QCoreApplication::processEvents();
      EXPECT_TRUE(box.isVisible());
      EXPECT_EQ(box.clickedButton(), nullptr);
    });
    EXPECT_EQ(form.AskYesNo("Do you wish to save it first?"), answer);
  }
  // An OK box still closes on Escape: it has nothing to lose.
  boxes.Expect("Saved.", QMessageBox::Ok, [&](QMessageBox& box) {
    Key(&box, Qt::Key_Escape);
    EXPECT_FALSE(box.isVisible());
  });
  form.MsgBox("Saved.");
}

// Enter answers with the default button: Yes, unless the question says No, as one
// whose Yes throws data away does.
TEST_F(EventsTest, EnterAnswersAQuestionWithItsDefault) {
  const struct {
    Answer defaultAnswer;
    bool yes;
  } cases[] = {{Answer::kYes, true}, {Answer::kNo, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.yes ? "default Yes" : "default No");
    boxes.Expect("Lose the changes?", testing::MessageBoxScript::kEnter, [&](QMessageBox& box) {
      EXPECT_EQ(box.defaultButton(), box.button(c.yes ? QMessageBox::Yes : QMessageBox::No));
    });
    EXPECT_EQ(form.AskYesNo("Lose the changes?", c.defaultAnswer), c.yes);
    boxes.Verify();
  }
}

TEST_F(EventsTest, EnterStoresTheFieldBeingLeftBeforeTheDefaultButtonsClick) {
  form.btnOk.SetDefault(true);
  std::string stored;
  form.txtName.OnLostFocus = [&] {
    stored = form.txtName.Text();
    events.push_back("stored " + stored);
  };
  form.btnOk.OnClick = [&] { events.push_back("ok with " + stored); };
  FormWindow window(form);
  window.show();
  QApplication::setActiveWindow(&window);
  form.txtName.SetFocus();
  window.Flush();
  auto* edit = qobject_cast<QLineEdit*>(window.WidgetFor(form.txtName));
  Key(edit, Qt::Key_D, QStringLiteral("D"));
  Key(edit, Qt::Key_Return);
  EXPECT_EQ(events, (std::vector<std::string>{"stored D", "ok with D"}));
  EXPECT_EQ(form.ActiveControl(), &form.btnOk) << "as a click moves the focus";
}

}  // namespace
}  // namespace brindle::forms::qt

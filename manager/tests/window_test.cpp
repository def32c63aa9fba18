// tamsel's window through the real Qt widgets and message boxes, offscreen.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/qt/form_window.h"
#include "forms/qt/testing/message_box_script.h"
#include "forms/qt/view.h"
#include "manager/tests/manager_fixture.h"
#include "manager/texts.h"

namespace brindle::manager::testing {
namespace {

using forms::qt::FormWindow;
using forms::qt::testing::MessageBoxScript;

class TamselWindow : public ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    static int argc = 1;
    static char name[] = "tamsel_window_test";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance() == nullptr) new QApplication(argc, argv);
    PutBrindle("Application0", "LumoView");
    form = std::make_unique<TestForm1>(qt.services());
    form->Load();
    window = std::make_unique<FormWindow>(*form);
    window->show();
  }
  void TearDown() override {
    window.reset();
    form.reset();
    ManagerTest::TearDown();
  }

  QLineEdit* Edit(const forms::Control& control) {
    return qobject_cast<QLineEdit*>(window->WidgetFor(control));
  }
  static void Key(QWidget* target, int key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
  }

  forms::qt::QtDesktop qt;
  std::unique_ptr<TestForm1> form;
  std::unique_ptr<FormWindow> window;
};

// A notification that comes while the unsaved-edits question of Done is open waits until
// the whole handler, with the message that follows the answer, has run.
TEST_F(TamselWindow, NotificationWaitsForTheUnsavedEditsQuestion) {
  std::vector<std::string> delivered;
  form->OnLinkExecute = [&](const std::string& command) { delivered.push_back(command); };
  Edit(form->txtData[0])->end(false);
  Key(Edit(form->txtData[0]), Qt::Key_X, QStringLiteral("X"));
  ASSERT_TRUE(form->bDataChanged);

  MessageBoxScript boxes;
  boxes.Expect(std::string(texts::kAskSaveFirst), QMessageBox::Yes, [&](QMessageBox&) {
    form->LinkExecute("sync finished");
    EXPECT_TRUE(delivered.empty());
  });
  boxes.Expect(std::string(texts::kCheckYourWork), QMessageBox::Ok,
               [&](QMessageBox&) { EXPECT_TRUE(delivered.empty()) << "Done still runs"; });
  qobject_cast<QPushButton*>(window->WidgetFor(form->btnDone))->click();
  boxes.Verify();
  EXPECT_EQ(delivered, std::vector<std::string>{"sync finished"});
  EXPECT_FALSE(form->Closed());
  EXPECT_TRUE(form->bDataChanged);
}

// Enter in the Global Backup Directory field with an edited entry: no button is pressed,
// so the entry is not saved and the list build does not put the stored directory back
// over the typed one; leaving the field stores it.
TEST_F(TamselWindow, EnterInTheBackupDirectoryPressesNoButton) {
  const RegValue name = Get("Application0", "Name");
  Key(Edit(form->txtData[0]), Qt::Key_X, QStringLiteral("X"));
  form->txtGBDir.SetFocus();
  window->Flush();
  QLineEdit* directory = Edit(form->txtGBDir);
  directory->selectAll();
  Key(directory, Qt::Key_D, QStringLiteral("D"));
  Key(directory, Qt::Key_Return);
  EXPECT_EQ(Get("Application0", "Name"), name) << "the entry was saved";
  EXPECT_TRUE(form->bDataChanged);
  EXPECT_EQ(form->txtGBDir.Text(), "D");
  EXPECT_EQ(directory->text(), "D");
  EXPECT_TRUE(form->txtGBDir.UserLeave());
  EXPECT_EQ(Get("ApplicationBC", "GlobalDumpDirectory"), RegValue(std::string("D")));
}

}  // namespace
}  // namespace brindle::manager::testing

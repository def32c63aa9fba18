// What assistive technology reads from the Qt view, offscreen: each field by its label's
// caption, buttons by theirs, and message boxes as alerts that carry their text.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <string>

#include "forms/qt/form_window.h"
#include "forms/qt/testing/application.h"
#include "forms/qt/testing/message_box_script.h"
#include "forms/qt/view.h"

namespace brindle::forms::qt {
namespace {

// A form whose controls get their names from different places: txtDir from the label ahead of it,
// txtOther and cboMode from the frame around them, the button and the check box from their own
// captions.
struct NamedForm : Form {
  explicit NamedForm(Services& services) : Form(services) {
    SetCaption("Named");
    SetClientSize(320, 220);
    fraWhere.SetCaption("Where");
    fraWhere.Move(8, 8, 300, 120);
    // Inside the frame, positions count from its corner: lblDir at (6, 24) lies at (14, 32) on the
    // form, because the frame is at (8, 8).
    for (Control* c : std::initializer_list<Control*>{&lblDir, &txtDir, &txtOther, &cboMode}) {
      c->SetContainer(&fraWhere);
    }
    lblDir.SetCaption("Directory:");
    lblDir.SetAlignment(Alignment::kRight);
    lblDir.Move(6, 24, 80, 18);
    txtDir.Move(92, 20, 190, 24);
    txtOther.Move(92, 50, 190, 24);
    cboMode.SetStyle(ComboStyle::kDropDownList);
    cboMode.Move(92, 80, 190, 24);
    // The ampersand marks the access key and is no part of the name: the test expects "Programs:".
    lblList.SetCaption("&Programs:");
    lblList.Move(8, 134, 120, 17);
    lstPrograms.Move(8, 152, 120, 60);
    btnOpen.SetCaption("&Open");
    btnOpen.Move(140, 150, 80, 26);
    chkKeep.SetCaption("&Keep backups");
    chkKeep.Move(140, 184, 120, 20);
  }
  Frame fraWhere{*this, "fraWhere"};
  Label lblDir{*this, "lblDir"};
  TextBox txtDir{*this, "txtDir"};
  TextBox txtOther{*this, "txtOther"};
  ComboBox cboMode{*this, "cboMode"};
  Label lblList{*this, "lblList"};
  ListBox lstPrograms{*this, "lstPrograms"};
  CommandButton btnOpen{*this, "btnOpen"};
  CheckBox chkKeep{*this, "chkKeep"};
};

class AccessibilityTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { forms::qt::testing::Application(); }

  static QString Read(QObject* object, QAccessible::Text what = QAccessible::Name) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(object);
    return a == nullptr ? QStringLiteral("<none>") : a->text(what);
  }

  // Declared ahead of the form that is built from its services, and so destroyed after it.
  QtDesktop desktop;
  NamedForm form{desktop.services()};
};

TEST_F(AccessibilityTest, WidgetsCarryTheirLabelsAndCaptions) {
  FormWindow window(form);
  const struct {
    const Control& control;
    const char* name;
  } cases[] = {
      {form.txtDir, "Directory:"},
      {form.txtOther, "Where"},  // no label of its own: its frame's
      {form.cboMode, "Where"},
      {form.lstPrograms, "Programs:"},
      {form.btnOpen, "Open"},
      {form.chkKeep, "Keep backups"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Read(window.WidgetFor(c.control)).toStdString(), c.name) << c.control.Name();
  }
  auto* label = qobject_cast<QLabel*>(window.WidgetFor(form.lblDir));
  ASSERT_NE(label, nullptr);
  // The buddy is Qt's own link from a label to its field, which also lets the label's access key
  // move the focus there.
  EXPECT_EQ(label->buddy(), window.WidgetFor(form.txtDir));

  // A box's own name, given later, reaches its widget.
  form.txtOther.SetAccessibleName("Other directory");
  // Changes to the model reach the widgets at Flush; a read before it could still give the frame's
  // caption.
  window.Flush();
  EXPECT_EQ(Read(window.WidgetFor(form.txtOther)), QStringLiteral("Other directory"));

  // A label whose caption changes renames its field.
  form.lblDir.SetCaption("Execute on Sync Start");
  window.Flush();
  EXPECT_EQ(Read(window.WidgetFor(form.txtDir)), QStringLiteral("Execute on Sync Start"));
}

// Reads the rows through the accessible list, as a screen reader does, so names, count and
// selection are checked as they come out of the real list widget.
TEST_F(AccessibilityTest, ListRowsReadAsTheirLines) {
  form.lstPrograms.AddItem("10 REM FIRST\r\n20 END");
  form.lstPrograms.AddItem("10 REM SECOND");
  form.lstPrograms.SetListIndex(1);
  FormWindow window(form);
  window.show();
  QCoreApplication::processEvents();
  QAccessibleInterface* list =
      QAccessible::queryAccessibleInterface(window.WidgetFor(form.lstPrograms));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->role(), QAccessible::List);
  ASSERT_EQ(list->childCount(), 2);
  // CR and LF each read as one space, so the CR LF pair leaves two between FIRST and 20.
  EXPECT_EQ(list->child(0)->text(QAccessible::Name), QStringLiteral("10 REM FIRST  20 END"));
  EXPECT_EQ(list->child(1)->text(QAccessible::Name), QStringLiteral("10 REM SECOND"));
  EXPECT_TRUE(list->child(1)->state().selected);

  // A line's new text is what the row reads next.
  form.lstPrograms.SetList(1, "10 REM RENAMED");
  window.Flush();
  // The list's interface is the one fetched before the change, but the row is asked for again, so
  // this shows that no old text is kept.
  EXPECT_EQ(list->child(1)->text(QAccessible::Name), QStringLiteral("10 REM RENAMED"));
}

// A box exists only while the call that opened it is running. Its role and description are
// therefore read inside the script's whileOpen step and compared after the call has returned.
TEST_F(AccessibilityTest, MessageBoxesAreAlertsThatCarryTheirText) {
  const struct {
    const char* text;
    bool question;
  } cases[] = {{"Warning: each conduit entry needs a CREATOR.", false},
               {"The conduit data has been changed. Do you wish to save it first?", true}};
  for (const auto& c : cases) {
    testing::MessageBoxScript boxes;
    // Reset for each case, so a box that was never read fails the comparison below and cannot pass
    // on the values of the case before.
    QAccessible::Role role = QAccessible::NoRole;
    QString description;
    boxes.Expect(c.text, c.question ? QMessageBox::No : QMessageBox::Ok, [&](QMessageBox& box) {
      QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&box);
      // A failed ASSERT leaves only this lambda. The script still presses the button, and the test
      // goes on.
      ASSERT_NE(a, nullptr);
      role = a->role();
      description = a->text(QAccessible::Description);
    });
    if (c.question) {
      // Blocks until the script presses No, which comes back as false.
      EXPECT_FALSE(form.AskYesNo(c.text));
    } else {
      form.MsgBox(c.text);
    }
    boxes.Verify();
    EXPECT_EQ(role, QAccessible::AlertMessage) << c.text;
    EXPECT_EQ(description.toStdString(), c.text);
  }
}

}  // namespace
}  // namespace brindle::forms::qt

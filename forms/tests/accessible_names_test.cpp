// Which label names which field, from the layout or an explicit buddy.
#include <gtest/gtest.h>

#include <string>

#include "forms/accessible_names.h"
#include "forms/form.h"
#include "forms/testing/scripted.h"

namespace brindle::forms {
namespace {

struct LabelledForm : Form {
  explicit LabelledForm(Services& services) : Form(services) {
    fraPeople.SetCaption("People");
    fraPeople.Move(0, 0, 300, 200);
    for (Control* c : std::initializer_list<Control*>{&lblName, &txtName, &lblA, &txtA, &lblB,
                                                      &txtB, &lblItems, &lstItems, &cboKind,
                                                      &lblCode, &txtCode}) {
      c->SetContainer(&fraPeople);
    }
    lblName.SetCaption("&Name:");
    lblName.Move(10, 10, 60, 17);
    txtName.Move(76, 8, 100, 21);
    // Two fields on one row, each with its label in front.
    lblA.SetCaption("Alpha");
    lblA.Move(10, 40, 60, 17);
    txtA.Move(76, 38, 60, 21);
    lblB.SetCaption("Beta");
    lblB.Move(140, 40, 40, 17);
    txtB.Move(186, 38, 60, 21);
    lblItems.SetCaption("Items");
    lblItems.Move(10, 70, 100, 17);
    lstItems.Move(10, 90, 100, 80);
    cboKind.Move(150, 90, 100, 0);
    // A label of natural width: how far its caption reaches is the view's business.
    lblCode.SetCaption("Code");
    lblCode.Move(10, 176, 0, 0);
    txtCode.Move(100, 174, 60, 21);
    // On the form, right beside where txtA would be if frames did not count.
    lblOutside.SetCaption("Outside");
    lblOutside.Move(70, 38, 4, 17);
    // Too far above its field to be its label.
    lblFar.SetCaption("Far");
    lblFar.Move(400, 10, 40, 17);
    txtFar.Move(400, 100, 80, 21);
    // The layout says Decoy; the buddy says Note.
    lblDecoy.SetCaption("Decoy");
    lblDecoy.Move(400, 300, 50, 17);
    txtNote.Move(456, 298, 80, 21);
    lblNote.SetCaption("Note");
    lblNote.Move(400, 400, 50, 17);
    lblNote.SetBuddy(&txtNote);
    // A box of its own part of the frame, named directly; a label still outranks the
    // name a box gives itself.
    txtEditor.SetContainer(&fraPeople);
    txtEditor.Move(200, 120, 80, 40);
    txtEditor.SetAccessibleName("Program text");
    txtName.SetAccessibleName("Unused");
    btnOk.SetCaption("&OK");
    chkSave.SetCaption("Save && quit");
    optFast.SetCaption("&Fast");
  }
  Frame fraPeople{*this, "fraPeople"};
  Label lblName{*this, "lblName"};
  TextBox txtName{*this, "txtName"};
  Label lblA{*this, "lblA"};
  TextBox txtA{*this, "txtA"};
  Label lblB{*this, "lblB"};
  TextBox txtB{*this, "txtB"};
  Label lblItems{*this, "lblItems"};
  ListBox lstItems{*this, "lstItems"};
  ComboBox cboKind{*this, "cboKind"};
  Label lblCode{*this, "lblCode"};
  TextBox txtCode{*this, "txtCode"};
  Label lblOutside{*this, "lblOutside"};
  Label lblFar{*this, "lblFar"};
  TextBox txtFar{*this, "txtFar"};
  Label lblDecoy{*this, "lblDecoy"};
  TextBox txtNote{*this, "txtNote"};
  Label lblNote{*this, "lblNote"};
  TextBox txtEditor{*this, "txtEditor"};
  CommandButton btnOk{*this, "btnOk"};
  CheckBox chkSave{*this, "chkSave"};
  OptionButton optFast{*this, "optFast"};
  Timer tmrPoll{*this, "tmrPoll"};
};

TEST(AccessibleNames, FromLabelsBesideOrAboveButtonsAndFrames) {
  testing::TestDesktop desktop;
  LabelledForm form(desktop.services);
  const struct {
    const Control& control;
    std::string name;
  } cases[] = {
      {form.txtName, "Name:"},     // label to the left, access key dropped; its own name unused
      {form.txtA, "Alpha"},        // a label of the frame, not the nearer one on the form
      {form.txtB, "Beta"},         // the nearer of two labels on its row
      {form.lstItems, "Items"},    // label above
      {form.cboKind, "People"},    // no label: the frame's caption
      {form.txtCode, "Code"},      // a label of open width, far off
      {form.txtFar, ""},           // no label near, no frame
      {form.txtNote, "Note"},      // the buddy outranks the layout
      {form.txtEditor, "Program text"},  // no label: its own name before the frame's
      {form.btnOk, "OK"},
      {form.chkSave, "Save & quit"},
      {form.optFast, "Fast"},
      {form.fraPeople, "People"},
      {form.lblB, "Beta"},
      {form.tmrPoll, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(AccessibleName(c.control), c.name) << c.control.Name();

  form.lblA.SetCaption("Gamma");
  EXPECT_EQ(AccessibleName(form.txtA), "Gamma");
}

TEST(AccessibleNames, LabelledFieldIsTheInverse) {
  testing::TestDesktop desktop;
  LabelledForm form(desktop.services);
  EXPECT_EQ(LabelledField(form.lblA), &form.txtA);
  EXPECT_EQ(LabelledField(form.lblB), &form.txtB);
  EXPECT_EQ(LabelledField(form.lblItems), &form.lstItems);
  EXPECT_EQ(LabelledField(form.lblNote), &form.txtNote);
  EXPECT_EQ(LabelledField(form.lblDecoy), nullptr);
  EXPECT_EQ(LabelledField(form.lblOutside), nullptr);
  EXPECT_EQ(LabelledField(form.lblFar), nullptr);
}

}  // namespace
}  // namespace brindle::forms

// The name a screen reader announces for each control of tamsel's window.
#include <string>

#include "forms/accessible_names.h"
#include "manager/constants.h"
#include "manager/tests/manager_fixture.h"

namespace brindle::manager::testing {
namespace {

// Compares the accessible name worked out for each control with a literal text. One table covers
// text fields, combo boxes, options, the check box and buttons. The execute option is then set and
// the two notification fields are asked again, because their names come from label captions that
// change with the mode.
class AccessibleNamesTest : public ManagerTest {};

TEST_F(AccessibleNamesTest, EveryFieldIsNamedAfterItsLabel) {
  TestForm1& form = Build();
  const struct {
    // A reference, so the loop asks the form's own control for its name at that moment.
    const forms::Control& control;
    std::string name;
  } cases[] = {
      {form.ListMain, "Conduit:"},
      {form.txtData[kFieldName], "Conduit Name"},
      {form.txtData[kFieldModule], "Module Name"},
      {form.txtData[kFieldPriority], "Priority"},  // on the Module Name line
      {form.txtData[kFieldConduit], "Full Conduit DLL Path"},
      {form.txtData[kFieldFile0], "Data File Name"},
      {form.txtData[kFieldDirectory], "Data Directory"},
      {form.txtData[kFieldBackups], "Number of Backups"},
      {form.txtData[kFieldCreator], "Creator Key"},
      {form.txtData[kFieldRemote0], "Pilot DB Name"},
      {form.comboData[kFieldSyncDirection], "Sync Dir (default)"},
      {form.comboData[kFieldNextSyncDirection], "(next)"},
      {form.txtData[kFieldNotify1], "Notify App Service"},
      {form.txtData[kFieldNotify2], "Notify App Topic"},
      {form.comboGBType, "Global Backup"},  // no label: its frame's caption
      {form.txtGBDir, "Directory:"},
      {form.optNotify[kOptDde], "DDE Notify"},
      {form.optNotify[kOptExecute], "Execute"},
      {form.chkData[kFieldDisabled], "Disabled"},
      {form.btnMove[kMoveUp], "Move Up ^"},
      {form.btnMove[kMoveDown], "Move Down v"},
      {form.btnDone, "Done"},
      {form.btnUpdate, "Update"},
  };
  for (const auto& c : cases) {
    // The index is printed too because all text fields share the name txtData.
    EXPECT_EQ(forms::AccessibleName(c.control), c.name) << c.control.Name() << c.control.Index();
  }

  // The notification fields follow their labels when the mode changes.
  form.optNotify[kOptExecute].SetValue(true);
  // In the table the same field answered "Notify App Service", so a name remembered from before
  // the switch would fail here.
  EXPECT_EQ(forms::AccessibleName(form.txtData[kFieldNotify1]), "Execute on Sync Start");
  EXPECT_EQ(forms::AccessibleName(form.txtData[kFieldNotify2]), "Execute on Sync End");
}

}  // namespace
}  // namespace brindle::manager::testing

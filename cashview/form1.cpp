/*
 * Builds the CashView window and runs its start-up, its sync messages and its opening prompt. The
 * constructor places the controls and connects their events last; after that, work arrives only
 * through the handlers set in Wire. Form_Load puts the window in its idle state, fills the user
 * selector and opens a start file if one was given. Until the list is enabled, the timer steps
 * through a short prompt to choose a user. Sync messages lock and unlock the form and then have
 * the current database read again.
 */
#include "cashview/form1.h"

#include <utility>

#include "cashview/numbers.h"
#include "cashview/texts.h"
#include "common/conversions.h"
#include "common/layout.h"

namespace brindle::cashview {

// Members are built in the order the class declares them, whatever the order of this list, and
// that order is also the z and tab order. To move a control in it, change the class and keep this
// list in step. The decimal separator is fetched once here, so a locale set later does not reach
// sDecimal through this code.
Form1::Form1(forms::Services& services, std::string picture)
    : Form(services),
      Frame4(*this, "Frame4"),
      Label1(*this, "Label1"),
      Label9(*this, "Label9"),
      Label10(*this, "Label10"),
      Label11(*this, "Label11"),
      ListMain(*this, "ListMain"),
      ComboCat(*this, "ComboCat"),
      Frame3(*this, "Frame3"),
      Image1(*this, "Image1"),
      Label14(*this, "Label14"),
      Label13(*this, "Label13"),
      Frame1(*this, "Frame1"),
      Label2(*this, "Label2"),
      TextDate(*this, "TextDate"),
      Label3(*this, "Label3"),
      TextTime(*this, "TextTime"),
      Label4(*this, "Label4"),
      TextDesc(*this, "TextDesc"),
      Label5(*this, "Label5"),
      Text3(*this, "Text3"),
      Label6(*this, "Label6"),
      Text2(*this, "Text2"),
      Label7(*this, "Label7"),
      Combo3(*this, "Combo3"),
      Label8(*this, "Label8"),
      TextRepeat(*this, "TextRepeat"),
      Label12(*this, "Label12"),
      Text4(*this, "Text4"),
      Check4(*this, "Check4"),
      Check1(*this, "Check1"),
      Frame2(*this, "Frame2"),
      ComboUsers(*this, "ComboUsers"),
      btnOpen(*this, "btnOpen"),
      btnQIF(*this, "btnQIF"),
      btnCsv(*this, "btnCsv"),
      Timer1(*this, "Timer1"),
      CommonDialog1(services.fileDialog),
      sDecimal(LocaleDecimalSeparator()) {
  SetCaption(std::string(kCaption));
  SetFixedBorder(true);
  // The window's outer size is taken as its inner size, as the controls along the
  // bottom and the right edge need all of it.
  SetClientSize(634, 354);
  Layout();
  LayoutDetail();
  Image1.SetPicture(std::move(picture));
  // Connected last, so that no property set during layout can run a handler on a half-prepared
  // form.
  Wire();
}

void Form1::Layout() {
  Frame4.Move(0, 0, 361, 353);
  // The casts give the braced list one element type; pointers to labels and to a list box would
  // not deduce to a common one.
  for (forms::Control* c :
       {static_cast<forms::Control*>(&Label1), static_cast<forms::Control*>(&Label9),
        static_cast<forms::Control*>(&Label10), static_cast<forms::Control*>(&Label11),
        static_cast<forms::Control*>(&ListMain)}) {
    c->SetContainer(&Frame4);
  }
  Label1.SetCaption(std::string(kDateHeading));
  Label1.Move(8, 8, 0, 0);
  Label9.SetCaption(std::string(kDescriptionHeading));
  Label9.Move(48, 8, 0, 0);
  Label10.SetCaption(std::string(kAmountHeading));
  Label10.SetAlignment(forms::Alignment::kRight);
  Label10.Move(184, 8, 65, 0);
  Label11.SetCaption(std::string(kBalanceHeading));
  Label11.SetAlignment(forms::Alignment::kRight);
  Label11.Move(272, 8, 65, 0);
  ListMain.SetMultiSelect(forms::MultiSelect::kExtended);
  ListMain.SetFixedFont(true);
  ListMain.SetFontSize(9);
  ListMain.Move(0, 24, 361, 319);

  ComboCat.SetStyle(forms::ComboStyle::kDropDownList);
  ComboCat.Move(368, 0, 265, 0);

  // The same rectangle as Frame1 in LayoutDetail: the idle panel and the detail panel share one
  // place, and Form_Load hides Frame1 so that the idle panel is what starts out there. Positions
  // of contained controls count from their frame, so Label14 at 40 lies at 408 in the window.
  Frame3.Move(368, 24, 265, 257);
  Image1.SetContainer(&Frame3);
  Image1.Move(80, 80, 117, 113);
  Label14.SetContainer(&Frame3);
  Label14.SetCaption(std::string(kIdleTitle));
  Label14.SetFontSize(13.5);
  Label14.Move(40, 216, 209, 25);
  Label13.SetContainer(&Frame3);
  Label13.SetCaption(std::string(kIdleName));
  Label13.SetFontSize(24);
  Label13.Move(56, 32, 169, 41);

  Frame2.SetCaption(std::string(kUserCaption));
  Frame2.Move(368, 280, 265, 41);
  ComboUsers.SetContainer(&Frame2);
  ComboUsers.SetStyle(forms::ComboStyle::kDropDownList);
  ComboUsers.Move(8, 16, 169, 0);
  btnOpen.SetContainer(&Frame2);
  btnOpen.SetCaption(std::string(kBrowseCaption));
  btnOpen.SetDefault(true);
  btnOpen.Move(184, 16, 73, 17);
  btnQIF.SetCaption(std::string(kQifCaption));
  btnQIF.Move(368, 328, 81, 25);
  btnQIF.SetVisible(false);
  btnCsv.SetCaption(std::string(kCsvCaption));
  btnCsv.Move(456, 328, 81, 25);
  btnCsv.SetVisible(false);
  Timer1.SetInterval(kTimerInterval);
}

void Form1::LayoutDetail() {
  Frame1.SetCaption(std::string(kDetailCaption));
  Frame1.Move(368, 24, 265, 257);
  struct Place {
    forms::Label& label;
    forms::Control& control;
    forms::Rect labelAt;
    forms::Rect at;
  };
  // Row i takes its caption from kDetailLabels[i], so the rows and that table must keep the same
  // order and length. A rectangle is left, top, width, height within Frame1: TextDate starts at 72
  // and is 81 wide, ending at 153, just short of Label3 at 160.
  const Place places[] = {
      {Label2, TextDate, {8, 16, 57, 17}, {72, 16, 81, 19}},
      {Label3, TextTime, {160, 16, 29, 17}, {192, 16, 65, 19}},
      {Label4, TextDesc, {8, 40, 57, 17}, {72, 40, 185, 19}},
      {Label5, Text3, {8, 64, 57, 17}, {72, 64, 81, 19}},
      {Label6, Text2, {160, 64, 29, 17}, {192, 64, 65, 19}},
      {Label7, Combo3, {8, 88, 57, 17}, {72, 88, 185, 0}},
      {Label8, TextRepeat, {8, 112, 57, 17}, {72, 112, 185, 19}},
      {Label12, Text4, {8, 136, 57, 17}, {72, 136, 185, 113}},
  };
  for (std::size_t i = 0; i < std::size(places); ++i) {
    const Place& p = places[i];
    p.label.SetContainer(&Frame1);
    p.label.SetCaption(std::string(kDetailLabels[i]));
    p.label.SetGeometry(p.labelAt);
    p.control.SetContainer(&Frame1);
    p.control.SetGeometry(p.at);
  }
  TextDesc.SetMultiLine(true);
  // Notes often run over several lines; the box is tall enough to show them as lines.
  Text4.SetMultiLine(true);
  Combo3.SetStyle(forms::ComboStyle::kDropDownCombo);
  Check4.SetContainer(&Frame1);
  Check4.SetCaption(std::string(kReceiptCaption));
  // Both check boxes sit below the notes label, in the column left of Text4: 8 plus 64 ends at 72,
  // exactly where Text4 begins.
  Check4.Move(8, 216, 64, 17);
  Check1.SetContainer(&Frame1);
  Check1.SetCaption(std::string(kClearedCaption));
  Check1.Move(8, 232, 64, 17);
}

// Each handler captures the form's address, so the form must stay where it was built for as long
// as its events can fire.
void Form1::Wire() {
  OnLoad = [this] { Form_Load(); };
  OnLinkExecute = [this](const std::string& command) { Form_LinkExecute(command); };
  ComboUsers.OnClick = [this] { ComboUsers_Click(); };
  btnOpen.OnClick = [this] { btnOpen_Click(); };
  Timer1.OnTimer = [this] { Timer1_Timer(); };
  ComboCat.OnClick = [this] { ComboCat_Click(); };
  ListMain.OnClick = [this] { ListMain_Click(); };
  btnQIF.OnClick = [this] { btnQIF_Click(); };
  btnCsv.OnClick = [this] { btnCsv_Click(); };
}

// The brindle:: prefix is needed in these forwarders: a plain AddCR would find the member itself
// and call it without end.
void Form1::AddCR(std::string& s) { brindle::AddCR(s); }
std::int16_t Form1::SwapWord(const std::int16_t& w) { return brindle::SwapWord(w); }
std::int32_t Form1::SwapLong(const std::int32_t& d) { return brindle::SwapLong(d); }
std::int32_t Form1::SwapUInt(const std::int32_t& d) { return brindle::SwapUInt(d); }
std::int32_t Form1::QueryValueEx(HKEY lhKey, const std::string& szValueName, RegValue& vValue) {
  return brindle::QueryValueEx(lhKey, szValueName, vValue);
}

// The idle state is set before a start file is opened, since these lines would otherwise disable
// and hide what the database had just brought up. The disabled list also tells Timer1_Timer that
// it may still prompt.
void Form1::Form_Load() {
  ListMain.SetEnabled(false);
  Frame1.SetEnabled(false);
  Frame1.SetVisible(false);
  ComboCat.SetVisible(false);
  ComboCat.SetEnabled(false);
  nCurCat = 0;
  FillUserSelectionBox();
  if (!sStartFile.empty()) OpenDatabase(std::exchange(sStartFile, {}));
}

// Commands other than the two sync messages are ignored.
void Form1::Form_LinkExecute(const std::string& command) {
  if (command == layout::kSyncStart) {
    // A second start while a sync runs must not save the caption that already carries
    // the suffix.
    if (!bSyncing) {
      sSavedCaption = Caption();
      SetCaption(sSavedCaption + std::string(layout::kSyncingSuffix));
    }
    bSyncing = true;
    SetEnabled(false);
  } else if (command == layout::kSyncFinished) {
    // A finish without a start still enables the form but leaves the caption alone, because
    // sSavedCaption would then be empty or left from an earlier sync.
    SetEnabled(true);
    if (bSyncing) SetCaption(sSavedCaption);
    bSyncing = false;
    // The sync may have replaced the file; before any choice there is nothing to read.
    // It is read after the reply, as a failure shows a message: the sender waits for no
    // one.
    if (!sDbFile.empty()) AfterEvent([this] { LoadDatabase(); });
  }
}

void Form1::Timer1_Timer() {
  // Only the first three ticks do anything.
  if (nTimerTicks >= 3) return;
  ++nTimerTicks;
  // Stopped before the check of the list below, so the timer also ends when a database is already
  // shown.
  if (nTimerTicks == 3) Timer1.SetEnabled(false);
  if (ListMain.Enabled()) return;
  switch (nTimerTicks) {
    case 1:
      // A single entry is chosen for the user. With none or several, the frame is coloured at the
      // first tick, returns to its normal colour at the second and gets the prompt as its caption
      // at the third.
      if (ComboUsers.ListCount() == 1) {
        ComboUsers.SetListIndex(0);
      } else {
        Frame2.SetBackColor(kPromptColor);
      }
      break;
    case 2:
      Frame2.SetBackColor(kButtonFace);
      break;
    case 3:
      Frame2.SetCaption(std::string(kSelectUserPrompt));
      break;
    default:
      break;
  }
}

}  // namespace brindle::cashview

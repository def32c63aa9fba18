// The window: its controls, where they sit (pixels at 96 dpi) and which handler each
// event runs.
#include <string>

#include "manager/constants.h"
#include "manager/form1.h"
#include "manager/texts.h"

namespace brindle::manager {
namespace {

using forms::Alignment;
using forms::ComboStyle;

std::string S(std::string_view text) { return std::string(text); }

// Window size and the two columns.
constexpr int kClientWidth = 640;
constexpr int kClientHeight = 552;
constexpr int kLeft = 8;
constexpr int kLeftWidth = 224;
constexpr int kDivider = 240;
constexpr int kRight = 248;
constexpr int kRightWidth = 384;

// Rows inside an editor frame: a right-aligned label, then its field.
constexpr int kRowTop = 22;
constexpr int kRowPitch = 28;
constexpr int kLabelLeft = 6;
constexpr int kLabelWidth = 134;
constexpr int kFieldLeft = 146;
constexpr int kFieldWidth = 228;
constexpr int kFieldHeight = 24;
constexpr int kButtonHeight = 28;

int RowTop(int row) { return kRowTop + row * kRowPitch; }

}  // namespace

Form1::Form1(forms::Services& services)
    : Form(services),
      Label1(*this, "Label1"),
      ListMain(*this, "ListMain"),
      btnMove(*this, "btnMove"),
      Frame1(*this, "Frame1"),
      comboGBType(*this, "comboGBType"),
      Label3(*this, "Label3"),
      txtGBDir(*this, "txtGBDir"),
      btnDone(*this, "btnDone"),
      btnUpdate(*this, "btnUpdate"),
      Line1(*this, "Line1"),
      frmData(*this, "frmData"),
      Label2(*this, "Label2"),
      txtData(*this, "txtData"),
      comboData(*this, "comboData"),
      optNotify(*this, "optNotify"),
      chkData(*this, "chkData"),
      mnuInstall(AddMenu("mnuInstall", S(texts::kMenuInstall))),
      mnuInstallTV(mnuInstall.AddItem("mnuInstallTV", S(texts::kInstallTV))),
      mnuInstallLV(mnuInstall.AddItem("mnuInstallLV", S(texts::kInstallLV))),
      mnuInstallMC(mnuInstall.AddItem("mnuInstallMC", S(texts::kInstallMC))),
      mnuInstallJolt(mnuInstall.AddItem("mnuInstallJolt", S(texts::kInstallJolt))),
      mnuInstallNew(mnuInstall.AddItem("mnuInstallNew", S(texts::kInstallNew))),
      mnuExit(mnuInstall.AddItem("mnuExit", S(texts::kExit))),
      mnuRemove(AddMenu("mnuRemove", S(texts::kMenuRemove))),
      mnuRemoveTV(mnuRemove.AddItem("mnuRemoveTV", S(texts::kRemoveTV))),
      mnuRemoveLV(mnuRemove.AddItem("mnuRemoveLV", S(texts::kRemoveLV))),
      mnuRemoveMC(mnuRemove.AddItem("mnuRemoveMC", S(texts::kRemoveMC))),
      mnuRemoveJolt(mnuRemove.AddItem("mnuRemoveJolt", S(texts::kRemoveJolt))),
      mnuRemoveThis(mnuRemove.AddItem("mnuRemoveThis", S(texts::kRemoveThis))),
      mnuHelpTop(AddMenu("mnuHelpTop", S(texts::kMenuHelp))),
      mnuAbout(mnuHelpTop.AddItem("mnuAbout", S(texts::kAbout))),
      mnuHelp(mnuHelpTop.AddItem("mnuHelp", S(texts::kGeneralHelp))) {
  SetCaption(S(texts::kCaption));
  SetFixedBorder(true);
  SetClientSize(kClientWidth, kClientHeight);
  CreateControls();
  CreateEditor();
  WireHandlers();
}

Form1::~Form1() = default;

void Form1::CreateControls() {
  Label1.SetCaption(S(texts::kLabel1));
  Label1.Move(kLeft, 6, kLeftWidth, 16);
  ListMain.Move(kLeft, 24, kLeftWidth, 286);

  const int halfWidth = (kLeftWidth - 8) / 2;
  btnMove.Add(kMoveUp).SetCaption(S(texts::kMoveUp));
  btnMove[kMoveUp].Move(kLeft, 318, halfWidth, kButtonHeight);
  btnMove.Add(kMoveDown).SetCaption(S(texts::kMoveDown));
  btnMove[kMoveDown].Move(kLeft + halfWidth + 8, 318, halfWidth, kButtonHeight);

  Frame1.SetCaption(S(texts::kFrame1));
  Frame1.Move(kLeft, 358, kLeftWidth, 96);
  comboGBType.SetContainer(&Frame1);
  comboGBType.SetStyle(ComboStyle::kDropDownList);
  comboGBType.Move(10, 22, kLeftWidth - 20, kFieldHeight);
  Label3.SetContainer(&Frame1);
  Label3.SetCaption(S(texts::kLabel3));
  Label3.Move(10, 59, 62, 18);
  txtGBDir.SetContainer(&Frame1);
  txtGBDir.Move(76, 56, kLeftWidth - 86, kFieldHeight);

  const int bottom = kClientHeight - 8 - kButtonHeight;
  btnDone.SetCaption(S(texts::kDone));
  btnDone.Move(kLeft, bottom, halfWidth, kButtonHeight);
  btnUpdate.SetCaption(S(texts::kUpdate));
  btnUpdate.Move(kLeft + halfWidth + 8, bottom, halfWidth, kButtonHeight);

  Line1.SetPoints(kDivider, 6, kDivider, kClientHeight - 6);
}

void Form1::CreateEditorFrames() {
  const struct {
    int index;
    std::string_view caption;
    int top;
    int rows;
  } frames[] = {
      {kFrameConduit, texts::kFrameConduit, 4, 3},
      {kFramePcConfig, texts::kFramePcConfig, 118, 3},
      {kFramePilotConfig, texts::kFramePilotConfig, 232, 2},
      {kFrameHotSync, texts::kFrameHotSync, 318, 2},
      {kFrameNotify, texts::kFrameNotify, 404, 2},
      {kFrameMisc, texts::kFrameMisc, 490, 1},
  };
  for (const auto& f : frames) {
    forms::Frame& frame = frmData.Add(f.index);
    frame.SetCaption(S(f.caption));
    frame.Move(kRight, f.top, kRightWidth, kRowTop + f.rows * kRowPitch + 4);
  }
}

// The label keeps its field's index, so a Ctrl+click on it can unlock the field.
void Form1::AddFieldLabel(int index, int frame, std::string_view caption, int left, int row,
                          int width) {
  forms::Label& label = Label2.Add(index);
  label.SetContainer(&frmData[frame]);
  label.SetCaption(S(caption));
  label.SetAlignment(Alignment::kRight);
  label.Move(left, RowTop(row) + 4, width, 18);
}

forms::TextBox& Form1::AddTextField(int index, int frame, int left, int row, int width) {
  forms::TextBox& field = txtData.Add(index);
  field.SetContainer(&frmData[frame]);
  field.Move(left, RowTop(row), width, kFieldHeight);
  return field;
}

void Form1::CreateEditor() {
  CreateEditorFrames();
  const auto labelled = [this](int index, int frame, std::string_view caption, int row,
                               int width) {
    AddFieldLabel(index, frame, caption, kLabelLeft, row, kLabelWidth);
    AddTextField(index, frame, kFieldLeft, row, width);
  };

  labelled(kFieldName, kFrameConduit, texts::kLabelName, 0, kFieldWidth);
  labelled(kFieldModule, kFrameConduit, texts::kLabelModule, 1, 104);
  AddFieldLabel(kFieldPriority, kFrameConduit, texts::kLabelPriority, 252, 1, 58);
  AddTextField(kFieldPriority, kFrameConduit, 316, 1, kFieldLeft + kFieldWidth - 316)
      .SetEnabled(false);
  labelled(kFieldConduit, kFrameConduit, texts::kLabelConduit, 2, kFieldWidth);

  labelled(kFieldFile0, kFramePcConfig, texts::kLabelFile0, 0, kFieldWidth);
  labelled(kFieldDirectory, kFramePcConfig, texts::kLabelDirectory, 1, kFieldWidth);
  labelled(kFieldBackups, kFramePcConfig, texts::kLabelBackups, 2, 64);

  labelled(kFieldCreator, kFramePilotConfig, texts::kLabelCreator, 0, 64);
  labelled(kFieldRemote0, kFramePilotConfig, texts::kLabelRemote0, 1, kFieldWidth);

  for (int index : {kFieldSyncDirection, kFieldNextSyncDirection}) {
    const int row = index - kFieldSyncDirection;
    AddFieldLabel(index, kFrameHotSync,
                  index == kFieldSyncDirection ? texts::kLabelSyncDirection
                                               : texts::kLabelNextSyncDirection,
                  kLabelLeft, row, kLabelWidth);
    forms::ComboBox& combo = comboData.Add(index);
    combo.SetContainer(&frmData[kFrameHotSync]);
    combo.SetStyle(ComboStyle::kDropDownList);
    combo.Move(kFieldLeft, RowTop(row), kFieldWidth, kFieldHeight);
  }

  constexpr int kNotifyWidth = 126;
  labelled(kFieldNotify1, kFrameNotify, texts::kLabelNotifyService, 0, kNotifyWidth);
  labelled(kFieldNotify2, kFrameNotify, texts::kLabelNotifyTopic, 1, kNotifyWidth);
  for (int index : {kOptDde, kOptExecute}) {
    forms::OptionButton& option = optNotify.Add(index);
    option.SetContainer(&frmData[kFrameNotify]);
    option.SetCaption(S(index == kOptDde ? texts::kOptDde : texts::kOptExecute));
    option.Move(kFieldLeft + kNotifyWidth + 10, RowTop(index), 92, kFieldHeight);
  }

  forms::CheckBox& disabled = chkData.Add(kFieldDisabled);
  disabled.SetContainer(&frmData[kFrameMisc]);
  disabled.SetCaption(S(texts::kChkDisabled));
  disabled.Move(kFieldLeft, RowTop(0), 120, kFieldHeight);
}

void Form1::WireHandlers() {
  OnLoad = [this] { Form_Load(); };
  OnQueryUnload = [this](int& cancel, int unloadMode) { Form_QueryUnload(cancel, unloadMode); };

  ListMain.OnClick = [this] { ListMain_Click(); };
  for (int i : btnMove.Indices()) btnMove[i].OnClick = [this, i] { btnMove_Click(i); };
  btnDone.OnClick = [this] { btnDone_Click(); };
  btnUpdate.OnClick = [this] { btnUpdate_Click(); };
  mnuExit.OnClick = [this] { mnuExit_Click(); };
  OnLinkExecute = [this](const std::string& command) { Form_LinkExecute(command); };
  mnuAbout.OnClick = [this] { mnuAbout_Click(); };
  mnuHelp.OnClick = [this] { mnuHelp_Click(); };

  for (int i : txtData.Indices()) txtData[i].OnChange = [this, i] { txtData_Change(i); };
  for (int i : comboData.Indices()) {
    comboData[i].OnClick = [this, i] { comboData_Click(i); };
    comboData[i].OnChange = [this, i] { comboData_Click(i); };
  }
  for (int i : chkData.Indices()) chkData[i].OnClick = [this, i] { chkData_Click(i); };
  for (int i : optNotify.Indices()) optNotify[i].OnClick = [this, i] { optNotify_Click(i); };
  for (int i : Label2.Indices()) {
    Label2[i].OnMouseDown = [this, i](int button, int shift) { Label2_MouseDown(i, button, shift); };
  }

  txtGBDir.OnChange = [this] { txtGBDir_Change(); };
  txtGBDir.OnLostFocus = [this] { txtGBDir_LostFocus(); };
  comboGBType.OnClick = [this] { comboGBType_Click(); };
  WireInstallAndRemove();
}

}  // namespace brindle::manager

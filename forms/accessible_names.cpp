#include "forms/accessible_names.h"

#include <algorithm>
#include <climits>

#include "forms/form.h"

namespace brindle::forms {
namespace {

// A label may reach a few pixels into its field's box and still stand beside it; one
// above its field sits at most a short gap over it.
constexpr int kOverlapTolerance = 4;
constexpr int kMaxGapBeside = 24;
constexpr int kMaxGapAbove = 12;
// The natural sizes that an open side (0) stands for: a label's and a field's one line.
constexpr int kNaturalLabelHeight = 17;
constexpr int kNaturalFieldHeight = 21;

struct Box {
  int left, top, right, bottom;
};

Box BoxOf(const Control& control) {
  const Rect& r = control.Geometry();
  const bool label = control.Kind() == ControlKind::kLabel;
  // A label of open width ends where it starts, as far as the layout can tell.
  const int width = r.width > 0 ? r.width : (label ? 0 : 1);
  const int height = r.height > 0 ? r.height : (label ? kNaturalLabelHeight : kNaturalFieldHeight);
  return {r.left, r.top, r.left + width, r.top + height};
}

bool RowsOverlap(const Box& a, const Box& b) { return a.top < b.bottom && b.top < a.bottom; }
bool ColumnsOverlap(const Box& a, const Box& b) {
  return a.left < b.right && b.left < std::max(a.right, a.left + 1);
}

// The labels that the layout may assign: a caption, no buddy of their own.
bool Assignable(const Control& control, const Frame* container) {
  if (control.Kind() != ControlKind::kLabel || control.Container() != container) return false;
  const auto& label = static_cast<const Label&>(control);
  return label.Buddy() == nullptr && !label.Caption().empty();
}

// How far label stands left of field on its row, or -1 when it does not, or another
// field of the container sits between them.
int GapToTheLeft(const Control& label, const Control& field) {
  const Box l = BoxOf(label);
  const Box f = BoxOf(field);
  if (!RowsOverlap(l, f) || l.left >= f.left || l.right > f.left + kOverlapTolerance) return -1;
  // Where a label of open width ends is not known, so neither is how far it stands off.
  if (label.Geometry().width > 0 && f.left - l.right > kMaxGapBeside) return -1;
  for (const Control* other : field.Owner().Controls()) {
    if (other == &field || !IsLabelledKind(other->Kind()) ||
        other->Container() != field.Container()) {
      continue;
    }
    const Box o = BoxOf(*other);
    if (RowsOverlap(l, o) && o.left >= l.right - kOverlapTolerance && o.left < f.left) return -1;
  }
  return std::max(0, f.left - l.right);
}

// How far label stands above field, or -1 when it does not.
int GapAbove(const Control& label, const Control& field) {
  const Box l = BoxOf(label);
  const Box f = BoxOf(field);
  if (l.bottom > f.top + kOverlapTolerance || f.top - l.bottom > kMaxGapAbove ||
      !ColumnsOverlap(l, f)) {
    return -1;
  }
  // A label beside another field is that field's, even when this one starts just below.
  for (const Control* other : field.Owner().Controls()) {
    if (other != &field && IsLabelledKind(other->Kind()) &&
        other->Container() == field.Container() && GapToTheLeft(label, *other) >= 0) {
      return -1;
    }
  }
  return std::max(0, f.top - l.bottom);
}

// The nearest label beside or above field; beside wins a tie.
const Label* Nearest(const Control& field) {
  const Label* best = nullptr;
  int bestGap = INT_MAX;
  for (int (*gap)(const Control&, const Control&) : {GapToTheLeft, GapAbove}) {
    for (const Control* control : field.Owner().Controls()) {
      if (!Assignable(*control, field.Container())) continue;
      const int g = gap(*control, field);
      if (g >= 0 && g < bestGap) {
        best = static_cast<const Label*>(control);
        bestGap = g;
      }
    }
  }
  return best;
}

std::string CaptionOf(const Control& control) {
  switch (control.Kind()) {
    case ControlKind::kLabel: return static_cast<const Label&>(control).Caption();
    case ControlKind::kCommandButton: return static_cast<const CommandButton&>(control).Caption();
    case ControlKind::kCheckBox: return static_cast<const CheckBox&>(control).Caption();
    case ControlKind::kOptionButton: return static_cast<const OptionButton&>(control).Caption();
    case ControlKind::kFrame: return static_cast<const Frame&>(control).Caption();
    default: return {};
  }
}

}  // namespace

std::string WithoutAccessKeys(const std::string& caption) {
  std::string out;
  out.reserve(caption.size());
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] != '&') {
      out += caption[i];
    } else if (i + 1 < caption.size() && caption[i + 1] == '&') {
      out += '&';
      ++i;
    }
  }
  return out;
}

bool IsLabelledKind(ControlKind kind) {
  return kind == ControlKind::kTextBox || kind == ControlKind::kListBox ||
         kind == ControlKind::kComboBox;
}

const Label* LabelOf(const Control& field) {
  if (!IsLabelledKind(field.Kind())) return nullptr;
  for (const Control* control : field.Owner().Controls()) {
    if (control->Kind() == ControlKind::kLabel &&
        static_cast<const Label*>(control)->Buddy() == &field) {
      return static_cast<const Label*>(control);
    }
  }
  return Nearest(field);
}

const Control* LabelledField(const Label& label) {
  if (label.Buddy() != nullptr) return label.Buddy();
  for (const Control* control : label.Owner().Controls()) {
    // The layout test first: LabelOf weighs every label of the container.
    if (!IsLabelledKind(control->Kind()) || control->Container() != label.Container() ||
        (GapToTheLeft(label, *control) < 0 && GapAbove(label, *control) < 0)) {
      continue;
    }
    if (LabelOf(*control) == &label) return control;
  }
  return nullptr;
}

std::string AccessibleName(const Control& control) {
  if (!IsLabelledKind(control.Kind())) return WithoutAccessKeys(CaptionOf(control));
  if (const Label* label = LabelOf(control)) return WithoutAccessKeys(label->Caption());
  if (control.Kind() == ControlKind::kTextBox) {
    const std::string& own = static_cast<const TextBox&>(control).OwnAccessibleName();
    if (!own.empty()) return own;
  }
  if (const Frame* frame = control.Container()) return WithoutAccessKeys(frame->Caption());
  return {};
}

}  // namespace brindle::forms

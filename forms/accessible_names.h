// Which label names which field, and the name that assistive technology (a screen
// reader) announces for each control. Views put these names on their widgets; the forms
// themselves only lay out labels beside or above their fields, as usual.
#pragma once

#include <string>

#include "forms/control.h"
#include "forms/controls.h"

namespace brindle::forms {

// "&File" as it reads aloud: the access-key marks go, "&&" stays one "&".
std::string WithoutAccessKeys(const std::string& caption);

// True for the controls that a label names: text boxes, list boxes and combo boxes.
bool IsLabelledKind(ControlKind kind);

// The label that names field, or null. A label whose Buddy is field names it; otherwise,
// among the labels with a caption in the same container whose Buddy is not set, the
// nearest of those on the field's row a short way to its left (no other field between
// them) and those just above it that overlap it sideways and stand beside no other
// field; one beside wins a tie. Null for other kinds of control.
const Label* LabelOf(const Control& field);

// The field that label names (the inverse of LabelOf), or null.
const Control* LabelledField(const Label& label);

// The announced name, without access-key marks: for a labelled kind its label's caption,
// or, without a label, a text box's own name (SetAccessibleName), or else the caption
// of the frame that holds it; for buttons, check boxes,
// option buttons, frames and labels their own caption; empty for anything else.
std::string AccessibleName(const Control& control);

}  // namespace brindle::forms

// The fonts of the Qt view: the desktop's font configuration read ahead of the first
// text, and the fixed-pitch font. Internal to forms/qt.
#pragma once

#include <QFont>

namespace brindle::forms::qt {

// The fixed-pitch font of points size for a window whose geometry is scaled by scale
// (screen pixels per pixel at 96 dpi). The forms' fixed-pitch columns were laid out at
// 96 dpi with whole-pixel advances, so a line of N characters must take no more than
// N times that advance times scale: a glyph advance that rounds up, or is fractional,
// while the geometry scales exactly would run a list's last column past its right
// edge. The font is therefore the largest size, from the one points asks for
// downwards, whose advance keeps to that. Resolved once per size and scale; needs a
// QGuiApplication.
QFont FixedPitchFont(double points, double scale);

}  // namespace brindle::forms::qt

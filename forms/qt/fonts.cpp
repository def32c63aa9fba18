#include "forms/qt/fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QString>
#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace brindle::forms::qt {

namespace {

// A fixed-pitch family has one advance for every character; a run of them averages out
// any rounding of the width of a single glyph.
constexpr int kSampleLength = 10;
// Each try is a quarter pixel smaller; a font at half the size it was asked for is
// the last resort.
constexpr double kStepPixels = 0.25;
constexpr double kSmallestFraction = 0.5;

// The family that name resolves to, when that one is fixed-pitch.
QString FixedPitchFamilyOf(const QString& name) {
  QFont font(name);
  font.setStyleHint(QFont::TypeWriter);
  const QFontInfo info(font);
  return info.fixedPitch() ? info.family() : QString();
}

// The desktop's monospace choice may resolve to a font whose glyphs are not all of one
// width (some Noto releases); then the first family that truly is fixed-pitch serves.
// Listing every family is slow, so that is done only when the usual names fail.
QString FindFixedPitchFamily() {
  for (const QString& name : {QStringLiteral("Monospace"),
                              QFontDatabase::systemFont(QFontDatabase::FixedFont).family()}) {
    if (QString family = FixedPitchFamilyOf(name); !family.isEmpty()) return family;
  }
  for (const QString& name : QFontDatabase::families()) {
    if (!QFontDatabase::isFixedPitch(name)) continue;
    if (QString family = FixedPitchFamilyOf(name); !family.isEmpty()) return family;
  }
  return QStringLiteral("Monospace");
}

QString FixedPitchFamily() {
  static const QString family = FindFixedPitchFamily();
  return family;
}

QFont FontOf(double points) {
  QFont font(FixedPitchFamily());
  font.setStyleHint(QFont::TypeWriter);
  font.setPointSizeF(points);
  return font;
}

double Advance(const QFontMetricsF& metrics) {
  static const QString sample(kSampleLength, u'0');
  return metrics.horizontalAdvance(sample) / kSampleLength;
}

// The largest point size at or below points whose advance on this screen is at most
// the 96-dpi advance times scale. The forms were laid out on screens whose glyphs
// advance by whole pixels, so the 96-dpi advance is taken to the nearest pixel: a font
// drawn with fractional advances (7.22 pixels for a 9-point line) would otherwise run
// past the columns even at 96 dpi.
double FittedPoints(double points, double scale) {
  QFont font = FontOf(points);
  QImage at96(1, 1, QImage::Format_RGB32);
  constexpr int kDotsPerMeterAt96 = 3780;  // 96 / 0.0254
  at96.setDotsPerMeterX(kDotsPerMeterAt96);
  at96.setDotsPerMeterY(kDotsPerMeterAt96);
  const double at96Advance = std::max(1.0, std::round(Advance(QFontMetricsF(font, &at96))));
  const double limit = at96Advance * scale + 1e-9;
  const double advance = Advance(QFontMetricsF(font));
  if (advance <= limit) return points;
  // Unhinted glyphs scale with the size; hinted ones may still round up, and a quarter
  // pixel less is tried until they fit.
  const double pixels = points * scale * 96.0 / 72.0;
  for (double p = pixels * limit / advance; p >= pixels * kSmallestFraction; p -= kStepPixels) {
    font.setPointSizeF(points * p / pixels);
    if (Advance(QFontMetricsF(font)) <= limit) return font.pointSizeF();
  }
  return font.pointSizeF();
}

}  // namespace

QFont FixedPitchFont(double points, double scale) {
  // Sizes rather than fonts are kept: a QFont must not outlive the application.
  static std::map<std::pair<double, double>, double> fitted;
  const auto key = std::make_pair(points, scale);
  auto it = fitted.find(key);
  if (it == fitted.end()) {
    it = fitted.emplace(key, FittedPoints(points, scale)).first;
  }
  return FontOf(it->second);
}

}  // namespace brindle::forms::qt

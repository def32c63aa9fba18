// Fixed-pitch columns at the screen's scale. The test runs at 96 dpi with the system's
// hinting (fractional advances), and at several QT_FONT_DPI settings with the view
// doing the scaling and fully hinted fonts, whose whole-pixel advances round up where
// the geometry scales exactly. A list sized for a transaction line at 96 dpi, with
// whole-pixel advances, must hold that line whole.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QListView>
#include <cmath>

#include "forms/qt/form_window.h"
#include "forms/qt/testing/form_test.h"

namespace brindle::forms::qt {
namespace {

// A transaction line: date, description, amount and balance in fixed columns.
constexpr char kLine[] = " 1/ 2 Salary January        2500.00      3700.00";

struct ListForm : Form {
  explicit ListForm(Services& services) : Form(services) {
    SetCaption("Columns");
    SetClientSize(400, 200);
    lstMain.SetFixedFont(true);
    lstMain.SetFontSize(9);
    lstMain.Move(0, 0, 361, 150);
    lstMain.AddItem(kLine);
  }
  ListBox lstMain{*this, "lstMain"};
};

using FixedPitchScale = testing::FormTest<ListForm>;

TEST_F(FixedPitchScale, ATransactionLineFitsAListSizedForItAt96Dpi) {
  FormWindow window(form);
  auto* list = qobject_cast<QListView*>(window.WidgetFor(form.lstMain));
  ASSERT_NE(list, nullptr);

  // The line's width in the same family at 9 points on a 96-dpi screen, each character
  // advancing by whole pixels.
  QFont at96Font = list->font();
  at96Font.setPointSizeF(9);
  QImage at96(1, 1, QImage::Format_RGB32);
  at96.setDotsPerMeterX(3780);
  at96.setDotsPerMeterY(3780);
  const QString line = QString::fromLatin1(kLine);
  const double width96 =
      std::round(QFontMetricsF(at96Font, &at96).horizontalAdvance(u'0')) * line.size();
  // The list as a form would size it: the line, the list's frame and a little room.
  form.lstMain.Move(0, 0, static_cast<int>(std::ceil(width96)) + 8, 150);
  window.show();
  window.Flush();
  QCoreApplication::processEvents();

  const double shown = QFontMetricsF(list->font(), list).horizontalAdvance(line);
  EXPECT_LE(shown, width96 * window.Scale() + 0.01) << "scale " << window.Scale();
  EXPECT_LE(shown, list->viewport()->width()) << "scale " << window.Scale();
}

}  // namespace
}  // namespace brindle::forms::qt

// The view on a screen of 144 dpi (the test runs with QT_FONT_DPI=144): the form's
// 96-dpi pixels come out half as large again, geometry and text alike.
#include <gtest/gtest.h>

#include <QImage>
#include <QPushButton>

#include "forms/qt/form_window.h"
#include "forms/qt/testing/form_test.h"
#include "forms/qt/view.h"
#include "test_support/temp_dir.h"

namespace brindle::forms::qt {
namespace {

struct SmallForm : Form {
  explicit SmallForm(Services& services) : Form(services) {
    SetCaption("Scaled");
    SetClientSize(200, 100);
    SetFixedBorder(true);
    btnOk.SetCaption("OK");
    btnOk.Move(10, 10, 80, 24);
  }
  CommandButton btnOk{*this, "btnOk"};
};

using ViewScale = testing::FormTest<SmallForm>;

TEST_F(ViewScale, A144DpiScreenShowsTheFormHalfAsLargeAgain) {
  FormWindow window(form);
  // Either the toolkit scales device-independent pixels or the view scales them itself;
  // what reaches the screen must be 1.5 times the form's pixels.
  const double screen = window.devicePixelRatioF() * window.Scale();
  EXPECT_DOUBLE_EQ(screen, 1.5);
  const QRect button = window.WidgetFor(form.btnOk)->geometry();
  EXPECT_EQ(button.width() * window.devicePixelRatioF(), 120);
  EXPECT_EQ(button.height() * window.devicePixelRatioF(), 36);

  const test_support::TempDir dir;
  const std::string png = dir.File("scale.png");
  const Status saved = SaveScreenshot(form, png);
  ASSERT_TRUE(saved.ok()) << saved.message();
  const QImage shot(QString::fromStdString(png));
  EXPECT_EQ(shot.width(), 300);
  EXPECT_EQ(shot.height(), 150);
}

}  // namespace
}  // namespace brindle::forms::qt

// The window rendered offscreen with an entry loaded. The picture stays in the build
// folder (tamsel_window.png) for a look.
#include <QApplication>
#include <QImage>
#include <gtest/gtest.h>

#include <set>

#include "forms/qt/view.h"
#include "manager/tests/manager_fixture.h"

namespace brindle::manager::testing {
namespace {

TEST_F(ManagerTest, ScreenshotOfTheWindowWithAnEntryLoaded) {
  static int argc = 1;
  static char name[] = "tamsel_screenshot_test";
  static char* argv[] = {name, nullptr};
  if (QApplication::instance() == nullptr) new QApplication(argc, argv);

  PutOther("Application0", "Expense");
  Put("Application0", "SyncDirection", std::int32_t{0});
  PutBrindle("Application1", "LumoView");
  PutEntry("Component0", {{"Conduit", std::string("datebook.dll")}});
  form_ = std::make_unique<TestForm1>(desktop_.services);
  form_->Load();
  form_->ListMain.UserClickLine(1);

  const std::string png = SCREENSHOT_PATH;
  std::string error;
  ASSERT_TRUE(forms::qtview::SaveScreenshot(*form_, png, &error)) << error;
  QImage image;
  ASSERT_TRUE(image.load(QString::fromStdString(png)));
  EXPECT_GE(image.width(), form_->ClientWidth());
  EXPECT_GT(image.height(), form_->ClientHeight()) << "menu bar above the client area";
  std::set<QRgb> colours;
  for (int y = 0; y < image.height(); y += 3) {
    for (int x = 0; x < image.width(); x += 3) colours.insert(image.pixel(x, y));
  }
  EXPECT_GT(colours.size(), 8u);
}

}  // namespace
}  // namespace brindle::manager::testing

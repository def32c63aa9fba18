// The window as a new user first sees it: the demo set-up that the run command makes,
// rendered offscreen into tamsel.png (and docs/, see SaveReadmeScreenshot).
#include <QApplication>
#include <QImage>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "forms/qt/testing/screenshots.h"
#include "manager/tests/manager_fixture.h"
#include "tools/demo/demo_setup.h"

namespace brindle::manager::testing {
namespace {

TEST_F(ManagerTest, ScreenshotOfTheDemoSetUp) {
  static int argc = 1;
  static char name[] = "tamsel_screenshot_test";
  static char* argv[] = {name, nullptr};
  if (QApplication::instance() == nullptr) new QApplication(argc, argv);

  std::vector<std::string> report;
  std::string error;
  ASSERT_EQ(demo::CreateDemoSetup((dir_ / "pilot").string(), &report), Status());
  Start();  // any message at start fails the test: a new user would see it first
  ASSERT_GT(form_->ListMain.ListCount(), 0);
  EXPECT_EQ(form_->ListMain.ListIndex(), 0);

  const std::string png =
      forms::qt::testing::SaveReadmeScreenshot(*form_, "tamsel.png", &error);
  ASSERT_FALSE(png.empty()) << error;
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

// The window as a new user first sees it once the demo user is chosen: the demo
// set-up that the run command makes, rendered offscreen into cashview.png (and
// docs/, see SaveReadmeScreenshot).
#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>
#include <string>
#include <vector>

#include "cashview/form1.h"
#include "cashview/tests/fixture.h"
#include "common/layout.h"
#include "forms/qt/testing/screenshots.h"
#include "forms/testing/scripted.h"
#include "platform/winreg/winreg.h"
#include "tools/demo/demo_setup.h"

namespace brindle::cashview {
namespace {

TEST(CashViewScreenshot, WindowWithTheDemoDatabase) {
  int argc = 1;
  char name[] = "cashview_screenshot_test";
  char *argv[] = {name, nullptr};
  QApplication app(argc, argv);

  testing::Sandbox box;
  // The demo makes its set-up only in a hive without one: the sandbox's Core
  // key goes.
  const std::string pilotKey = std::string(layout::kRoot);
  ASSERT_EQ(
      RegDeleteKeyA(HKEY_CURRENT_USER,
                    (pilotKey + "\\" + std::string(layout::kCoreKey)).c_str()),
      0);
  ASSERT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, pilotKey.c_str()), 0);
  std::vector<std::string> report;
  std::string error;
  ASSERT_EQ(demo::CreateDemoSetup(box.PilotDir().string(), &report), Status());
  forms::testing::TestDesktop desktop;
  Form1 form(desktop.services, CASHVIEW_PICTURE);
  form.Load();
  // The first tick chooses the only user, as 2.5 s after the start.
  ASSERT_TRUE(form.Timer1.Tick());
  ASSERT_GT(form.ListMain.ListCount(), 0)
      << "the demo database is found through its entry";
  EXPECT_TRUE(desktop.messages.Shown().empty());

  const std::string png = forms::qt::testing::SaveReadmeScreenshot(
      form, "cashview.png", &error);
  ASSERT_FALSE(png.empty()) << error;
  EXPECT_GT(std::filesystem::file_size(png), 1000u);
}

} // namespace
} // namespace brindle::cashview

// The window as a new user first sees it: the demo set-up that the run command makes,
// rendered offscreen into lumoview.png (and docs/, see SaveReadmeScreenshot).
#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>
#include <string>
#include <vector>

#include "forms/qt/testing/screenshots.h"
#include "forms/testing/scripted.h"
#include "lumoview/form1.h"
#include "lumoview/tests/fixture.h"
#include "tools/demo/demo_setup.h"

namespace brindle::lumoview {
namespace {

TEST(LumoViewScreenshot, WindowWithTheDemoPrograms) {
  int argc = 1;
  char name[] = "lumoview_screenshot_test";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);

  testing::Sandbox box;
  std::vector<std::string> report;
  std::string error;
  ASSERT_EQ(demo::CreateDemoSetup((box.Dir() / "pilot").string(), &report), Status());
  forms::testing::TestDesktop desktop;
  Form1 form(desktop.services);
  form.Load();
  ASSERT_GT(form.List1.ListCount(), 0) << "the demo database is found where the entry puts it";

  const std::string png = forms::qt::testing::SaveReadmeScreenshot(form, "lumoview.png", &error);
  ASSERT_FALSE(png.empty()) << error;
  EXPECT_GT(std::filesystem::file_size(png), 1000u);
}

}  // namespace
}  // namespace brindle::lumoview

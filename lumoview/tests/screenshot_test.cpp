// Renders the window offscreen with a database loaded, for a look at the layout.
#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>

#include "forms/qt/view.h"
#include "forms/testing/scripted.h"
#include "lumoview/form1.h"
#include "lumoview/tests/fixture.h"

namespace brindle::lumoview {
namespace {

TEST(LumoViewScreenshot, WindowWithDatabase) {
  int argc = 1;
  char name[] = "lumoview_screenshot_test";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);

  testing::Sandbox box;
  box.InstallDefaultDatabase(testing::MakeDatabase(testing::ThreePrograms()));
  forms::testing::TestDesktop desktop;
  Form1 form(desktop.services);
  form.Load();
  ASSERT_EQ(form.List1.ListCount(), 2);

  const std::string png = (std::filesystem::current_path() / "lumoview.png").string();
  std::string error;
  ASSERT_TRUE(forms::qtview::SaveScreenshot(form, png, &error)) << error;
  EXPECT_GT(std::filesystem::file_size(png), 1000u);
}

}  // namespace
}  // namespace brindle::lumoview

// Renders the window offscreen with a database loaded, for a look at the layout.
#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>

#include "cashview/form1.h"
#include "cashview/tests/fixture.h"
#include "forms/qt/view.h"
#include "forms/testing/scripted.h"

namespace brindle::cashview {
namespace {

TEST(CashViewScreenshot, WindowWithDatabase) {
  int argc = 1;
  char name[] = "cashview_screenshot_test";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);

  testing::Sandbox box;
  box.SetMoneyEntry(0);
  box.WriteUsers({{"Demo", "DemoUser"}});
  testing::WriteBytes(box.PilotDir() / "DemoUser" / "PCash" / "pcash.pdb",
                      testing::SampleDatabase());
  forms::testing::TestDesktop desktop;
  Form1 form(desktop.services, CASHVIEW_PICTURE);
  form.Load();
  ASSERT_TRUE(form.Timer1.Tick());
  ASSERT_EQ(form.ListMain.ListCount(), 3);

  const std::string png = (std::filesystem::current_path() / "cashview.png").string();
  std::string error;
  ASSERT_TRUE(forms::qtview::SaveScreenshot(form, png, &error)) << error;
  EXPECT_GT(std::filesystem::file_size(png), 1000u);
}

}  // namespace
}  // namespace brindle::cashview

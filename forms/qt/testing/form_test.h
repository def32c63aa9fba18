// The fixture of a suite that shows a form of its own: the test program's QApplication,
// made before the suite's first test, and for each test a desktop of scripted services
// with a fresh form of type F on it.
//   using ViewScale = forms::qt::testing::FormTest<SmallForm>;
//   TEST_F(ViewScale, Case) { FormWindow window(form); ... }
#pragma once

#include <gtest/gtest.h>

#include "forms/qt/testing/application.h"
#include "forms/testing/scripted.h"

namespace brindle::forms::qt::testing {

template <class F>
class FormTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Application(); }

  forms::testing::TestDesktop desktop;
  F form{desktop.services};
};

}  // namespace brindle::forms::qt::testing

// The QApplication of a test program, for every test that shows widgets.
#pragma once

#include <QApplication>

namespace brindle::forms::qt::testing {

// Makes the program's QApplication at the first call, named after the test program, and
// keeps it until the program ends (Qt allows one per process, so each test shares it);
// later calls return the same one. The platform is what QT_QPA_PLATFORM says (CTest
// sets offscreen).
QApplication& Application();

}  // namespace brindle::forms::qt::testing

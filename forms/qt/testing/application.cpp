/*
 * Creates the one QApplication on first use and hands the same object back on later calls.
 */
#include "forms/qt/testing/application.h"

#include <errno.h>

namespace brindle::forms::qt::testing {

QApplication& Application() {
  // QApplication keeps a reference to argc and the argv pointers, so both are static and outlive
  // this call.
  static int argc = 1;
  static char* argv[] = {program_invocation_short_name, nullptr};
  if (QApplication::instance() == nullptr) new QApplication(argc, argv);
  return *static_cast<QApplication*>(QApplication::instance());
}

}  // namespace brindle::forms::qt::testing

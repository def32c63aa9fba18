// The window library of a program: one line and exit code 1 when it cannot be used.
#include <gtest/gtest.h>

#include <string>

#include "forms/window_library.h"

namespace brindle::forms {
namespace {

TEST(WindowLibraryTest, MissingLibraryOrEntryIsOneLineNamingProgramAndFile) {
  struct Case {
    const char* library;
    const char* why;
  };
#if defined(_WIN32)
  // The system's libraries are beside no test program: a bare name is never searched
  // for. The conduit library is beside it, but is no window.
  const Case cases[] = {{"no_such_window.dll", "cannot load"},
                        {"kernel32.dll", "cannot load"},
                        {"brndl20.dll", "it has no window entry"}};
#else
  // The C library is beside no test program: a bare name is never searched for. The
  // registry library is beside it, but is no window.
  const Case cases[] = {{"libno_such_window.so", "cannot open shared object file"},
                        {"libc.so.6", "cannot open shared object file"},
                        {"libbrindle_winreg.so", "it has no window entry"}};
#endif
  for (const Case& c : cases) {
    char name[] = "prog";
    char* argv[] = {name, nullptr};
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RunWindowLibrary("prog", c.library, 1, argv), 1) << c.library;
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("prog: cannot open the window: ", 0), 0u) << err;
    EXPECT_NE(err.find(c.library), std::string::npos) << err;
    EXPECT_NE(err.find(c.why), std::string::npos) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
  }
}

}  // namespace
}  // namespace brindle::forms

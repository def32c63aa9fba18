// Runs with BRINDLE_CODEPAGE=UTF-8 (set by CTest): a code page that cannot be used.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/codepage/codepage.h"

namespace brindle::codepage {
namespace {

// A library's own copy of this code (the hive's) reads the environment first, and the
// hive may fail right after: the notice must come from that read, and the program's
// own read later must not repeat it.
TEST(CodePageNotice, TheFirstReaderSaysItAndNoLaterReaderRepeatsIt) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(FromEnvironment().name(), "WINDOWS-1252");
  EXPECT_EQ(Name(), "WINDOWS-1252");
  EXPECT_EQ(FromEnvironment().name(), "WINDOWS-1252");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "BRINDLE_CODEPAGE: \"UTF-8\" is not a single-byte code page; using WINDOWS-1252\n");
  EXPECT_STREQ(std::getenv("BRINDLE_CODEPAGE"), "WINDOWS-1252");

  // A caller that asks for the reason gets it and prints nothing.
  setenv("BRINDLE_CODEPAGE", "UTF-16LE", 1);
  testing::internal::CaptureStderr();
  const Result<CodePage> page = EnvironmentPage();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(page.message(),
            "BRINDLE_CODEPAGE: \"UTF-16LE\" is not a single-byte code page; using WINDOWS-1252");
}

}  // namespace
}  // namespace brindle::codepage

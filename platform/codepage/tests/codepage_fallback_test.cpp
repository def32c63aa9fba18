// Runs with BRINDLE_CODEPAGE naming a code page that does not exist (set by CTest).
#include <gtest/gtest.h>

#include <string>

#include "platform/codepage/codepage.h"

namespace brindle::codepage {
namespace {

TEST(CodePageFallbackTest, FallsBackToWindows1252AndSaysSoOnce) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(Name(), "WINDOWS-1252");
  EXPECT_EQ(ToUtf8("\x80"), "\u20AC");
  EXPECT_EQ(FromUtf8("\u20AC"), "\x80");
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said,
            "BRINDLE_CODEPAGE: no code page \"NO-SUCH-PAGE-42\"; using WINDOWS-1252\n");
}

}  // namespace
}  // namespace brindle::codepage

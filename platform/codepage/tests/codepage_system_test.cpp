// Windows: the code page is the system's ANSI code page. Run under Wine, which takes it
// from the locale that CTest sets (LC_ALL); $BRINDLE_CODEPAGE is set as well, to show that
// it is not read. SYSTEM_ACP, from CMake, says which system code page the locale gives.
#include <gtest/gtest.h>

#include <string>

#include "platform/codepage/codepage.h"

namespace brindle::codepage {
namespace {

#if SYSTEM_ACP == 1251
constexpr const char* SYSTEM_PAGE = "CP1251";
constexpr const char* SYSTEM_NOTICE = "";
constexpr const char* SAMPLE_BYTES = "\xE6";
constexpr const char* SAMPLE_TEXT = "\u0436";
#else
// A multi-byte system code page: Windows-1252 stands in, said once.
constexpr const char* SYSTEM_PAGE = "WINDOWS-1252";
constexpr const char* SYSTEM_NOTICE =
    "system code page: \"CP932\" is not a single-byte code page; using WINDOWS-1252\n";
constexpr const char* SAMPLE_BYTES = "\x80";
constexpr const char* SAMPLE_TEXT = "\u20AC";
#endif

TEST(SystemCodePage, IsTheAnsiCodePageOrWindows1252WhenThatIsMultiByte) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(Name(), SYSTEM_PAGE);
  EXPECT_EQ(FromEnvironment().name(), SYSTEM_PAGE);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), SYSTEM_NOTICE);
  EXPECT_EQ(ToUtf8(SAMPLE_BYTES), SAMPLE_TEXT);
  EXPECT_EQ(FromUtf8(SAMPLE_TEXT), SAMPLE_BYTES);
}

}  // namespace
}  // namespace brindle::codepage

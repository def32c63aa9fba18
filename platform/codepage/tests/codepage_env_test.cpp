// Runs with BRINDLE_CODEPAGE=cp437 (set by CTest).
#include <gtest/gtest.h>

#include <string>

#include "platform/codepage/codepage.h"

namespace brindle::codepage {
namespace {

TEST(CodePageEnvTest, UsesTheNamedCodePage) {
  EXPECT_EQ(Name(), "CP437");
  EXPECT_EQ(ToUtf8("\x81\xE1"), "\u00FC\u00DF");
  std::size_t unmappable = 99;
  EXPECT_EQ(FromUtf8("\u00FC\u20AC", &unmappable), "\x81?");
  EXPECT_EQ(unmappable, 1u);
  EXPECT_FALSE(CanEncode("\u20AC"));
}

}  // namespace
}  // namespace brindle::codepage

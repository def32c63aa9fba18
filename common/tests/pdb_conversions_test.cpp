#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/conversions.h"

namespace brindle {
namespace {

TEST(PdbConversions, SwapWordExchangesBytesAndLeavesArgument) {
  struct Case {
    std::uint16_t in;
    std::int16_t out;
  };
  for (const Case& c : {Case{0x1234, 0x3412}, Case{0x00FF, -256}, Case{0xFF00, 0x00FF},
                        Case{0x0000, 0}, Case{0xFFFF, -1}}) {
    const auto w = static_cast<std::int16_t>(c.in);
    EXPECT_EQ(SwapWord(w), c.out) << std::hex << c.in;
    EXPECT_EQ(static_cast<std::uint16_t>(w), c.in);
    EXPECT_EQ(SwapWord(SwapWord(w)), w);
  }
}

TEST(PdbConversions, SwapLongReversesBytes) {
  struct Case {
    std::uint32_t in;
    std::uint32_t out;
  };
  for (const Case& c : {Case{0x12345678u, 0x78563412u}, Case{0x409C0000u, 40000u},
                        Case{0x00009C40u, 0x409C0000u}, Case{0x80000000u, 0x80u},
                        Case{0x000000FFu, 0xFF000000u}}) {
    const auto d = static_cast<std::int32_t>(c.in);
    EXPECT_EQ(static_cast<std::uint32_t>(SwapLong(d)), c.out) << std::hex << c.in;
    EXPECT_EQ(static_cast<std::uint32_t>(d), c.in);
    EXPECT_EQ(SwapLong(SwapLong(d)), d);
  }
}

TEST(PdbConversions, SwapUIntTakesFirstThreeFileBytes) {
  const unsigned char fileBytes[4] = {0x01, 0x02, 0x03, 0x04};
  std::int32_t d;
  std::memcpy(&d, fileBytes, sizeof d);
  EXPECT_EQ(SwapUInt(d), 66051);

  const unsigned char top[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  std::memcpy(&d, top, sizeof d);
  EXPECT_EQ(SwapUInt(d), 16777215);
}

TEST(PdbConversions, AddCR) {
  struct Case {
    std::string in;
    std::string out;
  };
  for (const Case& c : {
           Case{std::string("ab\0cd", 5), "ab"},
           Case{"a\nb\n", "a\r\nb\r\n"},
           Case{"a\r\nb", "a\r\r\nb"},
           Case{"\n\n", "\r\n\r\n"},
           Case{std::string("\0x\n", 3), ""},
           Case{"no line end", "no line end"},
       }) {
    std::string s = c.in;
    AddCR(s);
    EXPECT_EQ(s, c.out);
  }
}

TEST(PdbConversions, RemoveCR) {
  struct Case {
    std::string in;
    std::string out;
  };
  for (const Case& c : {Case{"a\rb\r\n", "ab\n"}, Case{"\r\r\r", ""}, Case{"x\r\n\r\ny", "x\n\ny"},
                        Case{"plain", "plain"}}) {
    std::string s = c.in;
    RemoveCR(s);
    EXPECT_EQ(s, c.out);
  }
}

TEST(PdbConversions, RemoveCRUndoesAddCR) {
  std::string s = "10 PRINT \"HI\"\n20 GOTO 10\n";
  const std::string original = s;
  AddCR(s);
  RemoveCR(s);
  EXPECT_EQ(s, original);
}

}  // namespace
}  // namespace brindle

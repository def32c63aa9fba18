#include "platform/codepage/codepage.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/codepage/utf8.h"

namespace brindle::codepage {
namespace {

std::string AllBytes() {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
  return bytes;
}

CodePage Page(const std::string& name) {
  if (name == "built-in") return CodePage::Windows1252();
  Result<CodePage> page = CodePage::Load(name);
  if (!page.ok()) {
    ADD_FAILURE() << name << ": " << page.message();
    return CodePage::Windows1252();
  }
  return *page;
}

// Pages with every byte defined and pages with holes (CP1252, ISO-8859-3, CP1253,
// CP1257) alike must give all 256 bytes back unchanged.
TEST(CodePageTest, EveryByteRoundTrips) {
  for (const std::string name : {"built-in", "CP1252", "CP437", "ISO-8859-15", "KOI8-R",
                                 "CP1251", "ISO-8859-3", "CP1253", "CP1257", "CP850"}) {
    SCOPED_TRACE(name);
    const CodePage page = Page(name);
    std::set<char32_t> seen;
    for (int b = 0; b < 256; ++b) seen.insert(page.Decode(static_cast<unsigned char>(b)));
    EXPECT_EQ(seen.size(), 256u) << "two bytes share a character";

    const std::string text = page.ToUtf8(AllBytes());
    std::size_t unmappable = 99;
    EXPECT_EQ(page.FromUtf8(text, &unmappable), AllBytes());
    EXPECT_EQ(unmappable, 0u);
    EXPECT_TRUE(page.CanEncode(text));
    EXPECT_EQ(Length(text), 256u);
  }
}

// Runs of ASCII bytes are copied whole where the page keeps ASCII, and each byte is
// still its own character where it does not (EBCDIC).
TEST(CodePageTest, TextConvertsAsItsBytesOneByOne) {
  const std::string ascii = "0123456789 ABCDEFGHIJ abcdefghij\r\n\t";
  const std::vector<std::string> texts = {
      "", ascii, ascii + "\xE9", "\x80" + ascii, ascii + "\xFF" + ascii + "\x01\x7F", AllBytes(),
  };
  std::vector<std::string> names = {"built-in", "KOI8-R", "CP437"};
#ifndef _WIN32
  names.push_back("CP037");  // the system's conversions know no EBCDIC
#endif
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const CodePage page = Page(name);
    for (const std::string& text : texts) {
      std::string want;
      for (const char c : text) {
        char utf8[4];
        want.append(utf8, utf8::Append(page.Decode(static_cast<unsigned char>(c)), utf8));
      }
      EXPECT_EQ(page.ToUtf8(text), want);
      std::string appended = "kept";
      page.AppendUtf8(text, &appended);
      EXPECT_EQ(appended, "kept" + want);
    }
  }
}

TEST(CodePageTest, BuiltInTableAgreesWithIconvAndFillsItsHoles) {
  const CodePage& builtin = CodePage::Windows1252();
  const CodePage iconv = Page("CP1252");
  for (int b = 0; b < 256; ++b) {
    EXPECT_EQ(builtin.Decode(static_cast<unsigned char>(b)),
              iconv.Decode(static_cast<unsigned char>(b)))
        << "byte " << b;
  }
  for (const int hole : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
    EXPECT_EQ(builtin.Decode(static_cast<unsigned char>(hole)), static_cast<char32_t>(hole));
  }
  EXPECT_EQ(builtin.name(), "WINDOWS-1252");
}

TEST(CodePageTest, KnownCharacters) {
  struct Case {
    const char* page;
    std::string byte;
    std::string utf8;
  };
  const Case cases[] = {
      {"built-in", "\x80", "\u20AC"},     // euro sign
      {"built-in", "\x9F", "\u0178"},     // Y with diaeresis
      {"built-in", "\x81", "\xC2\x81"},   // undefined: C1 control
      {"built-in", "\xE9", "\u00E9"},     // Latin-1 half
      {"built-in", std::string(1, '\0'), std::string(1, '\0')},
      {"CP437", "\x81", "\u00FC"},
      {"CP437", "\xDB", "\u2588"},
      {"ISO-8859-15", "\xA4", "\u20AC"},
      {"KOI8-R", "\xC1", "\u0430"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.page) + " byte " + std::to_string(static_cast<unsigned char>(c.byte[0])));
    const CodePage page = Page(c.page);
    EXPECT_EQ(page.ToUtf8(c.byte), c.utf8);
    EXPECT_EQ(page.FromUtf8(c.utf8), c.byte);
  }
}

TEST(CodePageTest, UnmappableAndMalformedBecomeQuestionMarks) {
  struct Case {
    const char* what;
    std::string utf8;
    std::string bytes;
    std::size_t unmappable;
  };
  const Case cases[] = {
      {"empty", "", "", 0},
      {"plain with NUL", std::string("a\0b", 3), std::string("a\0b", 3), 0},
      {"euro and accents", "\u20AC caf\u00E9", "\x80 caf\xE9", 0},
      {"CJK and emoji", "a\u4E2Db\U0001F600c", "a?b?c", 2},
      {"Cyrillic", "\u0416\u0416", "??", 2},
      {"stray continuation", "a\x80z", "a?z", 1},
      {"cut short, then ASCII", "\xE2\x82" "A", "?A", 1},
      {"cut short at the end", "x\xF0\x9F\x98", "x?", 1},
      {"overlong slash", "\xC0\xAF", "??", 2},
      {"surrogate", "\xED\xA0\x80", "???", 3},
      {"past U+10FFFF", "\xF4\x90\x80\x80", "????", 4},
      {"invalid byte", "\xFF\xFE", "??", 2},
      {"a real question mark is not counted", "?", "?", 0},
  };
  const CodePage& page = CodePage::Windows1252();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::size_t unmappable = 99;
    EXPECT_EQ(page.FromUtf8(c.utf8, &unmappable), c.bytes);
    EXPECT_EQ(unmappable, c.unmappable);
    EXPECT_EQ(page.CanEncode(c.utf8), c.unmappable == 0);
    EXPECT_EQ(Length(c.utf8), c.bytes.size());
  }
}

// Pairs of texts, one character each, given as the characters they stand for so that
// every page finds its own bytes.
TEST(CodePageTest, UpperUtf8FoldsTheLettersOfEachPage) {
  struct Case {
    const char* page;
    const char* small;
    const char* capital;  // what both fold to
  };
  const Case cases[] = {
      {"built-in", "a", "A"},
      {"built-in", "\u00E9", "\u00C9"},          // e acute
      {"built-in", "\u00FE", "\u00DE"},          // thorn
      {"built-in", "\u0161", "\u0160"},          // s caron, the page's additions
      {"built-in", "\u0153", "\u0152"},          // oe
      {"built-in", "\u017E", "\u017D"},          // z caron
      {"built-in", "\u00FF", "\u0178"},          // y diaeresis, capital at 0x9F
      {"CP437", "\u00E4", "\u00C4"},             // a diaeresis
      {"CP437", "\u00E0", "\u00C0"},             // capital not in the page: still folds
      {"ISO-8859-2", "\u0142", "\u0141"},        // l stroke
      {"ISO-8859-2", "\u013E", "\u013D"},        // l caron: small letter even
      {"CP1251", "\u0436", "\u0416"},            // zhe
      {"CP1251", "\u0451", "\u0401"},            // io
      {"CP1251", "\u0491", "\u0490"},            // ghe with upturn
      {"KOI8-R", "\u0430", "\u0410"},
      {"CP1253", "\u03AC", "\u0386"},            // alpha with tonos
      {"CP1253", "\u03C2", "\u03A3"},            // final sigma
      {"CP1253", "\u03CE", "\u038F"},            // omega with tonos
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.page) + " " + c.small);
    const CodePage page = Page(c.page);
    for (const char* text : {c.small, c.capital}) {
      const std::string bytes = page.FromUtf8(text);
      if (page.ToUtf8(bytes) != text) continue;  // the page lacks this one
      EXPECT_EQ(page.UpperUtf8(bytes), c.capital);
    }
  }
}

TEST(CodePageTest, UpperUtf8LeavesWhatHasNoSingleCapital) {
  const CodePage& page = CodePage::Windows1252();
  // Sharp s, micro sign, the signs beside the letters, digits and the stand-ins for the
  // undefined bytes: their own character.
  for (const char* text : {"\u00DF", "\u00B5", "\u00D7", "\u00F7", "\u00AA", "_", "[", "9",
                           "\u0192", "\u0081", "\u20AC"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(page.UpperUtf8(page.FromUtf8(text)), text);
  }
  EXPECT_EQ(page.UpperUtf8(std::string("a\0b", 3)), std::string("A\0B", 3));
  EXPECT_EQ(page.UpperUtf8(""), "");
}

// A capital folds to itself: folding what was folded changes nothing.
TEST(CodePageTest, UpperUtf8IsStable) {
  for (const std::string name : {"built-in", "CP437", "CP1251", "CP1253", "ISO-8859-2"}) {
    SCOPED_TRACE(name);
    const CodePage page = Page(name);
    for (int b = 0; b < 256; ++b) {
      const std::string folded = page.UpperUtf8(std::string(1, static_cast<char>(b)));
      EXPECT_EQ(Length(folded), 1u) << b;
      const std::string capital = page.FromUtf8(folded);
      if (page.ToUtf8(capital) == folded) {
        EXPECT_EQ(page.UpperUtf8(capital), folded) << b;
      }
    }
  }
}

TEST(CodePageTest, LoadRefusesWhatIsNotASingleByteCodePage) {
  struct Case {
    const char* name;
    const char* error;
  };
  const Case cases[] = {
      {"NO-SUCH-CODE-PAGE", "no code page \"NO-SUCH-CODE-PAGE\""},
      {"UTF-8", "\"UTF-8\" is not a single-byte code page"},
      {"UTF-16LE", "\"UTF-16LE\" is not a single-byte code page"},
      {"SHIFT_JIS", "\"SHIFT_JIS\" is not a single-byte code page"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<CodePage> page = CodePage::Load(c.name);
    EXPECT_FALSE(page.ok());
    EXPECT_EQ(page.message(), c.error);
  }
}

TEST(CodePageTest, LoadedNamesAreUpperCase) {
  const auto page = CodePage::Load("iso-8859-15");
  ASSERT_TRUE(page.ok()) << page.message();
  EXPECT_EQ(page->name(), "ISO-8859-15");
}

}  // namespace
}  // namespace brindle::codepage

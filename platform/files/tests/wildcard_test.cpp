#include <gtest/gtest.h>

#include <string>

#include "platform/files/files.h"

namespace brindle::files {
namespace {

struct Case {
  const char* pattern;
  const char* name;
  bool matches;
};

class WildcardTest : public ::testing::TestWithParam<Case> {};

TEST_P(WildcardTest, Matches) {
  const Case& c = GetParam();
  EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.matches)
      << "pattern \"" << c.pattern << "\" name \"" << c.name << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Rules, WildcardTest,
    ::testing::Values(
        // "name.*": the bare name, any extension, and a dot with nothing after it.
        Case{"report.txt.*", "report.txt", true}, Case{"report.txt.*", "report.txt.1", true},
        Case{"report.txt.*", "report.txt.17", true}, Case{"report.txt.*", "report.txt.", true},
        Case{"report.txt.*", "report.txt.bak", true},
        Case{"report.txt.*", "report.txt1", false},
        Case{"report.txt.*", "report.tx", false},
        Case{"report.txt.*", "xreport.txt.1", false},
        // Case does not count, including accented Latin-1 letters in UTF-8.
        Case{"REPORT.TXT.*", "report.txt.3", true}, Case{"*.PDB", "lumovw.pdb", true},
        Case{"caf\xC3\xa9.*", "CAF\xC3\x89.1", true},
        // '*' takes any run, the empty one too; '?' takes exactly one character.
        Case{"*", "", true}, Case{"*", "anything", true}, Case{"*.*", "noext", true},
        Case{"*.*", "a.b", true}, Case{"a*b*c", "aXXbYYc", true}, Case{"a*b*c", "aXXbYY", false},
        Case{"a*a", "a", false}, Case{"?", "x", true}, Case{"?", "", false},
        Case{"??", "x", false}, Case{"?.pdb", "\xC3\xa9.pdb", true},
        Case{"file.?", "file.1", true}, Case{"file.?", "file.12", false},
        // Plain characters compare exactly, '.' included.
        Case{"a.b", "aXb", false}, Case{"abc", "abcd", false}, Case{"", "", true},
        Case{"", "a", false}),
    [](const ::testing::TestParamInfo<Case>& row) { return "row" + std::to_string(row.index); });

TEST(WildcardLongInput, ManyStarsAgainstALongName) {
  const std::string name(5000, 'a');
  EXPECT_FALSE(WildcardMatch("*a*a*a*a*a*a*a*a*a*a*b", name));
  EXPECT_TRUE(WildcardMatch("*a*a*a*a*a*a*a*a*a*a*", name));
}

}  // namespace
}  // namespace brindle::files

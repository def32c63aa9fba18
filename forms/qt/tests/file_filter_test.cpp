/*
 * Checks how a "description|pattern|..." filter string turns into Qt name filters, one table row
 * per edge case. Blank patterns and spaces around patterns go, a pattern list already in the
 * description is replaced, and a description without a pattern gets "*".
 */
#include "forms/qt/file_filter.h"

#include <gtest/gtest.h>

namespace brindle::forms::qt {
namespace {

TEST(QtNameFiltersTest, ConvertsDescriptionPatternPairs) {
  struct Case {
    const char* filter;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {"Pilot databases|*.pdb", {"Pilot databases (*.pdb)"}},
      {"QIF files (*.qif)|*.qif|All files (*.*)|*.*", {"QIF files (*.qif)", "All files (*.*)"}},
      {"Text|*.txt;*.csv", {"Text (*.txt *.csv)"}},
      {"Text| *.txt ; ;*.csv ", {"Text (*.txt *.csv)"}},
      {"No pattern", {"No pattern (*)"}},
      {"Pictures|*.bmp|Odd", {"Pictures (*.bmp)", "Odd (*)"}},
      {"|*.pdb", {"*.pdb (*.pdb)"}},
      {"Shows old (*.dat)|*.pdb", {"Shows old (*.pdb)"}},
  };
  for (const Case& c : cases) {
    // Names the filter string in the output when its comparison fails.
    SCOPED_TRACE(c.filter);
    EXPECT_EQ(QtNameFilters(c.filter), c.expected);
  }
}

}  // namespace
}  // namespace brindle::forms::qt

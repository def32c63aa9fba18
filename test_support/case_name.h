// Parameterised tests over a table of cases: the fixture, and the names of the cases,
// made from the sentence that describes each case, so that a failure (and its CTest
// entry) names the situation.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>

namespace brindle::test_support {

// The fixture of a TEST_P over cases of type Case, on top of the fixture Fixture (a fresh
// one for every case):
//   using ClosingWithEdits = test_support::CasesOf<ManagerTest, ClosingCase>;
//   TEST_P(ClosingWithEdits, Case) { const ClosingCase& c = GetParam(); ... }
template <class Fixture, class Case>
class CasesOf : public Fixture, public ::testing::WithParamInterface<Case> {};

// text with every run of characters other than ASCII letters and digits turned into one
// '_' (none at either end), and a minus sign before a number spelt out: "missing value: 2"
// becomes "missing_value_2", "next -1 warns" "next_minus_1_warns". Never empty.
std::string CaseName(std::string_view text);

// CaseName of description as it is written to a stream (a number, a text).
template <class T>
std::string CaseNameOf(const T& description) {
  std::ostringstream text;
  text << description;
  return CaseName(text.str());
}

// For INSTANTIATE_TEST_SUITE_P: the name of a case whose description is its member what.
struct CaseNameOfWhat {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return CaseName(info.param.what);
  }
};

}  // namespace brindle::test_support

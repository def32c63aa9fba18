// The two export formats of the money viewer, as bytes: the Quicken interchange format
// (one bank account) and comma-separated values. Both are code-page text with CR LF line
// ends; transactions are written in the order given.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cashview/money.h"

namespace brindle::cashview {

// "!Type:Bank", then one block per transaction: D, P, T, N (check number not 0), M
// (memo not empty), L (type not 0), CX (cleared), ^. Every value has each run of CR and
// LF made one blank and its leading and trailing blanks removed, so that each field
// keeps to its one line. indices are record positions (MoneyDatabase::Trans).
std::string QifBytes(const MoneyDatabase& db, const std::vector<int>& indices,
                     std::string_view decimal = ".");

// Two title lines ("PilotCash", "Export of account: <name of account>"), the heading,
// then nine quoted fields per transaction. A double quote inside a field is doubled;
// CR LF inside notes stays inside the quotes.
std::string CsvBytes(const MoneyDatabase& db, int account, const std::vector<int>& indices,
                     std::string_view decimal = ".");

// Leading and trailing blanks removed; other white space stays.
std::string TrimBlanks(std::string_view text);

}  // namespace brindle::cashview

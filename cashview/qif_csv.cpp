/*
 * Turns chosen transactions into export text held in memory. Both exporters walk indices in order,
 * decode each record through the database and append its fields to one string. The QIF path sends
 * values through OneLine, because a line end would end the field; the CSV path quotes them instead
 * and keeps line ends.
 */
#include "cashview/qif_csv.h"

#include "cashview/numbers.h"
#include "cashview/texts.h"

namespace brindle::cashview {
namespace {

constexpr std::string_view kEol = "\r\n";

// A QIF value on one line: every run of CR and LF becomes one blank, then the blanks at
// either end go.
std::string OneLine(std::string_view text) {
  // Blanks beside a break are kept: "a \r\nb" comes out with two blanks between the letters.
  std::string out;
  out.reserve(text.size());
  bool inBreak = false;
  for (char c : text) {
    const bool lineEnd = c == '\r' || c == '\n';
    if (lineEnd && !inBreak) out += ' ';
    if (!lineEnd) out += c;
    inBreak = lineEnd;
  }
  return TrimBlanks(out);
}

void QifLine(std::string& out, char code, std::string_view value) {
  out += code;
  out += OneLine(value);
  out += kEol;
}

// Every field is quoted, so a comma in a value, even a decimal comma as in 12,5, does not split
// it. The value 5" is written as "5""".
void CsvField(std::string& out, std::string_view value, bool first = false) {
  if (!first) out += ',';
  out += '"';
  for (char c : value) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

// A code past the table gives an empty field, so the row keeps its nine columns.
std::string_view RepeatCsv(std::uint8_t code) {
  return code < kRepeatCsv.size() ? kRepeatCsv[code] : std::string_view();
}

}  // namespace

std::string TrimBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

std::string QifBytes(const MoneyDatabase& db, const std::vector<int>& indices,
                     std::string_view decimal) {
  std::string out(kQifHeader);
  out += kEol;
  for (int index : indices) {
    // A negative index turns into a huge position here, which Trans answers with
    // std::out_of_range.
    const Transaction t = db.Trans(static_cast<std::size_t>(index));
    QifLine(out, 'D', t.Date());
    QifLine(out, 'P', t.Desc());
    QifLine(out, 'T', GeneralNumber(t.fAmount, decimal));
    if (t.nCheckNo != 0) QifLine(out, 'N', std::to_string(t.nCheckNo));
    // Tested after OneLine, so notes made only of blanks and line ends write no M line.
    if (const std::string memo = OneLine(t.Notes()); !memo.empty()) QifLine(out, 'M', memo);
    if (t.bType != 0) QifLine(out, 'L', db.TypeName(t.bType));
    if (t.Cleared()) {
      out += "CX";
      out += kEol;
    }
    out += '^';
    out += kEol;
  }
  return out;
}

std::string CsvBytes(const MoneyDatabase& db, int account, const std::vector<int>& indices,
                     std::string_view decimal) {
  std::string out;
  CsvField(out, kCsvTitle, true);
  out += kEol;
  // An account outside 0 to 15 leaves the name empty rather than indexing past the array.
  const std::string name =
      account >= 0 && account < kCategoryCount ? db.asCatName[account] : std::string();
  CsvField(out, std::string(kCsvAccountTitle) + TrimBlanks(name), true);
  out += kEol;
  for (std::size_t i = 0; i < kCsvHeadings.size(); ++i) CsvField(out, kCsvHeadings[i], i == 0);
  out += kEol;
  for (int index : indices) {
    const Transaction t = db.Trans(static_cast<std::size_t>(index));
    // Only the outer blanks go: " 1/ 5/97" becomes "1/ 5/97".
    CsvField(out, TrimBlanks(t.Date()), true);
    CsvField(out, TrimBlanks(t.Time()));
    // Unlike in QIF, a check number of 0 is written, as "0", to hold its column.
    CsvField(out, std::to_string(t.nCheckNo));
    CsvField(out, TrimBlanks(t.Desc()));
    CsvField(out, GeneralNumber(t.fAmount, decimal));
    CsvField(out, t.Cleared() ? kYes : kNo);
    CsvField(out, TrimBlanks(db.TypeName(t.bType)));
    CsvField(out, RepeatCsv(t.bRepeat));
    CsvField(out, TrimBlanks(t.Notes()));
    out += kEol;
  }
  return out;
}

}  // namespace brindle::cashview

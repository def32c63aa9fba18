// The money application's database: the account and transaction-type names of its
// application-info block and one decoded Transaction per record. Toolkit-free; texts
// are the code page's 8-bit bytes as they stand in the file (after the line-end
// conversion), converted to UTF-8 only where they are shown.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace brindle::cashview {

inline constexpr int kCategoryCount = 16;
inline constexpr int kTypeCount = 20;
inline constexpr std::size_t kFixedRecordSize = 56;  // fixed part and the notes' terminator

// One money record, decoded. The longer texts are views into the text store of the
// MoneyDatabase that holds the transaction (a database of many small records then costs
// a few allocations, not several each); a Transaction made by hand may point anywhere.
struct Transaction {
  std::uint32_t lOffset = 0;  // record offset from the record list
  std::uint8_t bAttr = 0;     // attribute byte: category in the low 4 bits, 0x80 deleted
  std::uint8_t bFlags = 0;    // bit 0: cleared
  std::int32_t nCheckNo = 0;  // all 24 bits; 0 for none
  float fAmount = 0;
  float fBalance = 0;  // stored with the record; the list's Balance column
  std::int16_t nDay = 0;
  std::int16_t nMonth = 0;
  std::string sDate;  // " 1/ 5/97"
  std::string sTime;  // "9:5:0"
  std::uint8_t bRepeat = 0;
  std::uint8_t bReceipt = 0;  // bit 0: receipt
  std::uint8_t bType = 0;     // index into the type names
  std::string_view sDesc;     // CR LF line ends
  std::string_view sNotes;    // CR LF line ends
  std::string_view sLine;     // the line of the transaction list

  int Category() const { return bAttr & 0x0F; }
  bool Deleted() const { return (bAttr & 0x80) != 0; }
  bool Cleared() const { return (bFlags & 1) != 0; }
};

// Move-only: moving keeps the transactions' views valid, a copy could not.
struct MoneyDatabase {
  MoneyDatabase() = default;
  MoneyDatabase(MoneyDatabase&&) = default;
  MoneyDatabase& operator=(MoneyDatabase&&) = default;
  MoneyDatabase(const MoneyDatabase&) = delete;
  MoneyDatabase& operator=(const MoneyDatabase&) = delete;

  std::array<std::string, kCategoryCount> asCatName;
  std::array<std::string, kTypeCount> asTypeName;
  std::vector<Transaction> aTrans;  // by record-list position
  // What the transactions' texts point into; never changed once they do.
  std::unique_ptr<const std::string> texts;

  // The type name of a transaction's type index; empty above the last type.
  const std::string& TypeName(std::uint8_t type) const;
  // The account a window shows first when current is asked for: current when it has a
  // name, else the lowest-numbered named account, else 0 (no account has a name).
  int ShownAccount(int current) const;
};

// What went wrong while reading a database; where and what in context.
enum class MoneyError {
  kNone,
  kTruncatedHeader,
  kTruncatedList,
  kTruncatedAppInfo,   // the application-info block is cut short or lies outside the file
  kOffsetPastEnd,      // a record starts past the end of the file
  kDescendingOffsets,  // a record starts before the one in front of it
};

struct MoneyReadResult {
  MoneyDatabase database;  // empty unless complete: nothing of a damaged file is used
  MoneyError error = MoneyError::kNone;
  std::string context;  // "record 3", "the application-info block", "the record list"

  bool Complete() const { return error == MoneyError::kNone; }
  // One line for messages: "record 3 starts before the record in front of it".
  std::string Describe() const;
};

// Decodes a whole database from its file bytes. Damage (see MoneyError) refuses the
// whole file. A record shorter than the fixed part is decoded with the missing bytes
// read as zero. decimal is the decimal separator of the list lines' numbers.
MoneyReadResult ReadMoneyDatabase(std::string_view bytes, std::string_view decimal = ".");

// A name field with its trailing zero bytes removed.
std::string TrimNul(std::string_view field);

}  // namespace brindle::cashview

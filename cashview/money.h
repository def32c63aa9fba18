// The money application's database: the account and transaction-type names of its
// application-info block and one Transaction per record. Toolkit-free; texts are the
// code page's 8-bit bytes as they stand in the file (after the line-end conversion),
// converted to UTF-8 only where they are shown.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/status.h"

namespace brindle::cashview {

inline constexpr int kCategoryCount = 16;
inline constexpr int kTypeCount = 20;
inline constexpr std::size_t kFixedRecordSize = 56;  // fixed part and the notes' terminator

// One money record, decoded. The texts are made from the fields and from the record's
// own bytes when they are asked for.
struct Transaction {
  std::uint32_t lOffset = 0;  // record offset from the record list
  std::uint8_t bAttr = 0;     // attribute byte: category in the low 4 bits, 0x80 deleted
  std::uint8_t bFlags = 0;    // bit 0: cleared
  std::uint8_t bRepeat = 0;
  std::uint8_t bReceipt = 0;  // bit 0: receipt
  std::uint8_t bType = 0;     // index into the type names
  std::int32_t nCheckNo = 0;  // all 24 bits; 0 for none
  float fAmount = 0;
  float fBalance = 0;  // stored with the record; the list's Balance column
  std::int16_t nSecond = 0;
  std::int16_t nMinute = 0;
  std::int16_t nHour = 0;
  std::int16_t nDay = 0;
  std::int16_t nMonth = 0;
  std::int16_t nYear = 0;
  // The description and notes fields as the record holds them: handheld text (LF line
  // ends), ended by its first zero byte if it has one. Views into the file image of the
  // MoneyDatabase that decoded the transaction; a Transaction made by hand may point
  // anywhere.
  std::string_view sDescField;
  std::string_view sNotesField;

  int Category() const { return bAttr & 0x0F; }
  bool Deleted() const { return (bAttr & 0x80) != 0; }
  bool Cleared() const { return (bFlags & 1) != 0; }

  // sDate: month, day and year, each the last two characters of its number with a blank
  // in front of a number that is not negative (" 1/ 5/97").
  std::string Date() const;
  // sTime: hour, minute and second in plain decimal ("9:5:0").
  std::string Time() const;
  // sDesc and sNotes: the fields as PC text, with CR LF line ends.
  std::string Desc() const;
  std::string Notes() const;
  // sLine, the transaction's line in the list: the date (5), a blank, the description
  // (19), the amount (10), a blank and the balance (12); wider fields move the rest
  // right. decimal is the separator of its numbers. WriteLine writes it at at, which has
  // room for LineCapacity(decimal) bytes, and returns its end.
  void AppendLine(std::string& out, std::string_view decimal) const;
  char* WriteLine(char* at, std::string_view decimal) const;
  static std::size_t LineCapacity(std::string_view decimal);
};

// A database read whole. It keeps the file's bytes and decodes a record when it is asked
// for (aTrans(i) is Trans(i)): a load checks every record's place and decodes no more
// than the window shows. Move-only: moving keeps the views of the transactions handed
// out valid, a copy could not.
class MoneyDatabase {
 public:
  MoneyDatabase() = default;
  MoneyDatabase(MoneyDatabase&&) = default;
  MoneyDatabase& operator=(MoneyDatabase&&) = default;
  MoneyDatabase(const MoneyDatabase&) = delete;
  MoneyDatabase& operator=(const MoneyDatabase&) = delete;

  std::array<std::string, kCategoryCount> asCatName;
  std::array<std::string, kTypeCount> asTypeName;
  std::string sDecimal = ".";  // the separator of the list lines' numbers

  // The number of records, deleted ones included.
  std::size_t Count() const { return count_; }
  // Record i (by record-list position), decoded; its text fields point into this
  // database. std::out_of_range when i >= Count().
  Transaction Trans(std::size_t i) const;
  // The positions of the records of account that are not deleted, in record-list order.
  std::vector<int> Listed(int account) const;
  // The list line of record i, with the database's decimal separator.
  std::string Line(std::size_t i) const;
  // The same line written at at, which has room for Transaction::LineCapacity(sDecimal)
  // bytes; returns its end. Decodes no more of the record than the line shows. With
  // ascii given, *ascii is true when every byte of the line is below 0x80, found from
  // what it is made of (it may be false for a line that is ASCII after all).
  char* WriteLine(std::size_t i, char* at, bool* ascii = nullptr) const;

  // The type name of a transaction's type index; empty above the last type.
  const std::string& TypeName(std::uint8_t type) const;
  // The account a window shows first when current is asked for: current when it has a
  // name, else the lowest-numbered named account, else 0 (no account has a name).
  int ShownAccount(int current) const;

 private:
  friend struct MoneyReader;
  // The bytes of record i; std::out_of_range when i >= Count().
  std::string_view Record(std::size_t i) const;
  // The file's bytes, whose record list has been checked: offsets ascending, none past
  // the end. Never changed once set.
  std::unique_ptr<const std::string> image_;
  std::size_t count_ = 0;
};

// Decodes a whole database from its file bytes, which the database then keeps as its
// image (the view form copies them). Damage refuses the whole file, nothing of it is
// used, and the failure says where and what in one line: the header or the record list
// cut short, the application-info block cut short or outside the file, a record that
// starts past the end of the file or before the one in front of it ("record 3 starts
// before the record in front of it"). A record shorter than the fixed part is decoded
// with the missing bytes read as zero. decimal is the decimal separator of the list
// lines' numbers.
Result<MoneyDatabase> ReadMoneyDatabase(std::string bytes, std::string_view decimal = ".");
Result<MoneyDatabase> ReadMoneyDatabase(std::string_view bytes, std::string_view decimal = ".");

// A name field with its trailing zero bytes removed.
std::string TrimNul(std::string_view field);

}  // namespace brindle::cashview

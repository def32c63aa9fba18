#include "cashview/money.h"

#include <cstring>

#include "cashview/numbers.h"
#include "common/byte_cursor.h"
#include "common/conversions.h"
#include "common/pdb.h"

namespace brindle::cashview {
namespace {

// Where the money application's own part of the application-info block lies, counted
// from the category flags word (the gap of two bytes behind the record list comes
// before it).
constexpr std::size_t kNamesAt = 2;          // 16 category names of 16 bytes
constexpr std::size_t kTypeNamesAt = 278;    // 20 type names of 10 bytes
constexpr std::size_t kAppInfoNeeded = 478;  // flags word up to the last type name
constexpr std::size_t kListGap = 2;

std::uint8_t U8(std::string_view r, std::size_t at) { return static_cast<std::uint8_t>(r[at]); }
std::int16_t I16(std::string_view r, std::size_t at) {
  return static_cast<std::int16_t>((U8(r, at) << 8) | U8(r, at + 1));
}
std::int32_t I32(std::string_view r, std::size_t at) {
  return static_cast<std::int32_t>((std::uint32_t{U8(r, at)} << 24) | (std::uint32_t{U8(r, at + 1)} << 16) |
                                   (std::uint32_t{U8(r, at + 2)} << 8) | U8(r, at + 3));
}

float Amount(std::int32_t whole, std::int16_t hundredths) {
  return static_cast<float>(static_cast<double>(whole) + hundredths / 100.0);
}

// The last two characters of the number's text, with a blank in front of numbers that
// are not negative: 5 -> " 5", 1997 -> "97", -5 -> "-5".
void AppendTwo(std::string& out, int n) {
  const std::string text = (n >= 0 ? " " : "") + std::to_string(n);
  out.append(text, text.size() - 2, 2);
}

std::string Text(std::string_view field) {
  std::string s(field);
  AddCR(s);  // also cuts at the first zero byte
  return s;
}

MoneyReadResult Failed(MoneyError error, std::string context) {
  MoneyReadResult result;
  result.error = error;
  result.context = std::move(context);
  return result;
}

void ReadNames(std::string_view block, MoneyDatabase& db) {
  for (int i = 0; i < kCategoryCount; ++i) {
    db.asCatName[i] = TrimNul(block.substr(kNamesAt + 16 * static_cast<std::size_t>(i), 16));
  }
  for (int i = 0; i < kTypeCount; ++i) {
    db.asTypeName[i] = TrimNul(block.substr(kTypeNamesAt + 10 * static_cast<std::size_t>(i), 10));
  }
}

}  // namespace

const std::string& MoneyDatabase::TypeName(std::uint8_t type) const {
  static const std::string kNone;
  return type < kTypeCount ? asTypeName[type] : kNone;
}

int MoneyDatabase::ShownAccount(int current) const {
  if (current >= 0 && current < kCategoryCount && !asCatName[current].empty()) return current;
  for (int i = 0; i < kCategoryCount; ++i) {
    if (!asCatName[i].empty()) return i;
  }
  return 0;
}

std::string MoneyReadResult::Describe() const {
  switch (error) {
    case MoneyError::kNone: return "no error";
    case MoneyError::kTruncatedHeader:
    case MoneyError::kTruncatedList: return context + " is cut short";
    case MoneyError::kTruncatedAppInfo: return context + " is cut short or lies outside the file";
    case MoneyError::kOffsetPastEnd: return context + " starts past the end of the file";
    case MoneyError::kDescendingOffsets: return context + " starts before the record in front of it";
  }
  return context + ": unknown error";
}

std::string TrimNul(std::string_view field) {
  while (!field.empty() && field.back() == '\0') field.remove_suffix(1);
  return std::string(field);
}

Transaction DecodeTransaction(std::string_view record) {
  // A record shorter than its fixed part reads the missing bytes as zero.
  std::string padded;
  if (record.size() < kFixedRecordSize) {
    padded.assign(record);
    padded.resize(kFixedRecordSize, '\0');
    record = padded;
  }
  Transaction t;
  t.bFlags = U8(record, 0);
  std::int32_t check = 0;
  std::memcpy(&check, record.data() + 1, sizeof check);
  t.nCheckNo = SwapUInt(check);
  t.fAmount = Amount(I32(record, 4), I16(record, 12));
  t.fBalance = Amount(I32(record, 8), I16(record, 14));
  t.nDay = I16(record, 22);
  t.nMonth = I16(record, 24);
  t.sTime = std::to_string(I16(record, 20)) + ':' + std::to_string(I16(record, 18)) + ':' +
            std::to_string(I16(record, 16));
  AppendTwo(t.sDate, t.nMonth);
  t.sDate += '/';
  AppendTwo(t.sDate, t.nDay);
  t.sDate += '/';
  AppendTwo(t.sDate, I16(record, 26));
  t.bRepeat = U8(record, 30);
  t.bReceipt = U8(record, 31);
  t.bType = U8(record, 32);
  t.sDesc = Text(record.substr(36, 19));
  t.sNotes = Text(record.substr(55, record.size() - kFixedRecordSize));
  return t;
}

std::string ListLine(const Transaction& t, std::string_view decimal) {
  std::string date = std::to_string(t.nMonth) + '/';
  const std::string day = std::to_string(t.nDay);
  if (day.size() < 2) date += ' ';
  date += day;
  std::string line;
  line.reserve(64);
  if (date.size() < 5) line.append(5 - date.size(), ' ');
  line += date;
  line += ' ';
  line += t.sDesc;
  if (t.sDesc.size() < 19) line.append(19 - t.sDesc.size(), ' ');
  AppendFixed2(line, t.fAmount, 10, decimal);
  line += ' ';
  AppendFixed2(line, t.fBalance, 12, decimal);
  return line;
}

MoneyReadResult ReadMoneyDatabase(std::string_view bytes, std::string_view decimal) {
  ByteCursor cursor(bytes);
  std::uint32_t appInfoOffset = 0;
  std::uint16_t count = 0;  // a count above 32,767 is taken as it stands, unsigned
  if (!cursor.Seek(52) || !cursor.U32(&appInfoOffset) || !cursor.Seek(76) || !cursor.U16(&count)) {
    return Failed(MoneyError::kTruncatedHeader, "the header");
  }
  const std::size_t listEnd = kPdbHeaderSize + kPdbEntrySize * count;
  if (listEnd > bytes.size()) return Failed(MoneyError::kTruncatedList, "the record list");

  std::vector<PdbRecordEntry> entries(count);
  for (PdbRecordEntry& entry : entries) {
    cursor.U32(&entry.offset);
    cursor.U32(&entry.attributes);
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].offset > bytes.size()) {
      return Failed(MoneyError::kOffsetPastEnd, "record " + std::to_string(i));
    }
    if (i > 0 && entries[i].offset < entries[i - 1].offset) {
      return Failed(MoneyError::kDescendingOffsets, "record " + std::to_string(i));
    }
  }

  // The block normally follows the record list and its gap; a header that points
  // elsewhere points at the flags word.
  std::size_t flagsAt = listEnd + kListGap;
  if (appInfoOffset != 0 && appInfoOffset != flagsAt) flagsAt = appInfoOffset;
  const std::size_t blockLimit = entries.empty() ? bytes.size() : entries.front().offset;
  if (flagsAt < listEnd || flagsAt > blockLimit || blockLimit - flagsAt < kAppInfoNeeded) {
    return Failed(MoneyError::kTruncatedAppInfo, "the application-info block");
  }

  MoneyReadResult result;
  MoneyDatabase& db = result.database;
  ReadNames(bytes.substr(flagsAt, kAppInfoNeeded), db);
  db.aTrans.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::size_t start = entries[i].offset;
    const std::size_t end = i + 1 < entries.size() ? entries[i + 1].offset : bytes.size();
    Transaction t = DecodeTransaction(bytes.substr(start, end - start));
    t.lOffset = entries[i].offset;
    t.bAttr = static_cast<std::uint8_t>(entries[i].attributes >> 24);
    t.sLine = ListLine(t, decimal);
    db.aTrans.push_back(std::move(t));
  }
  return result;
}

}  // namespace brindle::cashview

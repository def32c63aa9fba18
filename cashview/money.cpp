#include "cashview/money.h"

#include <charconv>
#include <cstring>

#include "cashview/numbers.h"
#include "common/byte_cursor.h"
#include "common/conversions.h"  // SwapUInt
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
  return static_cast<std::int32_t>((std::uint32_t{U8(r, at)} << 24) |
                                   (std::uint32_t{U8(r, at + 1)} << 16) |
                                   (std::uint32_t{U8(r, at + 2)} << 8) | U8(r, at + 3));
}

float Amount(std::int32_t whole, std::int16_t hundredths) {
  return static_cast<float>(static_cast<double>(whole) + hundredths / 100.0);
}

char* Decimal(char* at, int n) { return std::to_chars(at, at + 12, n).ptr; }

// The last two characters of the number's text, with a blank in front of numbers that
// are not negative: 5 -> " 5", 1997 -> "97", -5 -> "-5".
char* Two(char* at, int n) {
  char text[16];
  text[0] = ' ';
  char* end = Decimal(text + 1, n);
  const char* from = n >= 0 ? text : text + 1;
  at[0] = end - from >= 2 ? end[-2] : ' ';
  at[1] = end[-1];
  return at + 2;
}

// Handheld text to PC text, appended: cut at the first zero byte, CR before every LF.
void AppendPcText(std::string& out, std::string_view field) {
  field = field.substr(0, field.find('\0'));
  std::size_t from = 0;
  for (std::size_t lf = field.find('\n'); lf != std::string_view::npos;
       lf = field.find('\n', from)) {
    out.append(field.substr(from, lf - from));
    out += "\r\n";
    from = lf + 1;
  }
  out.append(field.substr(from));
}

struct Span {
  std::size_t begin = 0;
  std::size_t size = 0;
};

// Where a transaction's texts lie in the text store while it is being filled.
struct TextSpans {
  Span desc, notes, line;
};

Span AppendSpan(std::string& store, std::string_view field) {
  const std::size_t begin = store.size();
  AppendPcText(store, field);
  return {begin, store.size() - begin};
}

void AppendLine(std::string& out, const Transaction& t, std::string_view desc,
                std::string_view decimal) {
  // Built in one piece: date (5), blank, description (19), amount (10), blank, balance
  // (12); wider fields move the rest right.
  char date[32];
  char* end = Decimal(date, t.nMonth);
  *end++ = '/';
  if (t.nDay >= 0 && t.nDay < 10) *end++ = ' ';
  end = Decimal(end, t.nDay);
  const auto size = static_cast<std::size_t>(end - date);
  char head[5 + 1 + 2 * 19 + 32];
  std::size_t n = 0;
  if (size < 5) {
    std::memset(head, ' ', 5 - size);
    n = 5 - size;
  }
  std::memcpy(head + n, date, size);
  n += size;
  head[n++] = ' ';
  std::memcpy(head + n, desc.data(), desc.size());
  n += desc.size();
  if (desc.size() < 19) {
    std::memset(head + n, ' ', 19 - desc.size());
    n += 19 - desc.size();
  }
  out.append(head, n);
  AppendFixed2(out, t.fAmount, 10, decimal);
  out += ' ';
  AppendFixed2(out, t.fBalance, 12, decimal);
}

// Decodes one record body; its texts go to the end of store.
Transaction Decode(std::string_view record, std::string& store, TextSpans* spans) {
  // A record shorter than its fixed part reads the missing bytes as zero.
  char padded[kFixedRecordSize];
  if (record.size() < kFixedRecordSize) {
    std::memset(padded, 0, sizeof padded);
    std::memcpy(padded, record.data(), record.size());
    record = std::string_view(padded, kFixedRecordSize);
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
  char text[40];
  char* end = Decimal(text, I16(record, 20));
  *end++ = ':';
  end = Decimal(end, I16(record, 18));
  *end++ = ':';
  end = Decimal(end, I16(record, 16));
  t.sTime.assign(text, end);
  end = Two(text, t.nMonth);
  *end++ = '/';
  end = Two(end, t.nDay);
  *end++ = '/';
  end = Two(end, I16(record, 26));
  t.sDate.assign(text, end);
  t.bRepeat = U8(record, 30);
  t.bReceipt = U8(record, 31);
  t.bType = U8(record, 32);
  spans->desc = AppendSpan(store, record.substr(36, 19));
  spans->notes = AppendSpan(store, record.substr(55, record.size() - kFixedRecordSize));
  return t;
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
    case MoneyError::kNone:
      return "no error";
    case MoneyError::kTruncatedHeader:
    case MoneyError::kTruncatedList:
      return context + " is cut short";
    case MoneyError::kTruncatedAppInfo:
      return context + " is cut short or lies outside the file";
    case MoneyError::kOffsetPastEnd:
      return context + " starts past the end of the file";
    case MoneyError::kDescendingOffsets:
      return context + " starts before the record in front of it";
  }
  return context + ": unknown error";
}

std::string TrimNul(std::string_view field) {
  while (!field.empty() && field.back() == '\0') field.remove_suffix(1);
  return std::string(field);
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
  // The texts of all transactions go to one store: the record bytes once more (a CR
  // may come with each LF) and one list line each.
  auto store = std::make_unique<std::string>();
  store->reserve(2 * (bytes.size() - blockLimit) + (48 + 2 * 19) * entries.size());
  std::vector<TextSpans> spans(entries.size());
  db.aTrans.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::size_t start = entries[i].offset;
    const std::size_t end = i + 1 < entries.size() ? entries[i + 1].offset : bytes.size();
    Transaction t = Decode(bytes.substr(start, end - start), *store, &spans[i]);
    t.lOffset = entries[i].offset;
    t.bAttr = static_cast<std::uint8_t>(entries[i].attributes >> 24);
    // At most 19 characters, each LF with its CR: a copy keeps the line's append from
    // reading the store it grows.
    char desc[2 * 19];
    store->copy(desc, spans[i].desc.size, spans[i].desc.begin);
    const std::size_t lineAt = store->size();
    AppendLine(*store, t, std::string_view(desc, spans[i].desc.size), decimal);
    spans[i].line = {lineAt, store->size() - lineAt};
    db.aTrans.push_back(std::move(t));
  }
  // The store is complete: now the views can point into it.
  const std::string_view texts = *store;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    Transaction& t = db.aTrans[i];
    t.sDesc = texts.substr(spans[i].desc.begin, spans[i].desc.size);
    t.sNotes = texts.substr(spans[i].notes.begin, spans[i].notes.size);
    t.sLine = texts.substr(spans[i].line.begin, spans[i].line.size);
  }
  db.texts = std::move(store);
  return result;
}

}  // namespace brindle::cashview

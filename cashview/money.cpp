#include "cashview/money.h"

#include <bit>
#include <charconv>
#include <cstring>
#include <stdexcept>

#include "cashview/numbers.h"
#include "common/byte_cursor.h"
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
constexpr std::size_t kDescAt = 36;
constexpr std::size_t kDescSize = 19;
constexpr std::size_t kNotesAt = 55;

// Big-endian numbers at p; the caller has checked that the bytes are there.
std::uint8_t U8(const char* p) { return static_cast<std::uint8_t>(*p); }
std::uint16_t U16(const char* p) {
  std::uint16_t v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap16(v);
  return v;
}
std::int16_t I16(const char* p) { return static_cast<std::int16_t>(U16(p)); }
std::uint32_t U32(const char* p) {
  std::uint32_t v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap32(v);
  return v;
}

// hundredths / 100.0 for the hundredths an amount usually has, -99 to 99: the same
// quotients, looked up rather than divided (a division takes as long as the rest of a
// list line's numbers).
struct Hundredths {
  double value[199];
  constexpr Hundredths() : value() {
    for (int h = -99; h <= 99; ++h) value[h + 99] = h / 100.0;
  }
};
constexpr Hundredths kHundredths;

float Amount(std::int32_t whole, std::int16_t hundredths) {
  const double part = hundredths >= -99 && hundredths <= 99 ? kHundredths.value[hundredths + 99]
                                                           : hundredths / 100.0;
  return static_cast<float>(static_cast<double>(whole) + part);
}

char* Decimal(char* at, int n) { return std::to_chars(at, at + 12, n).ptr; }

// " 0" to " 9" and "10" to "99": a date's month or day of the list line, which takes
// two characters whenever it lies between 0 and 99.
struct BlankLedPairs {
  char text[200];
  constexpr BlankLedPairs() : text() {
    for (int i = 0; i < 100; ++i) {
      text[2 * i] = i < 10 ? ' ' : static_cast<char>('0' + i / 10);
      text[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
  }
};
constexpr BlankLedPairs kBlankLedPairs;

// The last two characters of the number's text, with a blank in front of numbers that
// are not negative: 5 -> " 5", 1997 -> "97", -5 -> "-5".
char* Two(char* at, int n) {
  char text[16] = {' '};
  char* end = Decimal(text + 1, n);
  const char* from = n >= 0 ? text : text + 1;
  at[0] = end - from >= 2 ? end[-2] : ' ';
  at[1] = end[-1];
  return at + 2;
}

// Handheld text as PC text at at: cut at the first zero byte, CR before every LF. at
// has room for twice the field.
char* WritePcText(char* at, std::string_view field) {
  if (field.empty()) return at;
  if (const void* nul = std::memchr(field.data(), '\0', field.size())) {
    field = field.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - field.data()));
  }
  for (;;) {
    const void* lf = std::memchr(field.data(), '\n', field.size());
    const std::size_t run =
        lf == nullptr ? field.size()
                      : static_cast<std::size_t>(static_cast<const char*>(lf) - field.data());
    std::memcpy(at, field.data(), run);
    at += run;
    if (lf == nullptr) return at;
    *at++ = '\r';
    *at++ = '\n';
    field.remove_prefix(run + 1);
  }
}

std::string PcText(std::string_view field) {
  std::string out(2 * field.size(), '\0');
  out.resize(static_cast<std::size_t>(WritePcText(out.data(), field) - out.data()));
  return out;
}

// Bit 7 of each byte is set where word has a zero byte; the lowest one set is exact.
std::uint64_t ZeroBytes(std::uint64_t word) {
  return (word - 0x0101010101010101u) & ~word & 0x8080808080808080u;
}

// The position of the first byte of the 19-byte field at p that is zero, or that is a
// LF when lf is set; 19 for none. Eight bytes at a time.
std::size_t FirstOf19(const char* p, bool lf) {
  std::uint64_t words[3];
  std::memcpy(&words[0], p, 8);
  std::memcpy(&words[1], p + 8, 8);
  std::memcpy(&words[2], p + 11, 8);
  words[2] >>= 40;  // bytes 16 to 18; the zeros shifted in lie behind the field
  for (std::size_t i = 0; i < 3; ++i) {
    const std::uint64_t word = lf ? words[i] ^ 0x0A0A0A0A0A0A0A0Au : words[i];
    if (const std::uint64_t found = ZeroBytes(word)) {
      const std::size_t at = 8 * i + static_cast<std::size_t>(__builtin_ctzll(found)) / 8;
      return at < kDescSize ? at : kDescSize;
    }
  }
  return kDescSize;
}

// The top bits of the bytes of text, or-ed together: zero for ASCII. Eight bytes at a
// time, the last eight overlapping the ones before.
std::uint64_t HighBits(std::string_view text) {
  std::uint64_t high = 0;
  if (text.size() >= 8) {
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
      std::uint64_t word;
      std::memcpy(&word, text.data() + i, sizeof word);
      high |= word;
    }
    std::uint64_t last;
    std::memcpy(&last, text.data() + text.size() - 8, sizeof last);
    high |= last;
  } else {
    for (const char c : text) high |= static_cast<unsigned char>(c);
  }
  return high & 0x8080808080808080u;
}

// A description as PC text at at, filled with blanks to its 19 characters; at has room
// for twice the field and 19 bytes more.
char* WriteDesc(char* at, std::string_view field) {
  if constexpr (std::endian::native == std::endian::little) {
    if (field.size() == kDescSize) {
      const std::size_t size = FirstOf19(field.data(), false);
      // A whole field without a LF goes as it stands; its blanks are one store.
      if (size == 0 || FirstOf19(field.data(), true) >= size) {
        std::memcpy(at, field.data(), kDescSize);
        std::memcpy(at + size, "                   ", kDescSize);
        return at + kDescSize;
      }
    }
  }
  char* const start = at;
  at = WritePcText(at, field);
  while (at - start < static_cast<std::ptrdiff_t>(kDescSize)) *at++ = ' ';
  return at;
}

// A record's bytes with at least the fixed part: a record shorter than it is copied to
// padded with the missing bytes as zero.
const char* FixedPart(std::string_view record, char (&padded)[kFixedRecordSize]) {
  if (record.size() >= kFixedRecordSize) return record.data();
  std::memset(padded, 0, sizeof padded);
  std::memcpy(padded, record.data(), record.size());
  return padded;
}

// The fields of a record that its list line shows, from its fixed part r.
void DecodeLineFields(std::string_view record, const char* r, Transaction& t) {
  t.fAmount = Amount(static_cast<std::int32_t>(U32(r + 4)), I16(r + 12));
  t.fBalance = Amount(static_cast<std::int32_t>(U32(r + 8)), I16(r + 14));
  t.nDay = I16(r + 22);
  t.nMonth = I16(r + 24);
  // The texts stay where they are; missing bytes would only end them.
  if (record.size() > kDescAt) t.sDescField = record.substr(kDescAt, kDescSize);
}

// The fixed part of a record; a record shorter than it reads the missing bytes as zero.
void DecodeFixed(std::string_view record, Transaction& t) {
  char padded[kFixedRecordSize];
  const char* r = FixedPart(record, padded);
  DecodeLineFields(record, r, t);
  t.bFlags = U8(r);
  t.nCheckNo = static_cast<std::int32_t>(U32(r) & 0xFFFFFF);
  t.nSecond = I16(r + 16);
  t.nMinute = I16(r + 18);
  t.nHour = I16(r + 20);
  t.nYear = I16(r + 26);
  t.bRepeat = U8(r + 30);
  t.bReceipt = U8(r + 31);
  t.bType = U8(r + 32);
  if (record.size() >= kFixedRecordSize)
    t.sNotesField = record.substr(kNotesAt, record.size() - kFixedRecordSize);
}

// What went wrong while reading a database.
enum class MoneyError {
  kTruncatedHeader,
  kTruncatedList,
  kTruncatedAppInfo,   // the application-info block is cut short or lies outside the file
  kOffsetPastEnd,      // a record starts past the end of the file
  kDescendingOffsets,  // a record starts before the one in front of it
};

// One line for messages; context says where ("record 3", "the record list").
Status Failed(MoneyError error, const std::string& context) {
  switch (error) {
    case MoneyError::kTruncatedHeader:
    case MoneyError::kTruncatedList:
      return Status::Error(context + " is cut short");
    case MoneyError::kTruncatedAppInfo:
      return Status::Error(context + " is cut short or lies outside the file");
    case MoneyError::kOffsetPastEnd:
      return Status::Error(context + " starts past the end of the file");
    case MoneyError::kDescendingOffsets:
      return Status::Error(context + " starts before the record in front of it");
  }
  return Status::Error(context + ": unknown error");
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

std::string Transaction::Date() const {
  char text[8];
  char* end = Two(text, nMonth);
  *end++ = '/';
  end = Two(end, nDay);
  *end++ = '/';
  end = Two(end, nYear);
  return std::string(text, end);
}

std::string Transaction::Time() const {
  char text[3 * 6 + 2];
  char* end = Decimal(text, nHour);
  *end++ = ':';
  end = Decimal(end, nMinute);
  *end++ = ':';
  end = Decimal(end, nSecond);
  return std::string(text, end);
}

std::string Transaction::Desc() const { return PcText(sDescField); }
std::string Transaction::Notes() const { return PcText(sNotesField); }

std::size_t Transaction::LineCapacity(std::string_view decimal) {
  // The widest date (two numbers of six characters), the description with a CR before
  // every character (and room for its blanks written at once), the numbers and the
  // blanks.
  return 14 + 1 + 3 * kDescSize + Fixed2Size(10, decimal) + 1 + Fixed2Size(12, decimal);
}

namespace {

// The list line up to its amounts: the date, a blank and the description.
char* WriteDateAndDesc(char* at, std::int16_t nMonth, std::int16_t nDay, std::string_view desc) {
  if (nMonth >= 0 && nMonth < 100 && nDay >= 0 && nDay < 100) {
    // Every date of a real record: two characters each, in fixed-size stores.
    std::memcpy(at, kBlankLedPairs.text + 2 * nMonth, 2);
    at[2] = '/';
    std::memcpy(at + 3, kBlankLedPairs.text + 2 * nDay, 2);
    at += 5;
  } else {
    char date[16];
    char* end = Decimal(date, nMonth);
    *end++ = '/';
    if (nDay >= 0 && nDay < 10) *end++ = ' ';
    end = Decimal(end, nDay);
    for (auto size = end - date; size < 5; ++size) *at++ = ' ';
    for (const char* c = date; c != end; ++c) *at++ = *c;
  }
  *at++ = ' ';
  return WriteDesc(at, desc.substr(0, kDescSize));
}

// An amount's column of the list line straight from the record's whole and hundredths:
// the text of the float they make (Amount), without making it where that float is near
// enough to give the exact cents. Below 2^17 in magnitude a float is within 2^-8 of the
// value, which moves no amount by half a cent.
char* WriteAmount(char* at, std::int32_t whole, std::int16_t hundredths, std::size_t width,
                  std::string_view decimal) {
  if (whole > -100000 && whole < 100000 && hundredths >= -99 && hundredths <= 99) {
    return WriteCents(at, std::int64_t{whole} * 100 + hundredths, width, decimal);
  }
  return WriteFixed2(at, Amount(whole, hundredths), width, decimal);
}

}  // namespace

char* Transaction::WriteLine(char* at, std::string_view decimal) const {
  at = WriteDateAndDesc(at, nMonth, nDay, sDescField);
  at = WriteFixed2(at, fAmount, 10, decimal);
  *at++ = ' ';
  return WriteFixed2(at, fBalance, 12, decimal);
}

void Transaction::AppendLine(std::string& out, std::string_view decimal) const {
  const std::size_t start = out.size();
  out.resize(start + LineCapacity(decimal));
  const char* end = WriteLine(out.data() + start, decimal);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

std::string_view MoneyDatabase::Record(std::size_t i) const {
  if (i >= count_) throw std::out_of_range("record " + std::to_string(i) + " is not there");
  const std::string_view file = *image_;
  const char* entry = file.data() + kPdbHeaderSize + kPdbEntrySize * i;
  const std::size_t start = U32(entry);
  const std::size_t end = i + 1 < count_ ? U32(entry + kPdbEntrySize) : file.size();
  return file.substr(start, end - start);
}

Transaction MoneyDatabase::Trans(std::size_t i) const {
  const std::string_view record = Record(i);
  Transaction t;
  DecodeFixed(record, t);
  t.lOffset = static_cast<std::uint32_t>(record.data() - image_->data());
  t.bAttr = U8(image_->data() + kPdbHeaderSize + kPdbEntrySize * i + 4);
  return t;
}

char* MoneyDatabase::WriteLine(std::size_t i, char* at, bool* ascii) const {
  // Only the fields the line shows are decoded.
  const std::string_view record = Record(i);
  char padded[kFixedRecordSize];
  const char* r = FixedPart(record, padded);
  // As DecodeLineFields and Transaction::WriteLine would, without the floats.
  const std::string_view desc =
      record.size() > kDescAt ? record.substr(kDescAt, kDescSize) : std::string_view();
  // Dates, digits, signs and blanks are ASCII: the line is when its description field
  // and the separator are (the field is read where it lies, not the line written).
  if (ascii != nullptr) *ascii = (HighBits(desc) | HighBits(sDecimal)) == 0;
  at = WriteDateAndDesc(at, I16(r + 24), I16(r + 22), desc);
  at = WriteAmount(at, static_cast<std::int32_t>(U32(r + 4)), I16(r + 12), 10, sDecimal);
  *at++ = ' ';
  return WriteAmount(at, static_cast<std::int32_t>(U32(r + 8)), I16(r + 14), 12, sDecimal);
}

std::vector<int> MoneyDatabase::Listed(int account) const {
  std::vector<int> listed;
  if (count_ == 0 || account < 0 || account >= kCategoryCount) return listed;
  // Every position is written and the end moves on only for a match: accounts mixed at
  // random cost no mispredicted branch per record.
  listed.resize(count_);
  int* out = listed.data();
  const char* attr = image_->data() + kPdbHeaderSize + 4;
  const auto wanted = static_cast<std::uint8_t>(account);
  for (std::size_t i = 0; i < count_; ++i, attr += kPdbEntrySize) {
    *out = static_cast<int>(i);
    out += (U8(attr) & 0x8F) == wanted;
  }
  listed.resize(static_cast<std::size_t>(out - listed.data()));
  return listed;
}

std::string MoneyDatabase::Line(std::size_t i) const {
  std::string line;
  Trans(i).AppendLine(line, sDecimal);
  return line;
}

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

std::string TrimNul(std::string_view field) {
  while (!field.empty() && field.back() == '\0') field.remove_suffix(1);
  return std::string(field);
}

struct MoneyReader {
  static Result<MoneyDatabase> Read(std::string bytes, std::string_view decimal) {
    auto image = std::make_unique<const std::string>(std::move(bytes));
    const std::string_view file = *image;
    ByteCursor cursor(file);
    std::uint32_t appInfoOffset = 0;
    std::uint16_t count = 0;  // a count above 32,767 is taken as it stands, unsigned
    if (!cursor.Seek(52) || !cursor.U32(&appInfoOffset) || !cursor.Seek(76) ||
        !cursor.U16(&count)) {
      return Failed(MoneyError::kTruncatedHeader, "the header");
    }
    const std::size_t listEnd = kPdbHeaderSize + kPdbEntrySize * count;
    if (listEnd > file.size()) return Failed(MoneyError::kTruncatedList, "the record list");

    // Every record must lie inside the file, behind the one in front of it; then each
    // ends where the next begins and the records need no more checks. The list's bytes
    // are all there now.
    const char* entry = file.data() + kPdbHeaderSize;
    std::size_t previous = 0;
    for (std::size_t i = 0; i < count; ++i, entry += kPdbEntrySize) {
      const std::size_t offset = U32(entry);
      if (offset > file.size()) {
        return Failed(MoneyError::kOffsetPastEnd, "record " + std::to_string(i));
      }
      if (offset < previous) {
        return Failed(MoneyError::kDescendingOffsets, "record " + std::to_string(i));
      }
      previous = offset;
    }

    // The block normally follows the record list and its gap; a header that points
    // elsewhere points at the flags word.
    std::size_t flagsAt = listEnd + kListGap;
    if (appInfoOffset != 0 && appInfoOffset != flagsAt) flagsAt = appInfoOffset;
    const std::size_t blockLimit = count == 0 ? file.size() : U32(file.data() + kPdbHeaderSize);
    if (flagsAt < listEnd || flagsAt > blockLimit || blockLimit - flagsAt < kAppInfoNeeded) {
      return Failed(MoneyError::kTruncatedAppInfo, "the application-info block");
    }
    MoneyDatabase db;
    ReadNames(file.substr(flagsAt, kAppInfoNeeded), db);
    db.sDecimal = std::string(decimal);
    db.image_ = std::move(image);
    db.count_ = count;
    return db;
  }
};

Result<MoneyDatabase> ReadMoneyDatabase(std::string bytes, std::string_view decimal) {
  return MoneyReader::Read(std::move(bytes), decimal);
}

Result<MoneyDatabase> ReadMoneyDatabase(std::string_view bytes, std::string_view decimal) {
  return MoneyReader::Read(std::string(bytes), decimal);
}

}  // namespace brindle::cashview

/*
 * Serialises a money database into one string, front to back, with every number high byte first.
 * BuildMoneyDatabase makes the application-info block before the header, since the first record's
 * offset depends on its size. One pass then writes the list entries while MoneyRecordBytes makes
 * the bodies, which follow in the same order.
 */
#include "cashview/money_builder.h"

#include "common/pdb.h"

namespace brindle::cashview {
namespace {

void Put16(std::string& out, std::uint16_t v) {
  out += static_cast<char>(v >> 8);
  out += static_cast<char>(v & 0xFF);
}

void Put32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

// Text that fills size leaves no zero byte, so a 19-byte description is stored without a
// terminator.
void PutField(std::string& out, const std::string& text, std::size_t size) {
  std::string field = text.substr(0, size);
  field.resize(size, '\0');
  out += field;
}

}  // namespace

std::string MoneyRecordBytes(const MoneyRecordSpec& r) {
  std::string out;
  out += static_cast<char>(r.flags);
  out += static_cast<char>((r.checkNo >> 16) & 0xFF);
  out += static_cast<char>((r.checkNo >> 8) & 0xFF);
  out += static_cast<char>(r.checkNo & 0xFF);
  Put32(out, static_cast<std::uint32_t>(r.whole));
  Put32(out, static_cast<std::uint32_t>(r.balanceWhole));
  // Negative values keep their two's complement bits: -1 becomes FF FF. The closing zero holds two
  // bytes of the fixed layout.
  for (std::int16_t v : {r.hundredths, r.balanceHundredths, r.second, r.minute, r.hour, r.day,
                         r.month, r.year, std::int16_t{0}}) {
    Put16(out, static_cast<std::uint16_t>(v));
  }
  out += static_cast<char>(r.repeat);
  out += static_cast<char>(r.receipt);
  out += static_cast<char>(r.type);
  out.append(3, '\0');
  PutField(out, r.desc, 19);
  // Notes are not cut, so records vary in length; with empty notes this byte is the 56th, which
  // makes kFixedRecordSize.
  out += r.notes;
  out += '\0';
  return out;
}

std::string BuildMoneyDatabase(const std::array<std::string, kCategoryCount>& categories,
                               const std::array<std::string, kTypeCount>& types,
                               const std::vector<MoneyRecordSpec>& records) {
  const std::size_t count = records.size();
  const std::size_t listEnd = kPdbHeaderSize + kPdbEntrySize * count;
  std::string appInfo;
  Put16(appInfo, 0);  // category flags
  for (const std::string& name : categories) PutField(appInfo, name, 16);
  for (int i = 0; i < kCategoryCount; ++i) appInfo += static_cast<char>(i);  // category IDs
  appInfo += static_cast<char>(kCategoryCount - 1);
  appInfo += '\0';
  Put16(appInfo, 0);
  for (const std::string& name : types) PutField(appInfo, name, 10);

  std::string out;
  PutField(out, "CashDB", 32);
  Put32(out, 0x00000001);                               // attributes, version
  for (int i = 0; i < 4; ++i) Put32(out, 0xB5A3C1D0);   // dates, modification number
  Put32(out, static_cast<std::uint32_t>(listEnd + 2));  // application info
  Put32(out, 0);
  Put32(out, 0x44415441);  // DATA
  Put32(out, 0x436F696E);  // Coin
  Put32(out, 0);
  Put32(out, 0);
  Put16(out, static_cast<std::uint16_t>(count));
  // Running offset of the next record. The block takes 478 bytes (278 and 20 names of 10), so the
  // first record starts 480 after listEnd.
  std::size_t at = listEnd + 2 + appInfo.size();
  std::vector<std::string> bodies;
  bodies.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    bodies.push_back(MoneyRecordBytes(records[i]));
    Put32(out, static_cast<std::uint32_t>(at));
    // Attributes go in the top byte, a number counted from 1 below: 0x83 on the first record gives
    // 0x83000001.
    Put32(out, (std::uint32_t{records[i].attributes} << 24) | static_cast<std::uint32_t>(i + 1));
    at += bodies.back().size();
  }
  out.append(2, '\0');
  out += appInfo;
  for (const std::string& body : bodies) out += body;
  return out;
}

}  // namespace brindle::cashview

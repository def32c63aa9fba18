// Builds the bytes of a money database as the handheld's money application lays it out:
// header, record list, the two gap bytes, the application-info block (category block,
// then the type names) and the records. For the demo set-up, tests and benchmarks; the
// viewer itself never writes a database.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "cashview/money.h"

namespace brindle::cashview {

struct MoneyRecordSpec {
  std::uint8_t attributes = 0;  // the record list's attribute byte: account, 0x80 deleted
  std::uint8_t flags = 0;       // bit 0: cleared
  std::uint32_t checkNo = 0;    // 24 bits
  std::int32_t whole = 0;
  std::int16_t hundredths = 0;
  std::int32_t balanceWhole = 0;
  std::int16_t balanceHundredths = 0;
  std::int16_t hour = 0, minute = 0, second = 0;
  std::int16_t day = 1, month = 1, year = 1997;
  std::uint8_t repeat = 0, receipt = 0, type = 0;
  std::string desc{};   // at most 19 bytes; a shorter one is ended by a zero byte
  std::string notes{};  // handheld text (LF line ends); a zero byte ends it
};

// The bytes of one record.
std::string MoneyRecordBytes(const MoneyRecordSpec& record);

// A whole database. Names longer than their field (16 and 10 bytes) are cut.
std::string BuildMoneyDatabase(const std::array<std::string, kCategoryCount>& categories,
                               const std::array<std::string, kTypeCount>& types,
                               const std::vector<MoneyRecordSpec>& records);

}  // namespace brindle::cashview

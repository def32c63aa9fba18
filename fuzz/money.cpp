/*
 * Feeds arbitrary bytes to the money database reader: a refusal must carry a message, while an
 * accepted database must keep its count and text limits and export to QIF and CSV with the right
 * first line.
 */
#include "cashview/money.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "cashview/qif_csv.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace brindle::cashview;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const brindle::Result<MoneyDatabase> read = ReadMoneyDatabase(bytes);
  if (!read.ok()) {
    if (read.message().empty()) std::abort();
    return 0;
  }
  const MoneyDatabase& db = *read;
  // The record count is read high byte first: bytes 1 and 2 give 258. Input under 78 bytes has no
  // such field, so an accepted one must hold no records.
  const std::size_t count = size >= 78 ? (std::size_t{data[76]} << 8 | data[77]) : 0;
  if (db.Count() != count) std::abort();
  std::vector<int> all;
  for (std::size_t i = 0; i < db.Count(); ++i) {
    // Every text is made from the record's own bytes.
    const Transaction t = db.Trans(i);
    if (t.sDescField.size() > 19 || t.Desc().size() > 38 || t.Notes().size() > 2 * size)
      std::abort();
    if (db.Line(i).size() < 48 || t.Date().size() != 8) std::abort();
    all.push_back(static_cast<int>(i));
  }
  const std::string qif = QifBytes(db, all);
  const std::string csv = CsvBytes(db, 0, all);
  if (qif.rfind("!Type:Bank\r\n", 0) != 0 || csv.rfind("\"PilotCash\"\r\n", 0) != 0) std::abort();
  return 0;
}

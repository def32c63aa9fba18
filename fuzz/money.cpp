#include "cashview/money.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "cashview/qif_csv.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace brindle::cashview;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const MoneyReadResult read = ReadMoneyDatabase(bytes);
  const MoneyDatabase& db = read.database;
  if (!read.Complete()) {
    // Nothing of a damaged file is kept.
    if (!db.aTrans.empty() || read.Describe().empty()) std::abort();
    return 0;
  }
  const std::size_t count = size >= 78 ? (std::size_t{data[76]} << 8 | data[77]) : 0;
  if (db.aTrans.size() != count) std::abort();
  std::vector<int> all;
  for (std::size_t i = 0; i < db.aTrans.size(); ++i) {
    const Transaction& t = db.aTrans[i];
    // Every text lies in the database's own store.
    for (std::string_view text : {t.sDesc, t.sNotes, t.sLine}) {
      if (!text.empty() && (text.data() < db.texts->data() ||
                            text.data() + text.size() > db.texts->data() + db.texts->size())) {
        std::abort();
      }
    }
    if (t.sLine.size() < 48 || t.sDate.size() != 8) std::abort();
    all.push_back(static_cast<int>(i));
  }
  const std::string qif = QifBytes(db, all);
  const std::string csv = CsvBytes(db, 0, all);
  if (qif.rfind("!Type:Bank\r\n", 0) != 0 || csv.rfind("\"PilotCash\"\r\n", 0) != 0) std::abort();
  return 0;
}

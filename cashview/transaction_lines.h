// The lines of CashView's transaction list as the window shows them (UTF-8), made when
// something first reads them rather than when the list is filled: of the thousands of
// lines of a large account a window shows a few dozen, and a load waits for none of the
// others. Also the conversion of the database's other texts for the window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cashview/money.h"
#include "forms/controls.h"

namespace brindle::cashview {

// Code-page text in UTF-8, as the window shows it.
std::string Shown(std::string_view text);

// The list lines of one loaded database, keyed by record index: a line is written the
// first time it is asked for and kept as long as the source lives, so switching accounts
// back and forth makes no line twice. Each text stays where it is once made.
class TransactionLines : public forms::ListBox::LineTexts {
 public:
  // db is read whenever a line is made, so it must stay as it is while the source is in
  // use: its owner empties the list and drops the source before it replaces db.
  explicit TransactionLines(const MoneyDatabase& db) : db_(db) {}

  // The line of record key, Shown; empty for a key that is no record.
  std::string_view Text(std::int32_t key) const override;

 private:
  std::string_view Make(std::size_t record) const;
  // size bytes of room at the end of the last block, in a new block if they do not fit.
  char* Room(std::size_t size) const;

  const MoneyDatabase& db_;
  // Line i once made; no data before. Sized at the first line asked for.
  mutable std::vector<std::string_view> lines_;
  mutable std::vector<std::unique_ptr<char[]>> blocks_;
  mutable std::size_t blockSize_ = 0;
  mutable std::size_t used_ = 0;
};

}  // namespace brindle::cashview

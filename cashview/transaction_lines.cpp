#include "cashview/transaction_lines.h"

#include <algorithm>
#include <cstring>

#include "platform/codepage/codepage.h"

namespace brindle::cashview {
namespace {

// Whether the code page keeps ASCII as it is: a text of ASCII bytes then needs no
// conversion to be shown in UTF-8.
bool AsciiKept() {
  static const bool kept = [] {
    const codepage::CodePage& page = codepage::Current();
    for (unsigned char b = 0; b < 0x80; ++b) {
      if (page.Decode(b) != b) return false;
    }
    return true;
  }();
  return kept;
}

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Whether a code-page text must be converted to be shown in UTF-8.
bool NeedsConversion(std::string_view text) { return !AsciiKept() || !IsAscii(text); }

// The first block holds the few dozen lines a window shows at first; each next one is
// twice the size of the one before, up to kMaxBlock.
constexpr std::size_t kFirstBlock = std::size_t{4} << 10;
constexpr std::size_t kMaxBlock = std::size_t{256} << 10;

}  // namespace

std::string Shown(std::string_view text) {
  return NeedsConversion(text) ? codepage::ToUtf8(text) : std::string(text);
}

std::string_view TransactionLines::Text(std::int32_t key) const {
  if (key < 0 || static_cast<std::size_t>(key) >= db_.Count()) return {};
  if (lines_.empty()) lines_.resize(db_.Count());
  std::string_view& line = lines_[static_cast<std::size_t>(key)];
  if (line.data() == nullptr) line = Make(static_cast<std::size_t>(key));
  return line;
}

std::string_view TransactionLines::Make(std::size_t record) const {
  char* const start = Room(Transaction::LineCapacity(db_.sDecimal));
  bool ascii = false;
  const char* const end = db_.WriteLine(record, start, &ascii);
  const std::string_view line(start, static_cast<std::size_t>(end - start));
  if ((ascii && AsciiKept()) || !NeedsConversion(line)) {
    used_ += line.size();
    return line;
  }
  // The line as written is left behind where it lies; its UTF-8 form takes its place.
  const std::string utf8 = codepage::ToUtf8(line);
  char* const at = Room(utf8.size());
  std::memcpy(at, utf8.data(), utf8.size());
  used_ += utf8.size();
  return {at, utf8.size()};
}

char* TransactionLines::Room(std::size_t size) const {
  if (blockSize_ - used_ < size) {
    const std::size_t next = blocks_.empty() ? kFirstBlock : std::min(2 * blockSize_, kMaxBlock);
    blockSize_ = std::max(size, next);
    // Not cleared: every byte of a line is written before it is read.
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(blockSize_));
    used_ = 0;
  }
  return blocks_.back().get() + used_;
}

}  // namespace brindle::cashview

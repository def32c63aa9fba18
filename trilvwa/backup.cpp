// Numbered backup copies of a file: file.1, file.2, ...; the newest has the highest
// number and the lowest numbers are pruned first.
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/codepage/codepage.h"
#include "platform/files/files.h"
#include "trilvwa/trilvwa.h"

namespace {

// Names are formed in buffers of 260 bytes, terminator included.
constexpr std::size_t kMaxName = 259;

// The number of a found name: the leading decimal number of the text behind its last
// dot, as atoi reads it (blanks, a sign, digits; 0 without digits), held to 32 bits.
std::int64_t CopyNumber(const std::string& name) {
  const auto dot = name.rfind('.');
  if (dot == std::string::npos) return 0;
  std::size_t at = dot + 1;
  while (at < name.size() && std::strchr(" \t\n\v\f\r", name[at]) != nullptr && name[at] != 0) {
    ++at;
  }
  bool negative = false;
  if (at < name.size() && (name[at] == '+' || name[at] == '-')) negative = name[at++] == '-';
  std::int64_t value = 0;
  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  for (; at < name.size() && name[at] >= '0' && name[at] <= '9'; ++at) {
    value = value * 10 + (name[at] - '0');
    if (value > kLimit) value = kLimit;
  }
  if (negative) return -value;
  return value < kLimit ? value : kLimit - 1;
}

struct Matches {
  std::int64_t count = 0;
  std::int64_t highest = 0;  // the search starts from 0
  std::int64_t lowest = 0;
};

Matches FindCopies(const std::string& pattern) {
  const std::vector<std::string> names =
      brindle::files::FindFiles(brindle::codepage::ToUtf8(pattern));
  Matches m;
  m.count = static_cast<std::int64_t>(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::int64_t number = CopyNumber(names[i]);
    if (number > m.highest) m.highest = number;
    if (i == 0 || number < m.lowest) m.lowest = number;
  }
  return m;
}

std::string CopyName(const std::string& file, std::int64_t number) {
  return file + "." + std::to_string(number);
}

}  // namespace

TRILVWA_API std::int32_t TRILVWA_CALL MakeBackupFiles(const char* pszFile,
                                                      std::int32_t nLimit) {
  const std::string file = pszFile;
  const std::string pattern = file + ".*";
  if (pattern.size() > kMaxName) return 0;
  if (brindle::files::FindFiles(brindle::codepage::ToUtf8(file)).empty()) return 0;

  const Matches before = FindCopies(pattern);
  const std::string newest = CopyName(file, before.highest + 1);
  if (newest.size() > kMaxName) return 0;
  if (!brindle::files::MoveFile(brindle::codepage::ToUtf8(file),
                                brindle::codepage::ToUtf8(newest))) {
    return 0;
  }

  std::int64_t total = before.count + 1;
  while (total >= nLimit) {
    const Matches now = FindCopies(pattern);
    if (now.count == 0) return 1;
    total = now.count;
    // The lowest number may belong to a name that is no numbered copy (a stray
    // file.bak counts 0); its copy name then does not exist and pruning ends.
    const std::string oldest = CopyName(file, now.lowest);
    if (oldest.size() > kMaxName) break;
    if (!brindle::files::DeleteFile(brindle::codepage::ToUtf8(oldest))) break;
  }
  return static_cast<std::int32_t>(total);
}

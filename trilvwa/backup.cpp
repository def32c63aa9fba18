// Numbered backup copies of a file: file.1, file.2, ...; the newest has the highest
// number and the lowest numbers are pruned first.
#include <algorithm>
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

// One name of the search "file.*", with its number.
struct Found {
  std::int64_t number;
  std::string name;  // UTF-8, as the folder holds it
};

// Every name that matches file followed by ".*", the file's own name taken literally:
// the folder is read once, here, and the rest of the routine keeps this list up to date
// as it renames and deletes.
std::vector<Found> FindCopies(const std::string& fileUtf8) {
  std::vector<Found> found;
  for (std::string& name : brindle::files::FindNameWithExtensions(fileUtf8)) {
    const std::int64_t number = CopyNumber(name);
    found.push_back({number, std::move(name)});
  }
  return found;
}

std::string CopyName(const std::string& file, std::int64_t number) {
  return file + "." + std::to_string(number);
}

std::string LastComponent(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The entry of [first, last) that a path ending in name opens, as ResolvePath picks it:
// the exact spelling, else the smallest name equal without regard to case; last if none.
template <typename It>
It Resolved(It first, It last, const std::string& name) {
  It chosen = last;
  for (It at = first; at != last; ++at) {
    if (at->name == name) return at;
    if (brindle::files::SameFileName(at->name, name) &&
        (chosen == last || at->name < chosen->name)) {
      chosen = at;
    }
  }
  return chosen;
}

}  // namespace

TRILVWA_API std::int32_t TRILVWA_CALL MakeBackupFiles(const char* pszFile,
                                                      std::int32_t nLimit) {
  using brindle::codepage::ToUtf8;
  const std::string file = pszFile;
  if (file.size() + 2 > kMaxName) return 0;  // the pattern file.* must fit
  const std::string fileUtf8 = ToUtf8(file);

  std::vector<Found> copies = FindCopies(fileUtf8);
  const auto live = Resolved(copies.begin(), copies.end(), LastComponent(fileUtf8));
  if (live == copies.end()) return 0;
  std::int64_t highest = 0;
  for (const Found& copy : copies) highest = std::max(highest, copy.number);
  const std::string newest = CopyName(file, highest + 1);
  if (newest.size() > kMaxName) return 0;
  if (!brindle::files::MoveFile(fileUtf8, ToUtf8(newest)).ok()) return 0;
  const std::int64_t count = static_cast<std::int64_t>(copies.size());
  *live = {highest + 1, LastComponent(ToUtf8(newest))};

  // Lowest numbers first; each deletion removes the front of the list.
  std::stable_sort(copies.begin(), copies.end(),
                   [](const Found& a, const Found& b) { return a.number < b.number; });
  auto front = copies.begin();
  std::int64_t total = count + 1;
  while (total >= nLimit) {
    if (front == copies.end()) return 1;
    total = copies.end() - front;
    // The lowest number may belong to a name that is no numbered copy (a stray
    // file.bak counts 0); its copy name then does not exist and pruning ends.
    const std::string oldest = CopyName(file, front->number);
    if (oldest.size() > kMaxName) break;
    const std::string oldestUtf8 = ToUtf8(oldest);
    if (!brindle::files::DeleteFile(oldestUtf8).ok()) break;
    auto runEnd = front;
    while (runEnd != copies.end() && runEnd->number == front->number) ++runEnd;
    const auto gone = Resolved(front, runEnd, LastComponent(oldestUtf8));
    if (gone == runEnd) continue;  // changed behind our back: the next deletion fails
    std::iter_swap(front, gone);
    ++front;
  }
  return static_cast<std::int32_t>(total);
}

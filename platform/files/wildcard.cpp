#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/files/internal.h"
#include "platform/files/files.h"

namespace brindle::files {
namespace {

// Classic two-pointer match with backtracking to the last '*': linear in practice and
// never recursive, so long names and patterns cost no stack.
bool Match(const std::vector<char32_t>& p, const std::vector<char32_t>& n) {
  std::size_t pi = 0, ni = 0;
  std::size_t star = std::vector<char32_t>::size_type(-1), resume = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == U'?' || (p[pi] != U'*' && p[pi] == n[ni]))) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == U'*') {
      star = pi++;
      resume = ni;
    } else if (star != std::vector<char32_t>::size_type(-1)) {
      pi = star + 1;
      ni = ++resume;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == U'*') ++pi;
  return pi == p.size();
}

}  // namespace

bool WildcardMatch(const std::string& pattern, const std::string& name) {
  std::vector<char32_t> p = detail::FoldedCodePoints(pattern);
  const std::vector<char32_t> n = detail::FoldedCodePoints(name);
  if (Match(p, n)) return true;
  // "name.*" stands for the name with any extension, and no extension is one of them.
  if (p.size() >= 2 && p[p.size() - 2] == U'.' && p.back() == U'*') {
    p.resize(p.size() - 2);
    return Match(p, n);
  }
  return false;
}

std::vector<std::string> FindFiles(const std::string& pattern) {
  return detail::FindInFolder(pattern, WildcardMatch);
}

std::vector<std::string> FindNameWithExtensions(const std::string& path) {
  return detail::FindInFolder(path, [](const std::string& base, const std::string& name) {
    const std::vector<char32_t> wanted = detail::FoldedCodePoints(base);
    const std::vector<char32_t> got = detail::FoldedCodePoints(name);
    if (got.size() < wanted.size() || !std::equal(wanted.begin(), wanted.end(), got.begin())) {
      return false;
    }
    return got.size() == wanted.size() || got[wanted.size()] == U'.';
  });
}

bool SameFileName(const std::string& a, const std::string& b) { return detail::EqualNoCase(a, b); }

}  // namespace brindle::files

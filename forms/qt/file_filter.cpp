/*
 * Cuts the filter text at each '|' and takes the parts in twos, a description and then its
 * patterns, to build one entry per pair. Blanks around either are dropped on the way.
 */
#include "forms/qt/file_filter.h"

namespace brindle::forms::qt {

namespace {

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  // For a text of blanks alone, substr below would get npos as its start and throw.
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string::size_type start = 0;
  // Empty parts are kept, so "A||B|*.b" gives four parts and B still pairs with its own pattern.
  while (true) {
    const auto end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return parts;
}

}  // namespace

std::vector<std::string> QtNameFilters(const std::string& filter) {
  std::vector<std::string> out;
  if (filter.empty()) return out;
  const std::vector<std::string> parts = Split(filter, '|');
  for (size_t i = 0; i < parts.size(); i += 2) {
    std::string description = Trim(parts[i]);
    std::string patterns;
    if (i + 1 < parts.size()) {
      for (const std::string& pattern : Split(parts[i + 1], ';')) {
        const std::string one = Trim(pattern);
        if (one.empty()) continue;
        if (!patterns.empty()) patterns += ' ';
        patterns += one;
      }
    }
    if (patterns.empty()) patterns = "*";
    // Qt reads the patterns from the last parentheses, so a description that already
    // shows them would otherwise show them twice.
    if (!description.empty() && description.back() == ')') {
      const auto open = description.rfind('(');
      if (open != std::string::npos) description = Trim(description.substr(0, open));
    }
    // Reached also when the description was nothing but parentheses: "(*.txt)|*.txt" becomes
    // "*.txt (*.txt)".
    if (description.empty()) description = patterns;
    out.push_back(description + " (" + patterns + ")");
  }
  return out;
}

}  // namespace brindle::forms::qt

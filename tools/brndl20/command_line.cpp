// Command lines of Execute mode, split as Windows splits one.
#include <string>
#include <vector>

#include "tools/brndl20/steps.h"

namespace brindle::brndl20 {

std::vector<std::string> SplitCommandLine(const std::string& commandLine) {
  std::vector<std::string> args;
  std::string current;
  bool inArg = false;
  bool quoted = false;
  for (std::size_t i = 0; i < commandLine.size(); ++i) {
    const char c = commandLine[i];
    // A run of backslashes is taken whole, since its meaning depends on what ends it: a\\\"b has a
    // run of 3 before a quote, giving one backslash and a literal quote.
    if (c == '\\') {
      std::size_t run = 0;
      while (i + run < commandLine.size() && commandLine[i + run] == '\\') ++run;
      const bool beforeQuote = i + run < commandLine.size() && commandLine[i + run] == '"';
      current.append(beforeQuote ? run / 2 : run, '\\');
      inArg = true;
      i += run;
      if (beforeQuote && run % 2 == 1) {
        current += '"';  // an escaped quote
      } else {
        // The loop's ++i would skip a character here; after an escaped quote that skip is wanted.
        --i;  // the quote, or whatever follows, is read next
      }
    } else if (c == '"') {
      inArg = true;
      if (quoted && i + 1 < commandLine.size() && commandLine[i + 1] == '"') {
        current += '"';
        ++i;
      } else {
        quoted = !quoted;
      }
    } else if ((c == ' ' || c == '\t') && !quoted) {
      // Testing inArg and not current keeps an empty argument: "" sets inArg but adds no text.
      if (inArg) args.push_back(std::move(current));
      current.clear();
      inArg = false;
    } else {
      current += c;
      inArg = true;
    }
  }
  // An unclosed quote simply ends with the line.
  if (inArg) args.push_back(std::move(current));
  return args;
}

}  // namespace brindle::brndl20

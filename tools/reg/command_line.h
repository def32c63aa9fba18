// What the commands share: their parsed options, the streams, the question and the
// system code page as a .reg codec.
#pragma once

#include <array>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codepage/codepage.h"
#include "tools/reg/regfile.h"

namespace brindle::reg {

struct Options {
  std::vector<std::string> operands;  // KEY, FILE
  std::optional<std::string> valueName;  // /v
  bool defaultValue = false;             // /ve
  bool allValues = false;                // /va
  bool recurse = false;                  // /s
  bool force = false;                    // /f
  bool overwriteFile = false;            // /y
  std::optional<std::string> type;       // /t
  std::optional<std::string> data;       // /d
};

struct Console {
  std::istream& in;
  std::ostream& out;
  std::ostream& err;

  // Asks a Yes/No question on out and reads one line; only "yes" or "y" (any case)
  // is Yes.
  bool Confirm(std::string_view question);
  int Fail(std::string_view line);  // prints the line on err, returns 1
  int Succeed();                    // prints the success line on out, returns 0
};

// ASCII letters compared without case: roots, type names, option names.
inline bool EqualsAsciiNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The system code page (platform/codepage) for the .reg reader and writer, and for
// what query prints. Takes the code page as it is when made.
class SystemCodec final : public regfile::Codec {
 public:
  SystemCodec();
  std::string ToUtf8(std::string_view bytes) const override;
  std::string FromUtf8(std::string_view utf8, std::size_t* unmappable) const override;
  // From the code page's table of each byte's UTF-8, as the hot paths of query and
  // export need it.
  void AppendUtf8(std::string_view bytes, std::string* out) const override;
  // From a table of each byte's UTF-16LE, made once.
  void AppendUtf16Le(std::string_view bytes, std::string* out) const override;
  std::string Name() const override;

 private:
  const codepage::CodePage& page_;  // the process's, chosen once
  std::array<std::array<char, 4>, 256> utf16_{};
  std::array<unsigned char, 256> size16_{};
};

int Query(const Options& options, Console& console);
int Add(const Options& options, Console& console);
int Delete(const Options& options, Console& console);
int Import(const Options& options, Console& console);
int Export(const Options& options, Console& console);

// The line for a registry call that failed with status.
std::string RegistryError(std::string_view what, long status);

}  // namespace brindle::reg

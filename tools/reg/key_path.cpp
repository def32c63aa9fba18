#include "tools/reg/key_path.h"

#include "platform/codepage/codepage.h"
#include "tools/reg/command_line.h"
#include "tools/reg/messages.h"
#include "tools/reg/regfile_syntax.h"

namespace brindle::reg {
namespace {

bool ToCodePage(std::string_view utf8, std::string* bytes, std::string_view what,
                std::string* error) {
  std::size_t unmappable = 0;
  *bytes = codepage::FromUtf8(utf8, &unmappable);
  if (unmappable == 0) return true;
  *error = "ERROR: The " + std::string(what) + " has characters that the code page " +
           codepage::Name() + " cannot hold.";
  return false;
}

}  // namespace

bool ParseKeyPath(std::string_view arg, KeyPath* key, std::string* error) {
  const std::size_t slash = arg.find('\\');
  const std::string_view root = arg.substr(0, slash);
  if (!EqualsAsciiNoCase(root, "HKCU") && !EqualsAsciiNoCase(root, regfile::kRoot)) {
    *error = std::string(text::kOnlyCurrentUser);
    return false;
  }
  std::string_view rest = slash == std::string_view::npos ? "" : arg.substr(slash + 1);
  if (!rest.empty() && rest.back() == '\\') rest.remove_suffix(1);
  for (std::size_t i = 0; i <= rest.size() && !rest.empty(); ++i) {
    const bool boundary = i == rest.size() || rest[i] == '\\';
    if (boundary && (i == 0 || rest[i - 1] == '\\')) {
      *error = std::string(text::kInvalidKey);
      return false;
    }
  }
  if (!ToCodePage(rest, &key->path, "key name", error)) return false;
  key->display = regfile::FullKeyName(rest);
  return true;
}

bool ParseValueName(std::string_view arg, std::string* name, std::string* error) {
  return ToCodePage(arg, name, "value name", error);
}

}  // namespace brindle::reg

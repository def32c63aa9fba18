#include "tools/reg/key_path.h"

#include "platform/codepage/codepage.h"
#include "tools/reg/command_line.h"
#include "tools/reg/messages.h"
#include "tools/reg/regfile_syntax.h"

namespace brindle::reg {
namespace {

Result<std::string> ToCodePage(std::string_view utf8, std::string_view what) {
  std::size_t unmappable = 0;
  std::string bytes = codepage::FromUtf8(utf8, &unmappable);
  if (unmappable == 0) return bytes;
  return Status::Error("ERROR: The " + std::string(what) + " has characters that the code page " +
                       codepage::Name() + " cannot hold.");
}

}  // namespace

Result<KeyPath> ParseKeyPath(std::string_view arg) {
  const std::size_t slash = arg.find('\\');
  const std::string_view root = arg.substr(0, slash);
  if (!EqualsAsciiNoCase(root, "HKCU") && !EqualsAsciiNoCase(root, regfile::kRoot)) {
    return Status::Error(std::string(text::kOnlyCurrentUser));
  }
  std::string_view rest = slash == std::string_view::npos ? "" : arg.substr(slash + 1);
  if (!rest.empty() && rest.back() == '\\') rest.remove_suffix(1);
  for (std::size_t i = 0; i <= rest.size() && !rest.empty(); ++i) {
    const bool boundary = i == rest.size() || rest[i] == '\\';
    if (boundary && (i == 0 || rest[i - 1] == '\\')) {
      return Status::Error(std::string(text::kInvalidKey));
    }
  }
  Result<std::string> path = ToCodePage(rest, "key name");
  if (!path.ok()) return path.status();
  KeyPath key;
  key.path = std::move(*path);
  key.display = regfile::FullKeyName(rest);
  return key;
}

Result<std::string> ParseValueName(std::string_view arg) { return ToCodePage(arg, "value name"); }

}  // namespace brindle::reg

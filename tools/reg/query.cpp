// reg query: the layout of the system's tool. A blank line, the key's full name, one
// line per value ("    name    TYPE    data"); without /s the subkeys' full names follow
// after another blank line; a blank line ends the output. A value looked for with /s
// ends with the number of matches instead.
#include <cstdio>
#include <ostream>
#include <string_view>

#include "platform/winreg/hive.h"
#include "tools/reg/command_line.h"
#include "tools/reg/commands.h"
#include "tools/reg/hive_tree.h"
#include "tools/reg/key_path.h"
#include "tools/reg/messages.h"

namespace brindle::reg {
namespace {

void AppendTypeName(DWORD type, std::string* out) {
  switch (type) {
    case REG_NONE: *out += "REG_NONE"; return;
    case REG_SZ: *out += "REG_SZ"; return;
    case REG_EXPAND_SZ: *out += "REG_EXPAND_SZ"; return;
    case REG_BINARY: *out += "REG_BINARY"; return;
    case REG_DWORD: *out += "REG_DWORD"; return;
    case 5: *out += "REG_DWORD_BIG_ENDIAN"; return;
    case 6: *out += "REG_LINK"; return;
    case REG_MULTI_SZ: *out += "REG_MULTI_SZ"; return;
    case 11: *out += "REG_QWORD"; return;
    default: *out += "REG_UNKNOWN(" + std::to_string(type) + ")"; return;
  }
}

void AppendHexDigits(std::string_view data, std::string* out) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (const char c : data) {
    *out += kDigits[static_cast<unsigned char>(c) >> 4];
    *out += kDigits[static_cast<unsigned char>(c) & 0xF];
  }
}

std::uint64_t LittleEndian(std::string_view data) {
  std::uint64_t n = 0;
  for (std::size_t i = data.size(); i-- > 0;) n = (n << 8) | static_cast<unsigned char>(data[i]);
  return n;
}

void AppendDataText(const ValueView& v, const SystemCodec& codec, std::string* out) {
  switch (v.type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
      codec.AppendUtf8(v.data.substr(0, v.data.find('\0')), out);
      return;
    case REG_MULTI_SZ: {
      // The strings with a literal "\0" between them, as the system's tool shows them.
      std::string_view rest = v.data;
      while (!rest.empty() && rest.back() == '\0') rest.remove_suffix(1);
      for (std::size_t zero; (zero = rest.find('\0')) != std::string_view::npos;) {
        codec.AppendUtf8(rest.substr(0, zero), out);
        *out += "\\0";
        rest.remove_prefix(zero + 1);
      }
      codec.AppendUtf8(rest, out);
      return;
    }
    case REG_DWORD:
    case 11:
      if (v.data.size() == (v.type == REG_DWORD ? 4u : 8u)) {
        char text[24];
        std::snprintf(text, sizeof text, "0x%llx",
                      static_cast<unsigned long long>(LittleEndian(v.data)));
        *out += text;
        return;
      }
      AppendHexDigits(v.data, out);
      return;
    default:
      AppendHexDigits(v.data, out);
      return;
  }
}

void AppendValue(const ValueView& v, const SystemCodec& codec, std::string* out) {
  *out += "    ";
  if (v.name.empty()) {
    *out += text::kDefaultName;
  } else {
    codec.AppendUtf8(v.name, out);
  }
  *out += "    ";
  AppendTypeName(v.type, out);
  *out += "    ";
  AppendDataText(v, codec, out);
  *out += '\n';
}

// A value found by the name the user typed, shown under the name it is stored with.
Value StoredName(HKEY key, Value found) {
  ForEachValue(key, [&](const ValueView& v) {
    if (!SameName(std::string(v.name), found.name)) return ERROR_SUCCESS;
    found.name.assign(v.name);
    return ERROR_NO_MORE_ITEMS;  // found: no need to look further
  });
  return found;
}

// Holds the output back while it is small, so that a failure part way prints nothing but
// the error; a long output (a deep tree's: every key's line names its whole path) goes
// out as it comes instead of piling up.
class HeldOutput {
 public:
  explicit HeldOutput(std::ostream& out) : out_(out) {}
  std::string& text() { return held_; }
  void Spill() {
    if (held_.size() < kHoldLimit) return;
    Finish();
  }
  void Finish() {
    out_.write(held_.data(), static_cast<std::streamsize>(held_.size()));
    held_.clear();
  }

 private:
  static constexpr std::size_t kHoldLimit = 1 << 20;
  std::ostream& out_;
  std::string held_;
};

struct Walk {
  HeldOutput& held;
  const SystemCodec& codec;
  const std::optional<std::string>& onlyValue;  // code-page name, or all values
  bool recurse;
  std::size_t shown = 0;

  // One key's block; returns the registry's status.
  LONG Key(HKEY key, std::string_view display) {
    std::string& out = held.text();
    if (onlyValue) {
      Value v;
      const LONG status = ReadValue(key, *onlyValue, &v);
      if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) return status;
      // With /v and /s only the keys that hold the value are shown.
      if (status != ERROR_SUCCESS && recurse) return ERROR_SUCCESS;
      ((out += '\n') += display) += '\n';
      if (status == ERROR_SUCCESS) {
        v = StoredName(key, std::move(v));
        AppendValue(ValueView{v.name, v.type, v.data}, codec, &out);
        ++shown;
      } else if (onlyValue->empty()) {
        // Every key has a default value to show, set or not.
        (((out += "    ") += text::kDefaultName) += "    REG_SZ    ") += text::kValueNotSet;
        out += '\n';
        ++shown;
      }
      return ERROR_SUCCESS;
    }
    ((out += '\n') += display) += '\n';
    const LONG status = ForEachValue(key, [&](const ValueView& v) {
      AppendValue(v, codec, &out);
      ++shown;
      // A key with very many values goes out as it comes, too.
      held.Spill();
      return ERROR_SUCCESS;
    });
    if (status != ERROR_SUCCESS || recurse) return status;
    std::vector<std::string> subkeys;
    if (LONG listed = ReadSubkeyNames(key, &subkeys); listed != ERROR_SUCCESS) return listed;
    if (!subkeys.empty()) out += '\n';
    for (const std::string& sub : subkeys) {
      ((out += display) += '\\');
      codec.AppendUtf8(sub, &out);
      out += '\n';
    }
    return ERROR_SUCCESS;
  }
};

// The query itself, on one snapshot of the hive.
int Run(const KeyPath& key, const std::optional<std::string>& onlyValue, bool recurse,
        Console& console) {
  if (!KeyExists(key.path)) return console.Fail(text::kNotFound);
  if (onlyValue && !onlyValue->empty() && !recurse) {
    OpenKey open;
    Value v;
    if (open.Open(key.path, KEY_READ) != ERROR_SUCCESS ||
        ReadValue(open.get(), *onlyValue, &v) != ERROR_SUCCESS) {
      return console.Fail(text::kNotFound);
    }
  }
  const SystemCodec codec;
  HeldOutput held(console.out);
  Walk walk{held, codec, onlyValue, recurse};
  // The key as typed, and what is below it as stored, one name added at each level.
  std::string display = key.display;
  std::vector<std::size_t> displayed;  // the display's length at each depth
  const LONG status =
      recurse ? WalkTree(key.path,
                         [&](HKEY open, const std::string& path, std::size_t depth) {
                           if (depth > 0) {
                             display.resize(displayed[depth - 1]);
                             display += '\\';
                             const std::size_t cut = path.rfind('\\');
                             codec.AppendUtf8(std::string_view(path).substr(
                                                  cut == std::string::npos ? 0 : cut + 1),
                                              &display);
                           }
                           displayed.resize(depth + 1);
                           displayed[depth] = display.size();
                           const LONG shown = walk.Key(open, display);
                           held.Spill();
                           return shown;
                         })
              : [&] {
                  OpenKey open;
                  const LONG opened = open.Open(key.path, KEY_READ);
                  return opened != ERROR_SUCCESS ? opened : walk.Key(open.get(), key.display);
                }();
  if (status != ERROR_SUCCESS) {
    return console.Fail(RegistryError("Reading " + key.display, status));
  }
  if (onlyValue && walk.shown == 0) return console.Fail(text::kNotFound);
  held.Finish();
  console.out << '\n';
  // A value looked for through a subtree is a search, and a search reports its count.
  if (onlyValue && recurse) {
    console.out << "End of search: " << walk.shown << " match(es) found.\n";
  }
  return kExitOk;
}

}  // namespace

int Query(const Options& options, Console& console) {
  const Result<KeyPath> parsedKey = ParseKeyPath(options.operands[0]);
  if (!parsedKey.ok()) return console.Fail(parsedKey.message());
  const KeyPath& key = *parsedKey;
  std::optional<std::string> onlyValue;
  if (options.defaultValue) onlyValue = "";
  if (options.valueName) {
    Result<std::string> parsedName = ParseValueName(*options.valueName);
    if (!parsedName.ok()) return console.Fail(parsedName.message());
    onlyValue = std::move(*parsedName);
  }
  // A reader's snapshot: the listing is of one moment, and no writer waits for it.
  int code = kExitFailure;
  if (const Status read = hive::InReadTransaction([&] {
        code = Run(key, onlyValue, options.recurse, console);
        return Status();
      });
      !read.ok()) {
    return console.Fail("ERROR: " + read.message());
  }
  return code;
}

}  // namespace brindle::reg

// reg query: the layout of the system's tool. A blank line, the key's full name, one
// line per value ("    name    TYPE    data"); without /s the subkeys' full names follow
// after another blank line; a blank line ends the output. A value looked for with /s
// ends with the number of matches instead.
#include <cstdio>
#include <ostream>
#include <sstream>

#include "platform/codepage/codepage.h"
#include "tools/reg/command_line.h"
#include "tools/reg/commands.h"
#include "tools/reg/hive_tree.h"
#include "tools/reg/key_path.h"
#include "tools/reg/messages.h"

namespace brindle::reg {
namespace {

std::string TypeName(DWORD type) {
  switch (type) {
    case REG_NONE: return "REG_NONE";
    case REG_SZ: return "REG_SZ";
    case REG_EXPAND_SZ: return "REG_EXPAND_SZ";
    case REG_BINARY: return "REG_BINARY";
    case REG_DWORD: return "REG_DWORD";
    case 5: return "REG_DWORD_BIG_ENDIAN";
    case 6: return "REG_LINK";
    case REG_MULTI_SZ: return "REG_MULTI_SZ";
    case 11: return "REG_QWORD";
    default: return "REG_UNKNOWN(" + std::to_string(type) + ")";
  }
}

std::string HexDigits(std::string_view data) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : data) {
    out += kDigits[static_cast<unsigned char>(c) >> 4];
    out += kDigits[static_cast<unsigned char>(c) & 0xF];
  }
  return out;
}

std::uint64_t LittleEndian(std::string_view data) {
  std::uint64_t n = 0;
  for (std::size_t i = data.size(); i-- > 0;) n = (n << 8) | static_cast<unsigned char>(data[i]);
  return n;
}

std::string DataText(const Value& v) {
  switch (v.type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
      return codepage::ToUtf8(std::string_view(v.data).substr(0, v.data.find('\0')));
    case REG_MULTI_SZ: {
      // The strings with a literal "\0" between them, as the system's tool shows them.
      std::string out;
      std::string_view rest = v.data;
      while (!rest.empty() && rest.back() == '\0') rest.remove_suffix(1);
      for (std::size_t zero; (zero = rest.find('\0')) != std::string_view::npos;) {
        out += codepage::ToUtf8(rest.substr(0, zero)) + "\\0";
        rest.remove_prefix(zero + 1);
      }
      return out + codepage::ToUtf8(rest);
    }
    case REG_DWORD:
    case 11:
      if (v.data.size() == (v.type == REG_DWORD ? 4u : 8u)) {
        char text[24];
        std::snprintf(text, sizeof text, "0x%llx",
                      static_cast<unsigned long long>(LittleEndian(v.data)));
        return text;
      }
      return HexDigits(v.data);
    default:
      return HexDigits(v.data);
  }
}

void PrintValue(std::ostream& out, const Value& v) {
  out << "    " << (v.name.empty() ? std::string(text::kDefaultName) : codepage::ToUtf8(v.name))
      << "    " << TypeName(v.type) << "    " << DataText(v) << '\n';
}

// A value found by the name the user typed, shown under the name it is stored with.
Value StoredName(HKEY key, Value found) {
  std::vector<Value> all;
  if (ReadValues(key, &all) != ERROR_SUCCESS) return found;
  for (Value& v : all) {
    if (SameName(v.name, found.name)) {
      found.name = std::move(v.name);
      break;
    }
  }
  return found;
}

// Holds the output back while it is small, so that a failure part way prints nothing but
// the error; a long output (a deep tree's: every key's line names its whole path) goes
// out as it comes instead of piling up.
class HeldOutput {
 public:
  explicit HeldOutput(std::ostream& out) : out_(out) {}
  std::ostream& stream() { return held_; }
  void Spill() {
    if (held_.tellp() < kHoldLimit) return;
    out_ << held_.str();
    held_.str("");
  }
  void Finish() { out_ << held_.str(); }

 private:
  static constexpr std::streamoff kHoldLimit = 1 << 20;
  std::ostream& out_;
  std::ostringstream held_;
};

struct Walk {
  std::ostream& out;
  const std::optional<std::string>& onlyValue;  // code-page name, or all values
  bool recurse;
  std::size_t shown = 0;

  // One key's block; returns the registry's status.
  LONG Key(HKEY key, const std::string& display) {
    std::vector<Value> values;
    if (onlyValue) {
      Value v;
      const LONG status = ReadValue(key, *onlyValue, &v);
      if (status == ERROR_SUCCESS) values.push_back(StoredName(key, std::move(v)));
      if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) return status;
    } else if (LONG status = ReadValues(key, &values); status != ERROR_SUCCESS) {
      return status;
    }
    // With /v and /s only the keys that hold the value are shown.
    if (onlyValue && recurse && values.empty()) return ERROR_SUCCESS;
    out << '\n' << display << '\n';
    for (const Value& v : values) PrintValue(out, v);
    shown += values.size();
    if (recurse || onlyValue) return ERROR_SUCCESS;
    std::vector<std::string> subkeys;
    if (LONG status = ReadSubkeyNames(key, &subkeys); status != ERROR_SUCCESS) return status;
    if (!subkeys.empty()) out << '\n';
    for (const std::string& sub : subkeys) {
      out << display << '\\' << codepage::ToUtf8(sub) << '\n';
    }
    return ERROR_SUCCESS;
  }
};

}  // namespace

int Query(const Options& options, Console& console) {
  KeyPath key;
  std::string error;
  if (!ParseKeyPath(options.operands[0], &key, &error)) return console.Fail(error);
  std::optional<std::string> onlyValue;
  if (options.defaultValue) onlyValue = "";
  if (options.valueName) {
    onlyValue.emplace();
    if (!ParseValueName(*options.valueName, &*onlyValue, &error)) return console.Fail(error);
  }
  if (!KeyExists(key.path)) return console.Fail(text::kNotFound);
  if (onlyValue && !options.recurse) {
    OpenKey open;
    Value v;
    if (open.Open(key.path, KEY_READ) != ERROR_SUCCESS ||
        ReadValue(open.get(), *onlyValue, &v) != ERROR_SUCCESS) {
      return console.Fail(text::kNotFound);
    }
  }
  HeldOutput held(console.out);
  Walk walk{held.stream(), onlyValue, options.recurse};
  // The key as typed, and what is below it as stored, one name added at each level.
  std::string display = key.display;
  std::vector<std::size_t> displayed;  // the display's length at each depth
  const LONG status =
      options.recurse
          ? WalkTree(key.path,
                     [&](HKEY open, const std::string& path, std::size_t depth) {
                       if (depth > 0) {
                         display.resize(displayed[depth - 1]);
                         display += '\\';
                         const std::size_t cut = path.rfind('\\');
                         display += codepage::ToUtf8(std::string_view(path).substr(
                             cut == std::string::npos ? 0 : cut + 1));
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
  if (onlyValue && options.recurse) {
    console.out << "End of search: " << walk.shown << " match(es) found.\n";
  }
  return kExitOk;
}

}  // namespace brindle::reg

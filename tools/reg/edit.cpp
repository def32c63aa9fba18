// reg add and reg delete. Data is checked against its type before anything is asked or
// written; every change runs in one hive transaction.
#include <functional>
#include <ostream>

#include "platform/codepage/codepage.h"
#include "platform/winreg/hive.h"
#include "tools/reg/command_line.h"
#include "tools/reg/hive_tree.h"
#include "tools/reg/key_path.h"
#include "tools/reg/messages.h"

namespace brindle::reg {
namespace {

struct TypeSpec {
  const char* name;
  DWORD type;
};

constexpr TypeSpec kTypes[] = {
    {"REG_SZ", REG_SZ},
    {"REG_EXPAND_SZ", REG_EXPAND_SZ},
    {"REG_DWORD", REG_DWORD},
    {"REG_BINARY", REG_BINARY},
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decimal, or hex after "0x"; the whole text, no sign, and it must fit in 32 bits.
bool ParseDword(std::string_view text, std::uint32_t* out) {
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  if (hex) text.remove_prefix(2);
  if (text.empty()) return false;
  std::uint64_t n = 0;
  for (const char c : text) {
    const int d = hex ? HexDigit(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
    if (d < 0) return false;
    n = n * (hex ? 16 : 10) + static_cast<unsigned>(d);
    if (n > 0xFFFFFFFFu) return false;
  }
  *out = static_cast<std::uint32_t>(n);
  return true;
}

// The bytes to store for /t and /d; a failure's message is the line to print.
Result<std::string> EncodeData(DWORD type, const std::string& typeName,
                               const std::optional<std::string>& data) {
  const std::string text = data.value_or("");
  const auto invalid = [&] {
    return Status::Error("ERROR: The data \"" + text + "\" is not valid for " + typeName + ".");
  };
  std::string bytes;
  if (type == REG_DWORD) {
    std::uint32_t n = 0;
    if (data && !ParseDword(text, &n)) return invalid();
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>(n >> shift));
    return bytes;
  }
  if (type == REG_BINARY) {
    if (text.size() % 2 != 0) return invalid();
    for (std::size_t i = 0; i < text.size(); i += 2) {
      const int hi = HexDigit(text[i]);
      const int lo = HexDigit(text[i + 1]);
      if (hi < 0 || lo < 0) return invalid();
      bytes.push_back(static_cast<char>(hi * 16 + lo));
    }
    return bytes;
  }
  std::size_t unmappable = 0;
  bytes = codepage::FromUtf8(text, &unmappable);
  if (unmappable != 0) {
    return Status::Error("ERROR: The data has characters that the code page " +
                         codepage::Name() + " cannot hold.");
  }
  bytes.push_back('\0');
  return bytes;
}

// Runs fn in a hive transaction; a refusal of the registry or of the transaction becomes
// the failure line.
int Transact(Console& console, const std::function<LONG()>& fn, const std::string& what) {
  LONG status = ERROR_SUCCESS;
  const Status done = hive::InTransaction([&] {
    status = fn();
    return status == ERROR_SUCCESS ? Status() : Status::Error(RegistryError(what, status));
  });
  if (done.ok()) return console.Succeed();
  if (status != ERROR_SUCCESS) return console.Fail(done.message());
  return console.Fail("ERROR: " + done.message());
}

// Deletes the value called *name, or every value of the key when name is null.
LONG DeleteValues(const std::string& path, const std::string* name) {
  OpenKey key;
  if (LONG status = key.Open(path, KEY_ALL_ACCESS); status != ERROR_SUCCESS) return status;
  if (name != nullptr) return RegDeleteValueA(key.get(), name->c_str());
  std::vector<Value> values;
  if (LONG status = ReadValues(key.get(), &values); status != ERROR_SUCCESS) return status;
  for (const Value& v : values) {
    if (LONG status = RegDeleteValueA(key.get(), v.name.c_str()); status != ERROR_SUCCESS) {
      return status;
    }
  }
  return ERROR_SUCCESS;
}

std::string ShownName(const std::string& name) {
  return name.empty() ? std::string(text::kDefaultName) : codepage::ToUtf8(name);
}

}  // namespace

int Add(const Options& options, Console& console) {
  const Result<KeyPath> parsedKey = ParseKeyPath(options.operands[0]);
  if (!parsedKey.ok()) return console.Fail(parsedKey.message());
  const KeyPath& key = *parsedKey;
  const bool setsValue = options.valueName || options.defaultValue || options.type || options.data;
  if (!setsValue) {
    return Transact(console, [&] { return OpenKey().Create(key.path); }, "Creating " + key.display);
  }
  std::string name;
  if (options.valueName) {
    Result<std::string> parsedName = ParseValueName(*options.valueName);
    if (!parsedName.ok()) return console.Fail(parsedName.message());
    name = std::move(*parsedName);
  }
  const std::string typeName = options.type.value_or("REG_SZ");
  const TypeSpec* typeInfo = nullptr;
  for (const TypeSpec& t : kTypes) {
    if (EqualsAsciiNoCase(typeName, t.name)) typeInfo = &t;
  }
  if (typeInfo == nullptr) {
    return console.Fail("ERROR: Unknown type " + typeName +
                        "; the types are REG_SZ, REG_EXPAND_SZ, REG_DWORD and REG_BINARY.");
  }
  const Result<std::string> encoded = EncodeData(typeInfo->type, typeInfo->name, options.data);
  if (!encoded.ok()) return console.Fail(encoded.message());
  const std::string& bytes = *encoded;
  if (!options.force) {
    OpenKey existing;
    Value old;
    if (existing.Open(key.path, KEY_READ) == ERROR_SUCCESS &&
        ReadValue(existing.get(), name, &old) == ERROR_SUCCESS &&
        !console.Confirm("Value " + ShownName(name) + " exists, overwrite(Yes/No)?")) {
      return console.Fail(text::kCanceled);
    }
  }
  const DWORD type = typeInfo->type;
  return Transact(
      console,
      [&] {
        OpenKey open;
        if (LONG status = open.Create(key.path); status != ERROR_SUCCESS) return status;
        return RegSetValueExA(open.get(), name.c_str(), 0, type,
                              reinterpret_cast<const BYTE*>(bytes.data()),
                              static_cast<DWORD>(bytes.size()));
      },
      "Writing " + key.display);
}

int Delete(const Options& options, Console& console) {
  const Result<KeyPath> parsedKey = ParseKeyPath(options.operands[0]);
  if (!parsedKey.ok()) return console.Fail(parsedKey.message());
  const KeyPath& key = *parsedKey;
  std::string name;
  if (options.valueName) {
    Result<std::string> parsedName = ParseValueName(*options.valueName);
    if (!parsedName.ok()) return console.Fail(parsedName.message());
    name = std::move(*parsedName);
  }
  const bool oneValue = options.valueName || options.defaultValue;
  {
    OpenKey open;
    Value old;
    if (open.Open(key.path, KEY_READ) != ERROR_SUCCESS ||
        (oneValue && ReadValue(open.get(), name, &old) != ERROR_SUCCESS)) {
      return console.Fail(text::kNotFound);
    }
  }
  if (!oneValue && !options.allValues && key.path.empty()) {
    return console.Fail(text::kRootNotDeletable);
  }
  const std::string question =
      oneValue ? "Delete the registry value " + ShownName(name) + " (Yes/No)?"
      : options.allValues
          ? "Delete all values under the registry key " + key.display + " (Yes/No)?"
          : "Permanently delete the registry key " + key.display + " (Yes/No)?";
  if (!options.force && !console.Confirm(question)) return console.Fail(text::kCanceled);
  if (!oneValue && !options.allValues) {
    return Transact(console, [&] { return DeleteTree(key.path); }, "Deleting " + key.display);
  }
  return Transact(
      console, [&] { return DeleteValues(key.path, oneValue ? &name : nullptr); },
      "Deleting under " + key.display);
}

}  // namespace brindle::reg

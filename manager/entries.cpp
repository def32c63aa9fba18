#include "manager/entries.h"

#include <cctype>
#include <cstddef>

#include "common/layout.h"
#include "manager/constants.h"
#include "manager/texts.h"
#include "platform/codepage/codepage.h"
#include "platform/winreg/key_tree.h"

namespace brindle::manager {
namespace {

// Byte offset at which the character after the first count characters of a UTF-8 text
// starts (the text's size when it has no more).
std::size_t PrefixBytes(const std::string& utf8, std::size_t count) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if ((byte & 0xC0) == 0x80) continue;  // continuation byte
    if (seen == count) return i;
    ++seen;
  }
  return utf8.size();
}

bool IsText(const RegValue& value, const std::string** text) {
  *text = std::get_if<std::string>(&value);
  return *text != nullptr;
}

}  // namespace

std::string EntryPath(std::string_view keyName) { return layout::KeyPath(keyName); }

std::string NumberedKey(std::string_view prefix, int number) {
  return std::string(prefix) + std::to_string(number);
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

std::string LineKeyName(const std::string& line) { return line.substr(0, line.find(' ')); }

int ApplicationNumber(const std::string& line) {
  const std::string key = LineKeyName(line);
  if (!StartsWith(key, layout::kApplicationPrefix)) return -1;
  const std::string digits = key.substr(layout::kApplicationPrefix.size());
  // Key names carry plain decimal numbers; anything longer than a few digits is no entry.
  if (digits.empty() || digits.size() > 4) return -1;
  int number = 0;
  for (char c : digits) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
    number = number * 10 + (c - '0');
  }
  return number;
}

ConduitListing ReadConduitListing() {
  ConduitListing out;
  // The root is opened once: every entry is then one step below it, rather than a walk
  // from the top of the registry for each value read. A root that cannot be opened
  // lists nothing, as every read below it would give nothing.
  winreg::ScopedKey root;
  RegOpenKeyExA(HKEY_CURRENT_USER, std::string(layout::kRoot).c_str(), 0, layout::kKeyAccess,
                root.out());
  const RegValue backup = ReadKeyValue(root.get(), std::string(layout::kHotSyncManagerKey),
                                       std::string(layout::kBackupConduit));
  if (const auto* text = std::get_if<std::string>(&backup);
      text && *text == layout::kHotSyncV1BackupConduit) {
    out.hotSyncV1 = true;
  }

  for (int n = 0; n <= layout::kLastListedApplication; ++n) {
    const std::string key = NumberedKey(layout::kApplicationPrefix, n);
    // Both values of the entry from one handle; an entry that cannot be opened reads as
    // nothing.
    winreg::ScopedKey entry;
    RegValue name;
    RegValue conduit;
    if (root.get() != nullptr &&
        RegOpenKeyExA(root.get(), key.c_str(), 0, layout::kKeyAccess, entry.out()) ==
            ERROR_SUCCESS) {
      QueryValueEx(entry.get(), std::string(layout::kName), name);
      QueryValueEx(entry.get(), std::string(layout::kConduit), conduit);
    }
    if (!IsNothing(name)) {
      const std::string text = ValueText(name);
      out.lines.push_back(key + std::string(texts::kListSeparator) + text);
      out.keys.push_back(key);
      if (std::holds_alternative<std::string>(name) && text == layout::kOldManagerName) {
        out.oldManagerFound = true;
      }
      out.nextAppNumber = static_cast<std::int16_t>(n + 1);
    }
    if (const auto* text = std::get_if<std::string>(&conduit); text && NamesBrindleConduit(*text)) {
      out.brindleInUse = true;
    }
  }

  for (int n = 0; n <= layout::kLastComponent; ++n) {
    const std::string key = NumberedKey(layout::kComponentPrefix, n);
    const RegValue conduit = ReadKeyValue(root.get(), key, std::string(layout::kConduit));
    const std::string text = ValueText(conduit);
    if (IsNothing(conduit) || text.empty()) break;
    out.lines.push_back(key + std::string(texts::kListSeparator) + text);
    out.keys.push_back(key);
  }
  return out;
}

std::string ValueText(const RegValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  if (const auto* number = std::get_if<std::int32_t>(&value)) return std::to_string(*number);
  return {};
}

bool ValueNumber(const RegValue& value, std::int32_t* out) {
  if (const auto* number = std::get_if<std::int32_t>(&value)) {
    *out = *number;
    return true;
  }
  const std::string* text = nullptr;
  return IsText(value, &text) && TextToInt32(*text, out);
}

bool NamesBrindleConduit(std::string_view text) {
  const std::string_view dll = layout::kBrindleConduitDll;
  if (text.size() != dll.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != dll[i]) return false;
  }
  return true;
}

std::string CreatorText(const RegValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) {
    return text->substr(0, PrefixBytes(*text, kCreatorLength));
  }
  const auto* number = std::get_if<std::int32_t>(&value);
  if (!number) return {};
  const auto bits = static_cast<std::uint32_t>(*number);
  std::string bytes;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const auto byte = static_cast<char>((bits >> shift) & 0xFF);
    if (byte != 0) bytes += byte;
  }
  return codepage::ToUtf8(bytes);
}

bool PackCreator(const std::string& text, std::int32_t* out) {
  if (text.empty()) {
    *out = 0;
    return true;
  }
  std::size_t unmappable = 0;
  const std::string bytes = codepage::FromUtf8(text.substr(0, PrefixBytes(text, kCreatorLength)),
                                               &unmappable);
  if (unmappable != 0 || bytes.size() != static_cast<std::size_t>(kCreatorLength)) return false;
  std::uint32_t packed = 0;
  for (char c : bytes) packed = (packed << 8) | static_cast<unsigned char>(c);
  *out = static_cast<std::int32_t>(packed);
  return true;
}

bool WholeNumber(const std::string& text, std::int32_t* out) {
  std::size_t i = 0;
  const auto blank = [&](std::size_t at) { return at < text.size() && (text[at] == ' ' || text[at] == '\t'); };
  while (blank(i)) ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  const std::size_t digits = i;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
  if (i == digits) return false;
  while (blank(i)) ++i;
  return i == text.size() && TextToInt32(text, out);
}

}  // namespace brindle::manager

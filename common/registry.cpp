#include "common/registry.h"

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

#include "common/layout.h"
#include "platform/codepage/codepage.h"

namespace brindle {
namespace {

std::string Ansi(const std::string& utf8) { return codepage::FromUtf8(utf8); }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The text SetValueEx stores for a value given as a text, a number or nothing.
std::string AsText(const RegValue& v) {
  if (const auto* text = std::get_if<std::string>(&v)) return *text;
  if (const auto* number = std::get_if<std::int32_t>(&v)) return std::to_string(*number);
  return {};
}

}  // namespace

bool TextToInt32(const std::string& text, std::int32_t* out) {
  std::size_t pos = 0;
  std::size_t end = text.size();
  while (pos < end && IsBlank(text[pos])) ++pos;
  while (end > pos && IsBlank(text[end - 1])) --end;

  bool negative = false;
  if (pos < end && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }

  // The whole part, kept exactly while it can still fit; past ten significant digits
  // it cannot.
  std::int64_t whole = 0;
  std::size_t digits = 0;
  bool too_big = false;
  for (; pos < end && text[pos] >= '0' && text[pos] <= '9'; ++pos, ++digits) {
    whole = whole * 10 + (text[pos] - '0');
    if (whole > (std::int64_t{1} << 32)) too_big = true;
    if (too_big) whole = std::int64_t{1} << 32;
  }

  // Of the fraction only its relation to one half matters.
  int half = -1;  // -1 below a half, 0 exactly a half, 1 above
  if (pos < end && text[pos] == '.') {
    ++pos;
    bool first = true;
    for (; pos < end && text[pos] >= '0' && text[pos] <= '9'; ++pos, ++digits) {
      const int d = text[pos] - '0';
      if (first) {
        half = d > 5 ? 1 : d == 5 ? 0 : -1;
        first = false;
      } else if (d != 0 && half == 0) {
        half = 1;
      }
    }
  }
  if (pos != end || digits == 0) return false;

  if (half > 0 || (half == 0 && whole % 2 != 0)) ++whole;
  const std::int64_t value = negative ? -whole : whole;
  if (too_big || value < INT32_MIN || value > INT32_MAX) return false;
  if (out != nullptr) *out = static_cast<std::int32_t>(value);
  return true;
}

std::int32_t QueryValueEx(HKEY lhKey, const std::string& szValueName, RegValue& vValue) {
  const std::string name = Ansi(szValueName);
  DWORD type = 0;
  DWORD size = 0;
  LONG status = RegQueryValueExA(lhKey, name.c_str(), nullptr, &type, nullptr, &size);
  if (status != ERROR_SUCCESS) return status;

  if (type == REG_SZ) {
    std::vector<BYTE> buffer(size, 0);
    DWORD read = size;
    status = RegQueryValueExA(lhKey, name.c_str(), nullptr, &type,
                              buffer.empty() ? nullptr : buffer.data(), &read);
    if (status != ERROR_SUCCESS) {
      vValue = std::monostate{};
      return status;
    }
    // The last byte is taken for the terminator, whatever it is.
    const std::size_t length = read == 0 ? 0 : read - 1;
    vValue = codepage::ToUtf8(
        std::string_view(reinterpret_cast<const char*>(buffer.data()), length));
    return ERROR_SUCCESS;
  }

  if (type == REG_DWORD) {
    std::array<BYTE, 4> bytes{};
    DWORD read = bytes.size();
    status = RegQueryValueExA(lhKey, name.c_str(), nullptr, &type, bytes.data(), &read);
    if (status != ERROR_SUCCESS) return status;
    const std::uint32_t number = std::uint32_t{bytes[0]} | (std::uint32_t{bytes[1]} << 8) |
                                 (std::uint32_t{bytes[2]} << 16) |
                                 (std::uint32_t{bytes[3]} << 24);
    vValue = static_cast<std::int32_t>(number);
    return ERROR_SUCCESS;
  }

  return -1;
}

std::int32_t SetValueEx(HKEY hKey, const std::string& sValueName, std::int32_t lType,
                        const RegValue& vValue) {
  const std::string name = Ansi(sValueName);

  if (lType == static_cast<std::int32_t>(REG_SZ)) {
    std::string data = Ansi(AsText(vValue));
    data.push_back('\0');
    return RegSetValueExA(hKey, name.c_str(), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(data.data()),
                          static_cast<DWORD>(data.size()));
  }

  if (lType == static_cast<std::int32_t>(REG_DWORD)) {
    std::int32_t number = 0;
    if (const auto* n = std::get_if<std::int32_t>(&vValue)) {
      number = *n;
    } else if (const auto* text = std::get_if<std::string>(&vValue)) {
      if (!TextToInt32(*text, &number)) return ERROR_INVALID_PARAMETER;
    }
    const auto bits = static_cast<std::uint32_t>(number);
    const std::array<BYTE, 4> bytes = {
        static_cast<BYTE>(bits), static_cast<BYTE>(bits >> 8), static_cast<BYTE>(bits >> 16),
        static_cast<BYTE>(bits >> 24)};
    return RegSetValueExA(hKey, name.c_str(), 0, REG_DWORD, bytes.data(), bytes.size());
  }

  return ERROR_SUCCESS;
}

RegValue ReadKeyValue(const std::string& sKeyName, const std::string& sValueName) {
  return ReadKeyValue(HKEY_CURRENT_USER, sKeyName, sValueName);
}

RegValue ReadKeyValue(HKEY lhParent, const std::string& sKeyName,
                      const std::string& sValueName) {
  RegValue value;
  HKEY key = nullptr;
  // A key that cannot be opened reads as nothing, as an invalid handle would.
  if (lhParent == nullptr || RegOpenKeyExA(lhParent, Ansi(sKeyName).c_str(), 0,
                                           layout::kKeyAccess, &key) != ERROR_SUCCESS) {
    return value;
  }
  QueryValueEx(key, sValueName, value);
  RegCloseKey(key);
  return value;
}

bool IsBrindleConduit(const std::string& sKeyName) {
  const RegValue conduit =
      ReadKeyValue(layout::KeyPath(sKeyName), std::string(layout::kConduit));
  const auto* text = std::get_if<std::string>(&conduit);
  if (text == nullptr) return false;
  std::string lower = *text;
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower == layout::kBrindleConduitDll;
}

}  // namespace brindle

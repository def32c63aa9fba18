#include "platform/notify/bus_address.h"

#include <string>

#include "platform/notify/notify.h"

namespace brindle::notify {
namespace {

constexpr char kPrefix[] = "org.brindle.Notify.";
constexpr char kHex[] = "0123456789ABCDEF";

bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;  // lower-case hex is not ours: every byte has exactly one spelling
}

std::string EscapeElement(const std::string& text) {
  if (text.empty()) return "_";
  std::string out;
  out.reserve(text.size() * 3);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (IsLetter(c) || (IsDigit(c) && i > 0)) {
      out += static_cast<char>(c);
    } else {
      out += '_';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
  return out;
}

bool UnescapeElement(const std::string& element, std::string* text) {
  if (element == "_") {
    text->clear();
    return true;
  }
  std::string out;
  for (std::size_t i = 0; i < element.size(); ++i) {
    const auto c = static_cast<unsigned char>(element[i]);
    if (IsLetter(c) || IsDigit(c)) {
      out += static_cast<char>(c);
    } else if (c == '_' && i + 2 < element.size() && HexValue(element[i + 1]) >= 0 &&
               HexValue(element[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(element[i + 1]) * 16 + HexValue(element[i + 2]));
      i += 2;
    } else {
      return false;
    }
  }
  // Only the one spelling that EscapeElement gives counts ("_41" is not "A").
  if (EscapeElement(out) != element) return false;
  *text = std::move(out);
  return true;
}

}  // namespace

BusAddress MapAddress(const std::string& service, const std::string& topic) {
  return BusAddress{
      kPrefix + EscapeElement(FoldName(service)) + "." + EscapeElement(FoldName(topic)),
      kObjectPath, kInterface, kMethod};
}

bool UnmapAddress(const std::string& busName, std::string* service, std::string* topic) {
  const std::string prefix = kPrefix;
  if (busName.compare(0, prefix.size(), prefix) != 0) return false;
  const std::string rest = busName.substr(prefix.size());
  const auto dot = rest.find('.');
  if (dot == std::string::npos || rest.find('.', dot + 1) != std::string::npos) return false;
  std::string s, t;
  if (!UnescapeElement(rest.substr(0, dot), &s) || !UnescapeElement(rest.substr(dot + 1), &t)) {
    return false;
  }
  if (FoldName(s) != s || FoldName(t) != t) return false;  // MapAddress folds first
  if (service != nullptr) *service = std::move(s);
  if (topic != nullptr) *topic = std::move(t);
  return true;
}

}  // namespace brindle::notify

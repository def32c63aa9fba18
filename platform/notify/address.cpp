#include <array>
#include <cstdlib>
#include <string>

#include "platform/codepage/codepage.h"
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

// fold[b]: the byte that stands for every byte with the same capital as b.
std::array<unsigned char, 256> MakeFoldTable(const codepage::CodePage& page) {
  std::array<unsigned char, 256> fold{};
  for (int b = 0; b < 256; ++b) {
    const char32_t capital = codepage::ToUpper(page.Decode(static_cast<unsigned char>(b)));
    if (const auto own = page.Encode(capital)) {
      fold[b] = *own;
      continue;
    }
    int lowest = b;
    for (int other = 0; other < b; ++other) {
      if (codepage::ToUpper(page.Decode(static_cast<unsigned char>(other))) == capital) {
        lowest = other;
        break;
      }
    }
    fold[b] = static_cast<unsigned char>(lowest);
  }
  return fold;
}

}  // namespace

std::string FoldName(const std::string& name) {
  static const std::array<unsigned char, 256> fold = MakeFoldTable(codepage::Current());
  std::string out = name;
  for (char& c : out) c = static_cast<char>(fold[static_cast<unsigned char>(c)]);
  return out;
}

BusAddress MapAddress(const std::string& service, const std::string& topic) {
  return BusAddress{
      kPrefix + EscapeElement(FoldName(service)) + "." + EscapeElement(FoldName(topic)),
      kObjectPath, kInterface, kMethod};
}

int ReplyTimeoutMs() {
  int seconds = kDefaultReplyTimeoutSeconds;
  if (const char* text = std::getenv("BRINDLE_NOTIFY_TIMEOUT"); text != nullptr && *text != '\0') {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // Qt takes the timeout in milliseconds as an int.
    if (*end == '\0' && value >= 1 && value <= 2000000) seconds = static_cast<int>(value);
  }
  return seconds * 1000;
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

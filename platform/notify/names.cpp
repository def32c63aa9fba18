// What both transports share: the fold of service and topic names, and the reply timeout.
#include <array>
#include <cstdlib>
#include <string>

#include "platform/codepage/codepage.h"
#include "platform/notify/notify.h"

namespace brindle::notify {
namespace {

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

}  // namespace brindle::notify

// Where a notification address lives on the D-Bus session bus. Only the D-Bus parts of
// platform/notify (and their tests and fuzz target) use it; programs see notify.h alone.
#pragma once

#include <cstddef>
#include <string>

namespace brindle::notify {

// Where (service, topic) lives on the session bus. Service and topic are the registry's
// 8-bit texts. They compare without regard to case, as DDE compares them: each is first
// folded to capitals (FoldName), then every byte is escaped into bus-name characters,
// reversibly. Service and topic each become one element of the bus name:
//   - the letters A-Z and a-z stay as they are;
//   - the digits 0-9 stay, except as the first byte (an element must not start with one);
//   - every other byte ('_', '-', '.', space, 0x80-0xFF, ...) becomes "_" followed by two
//     upper-case hex digits: "Lumo View" -> "LUMO_20VIEW", "3Com" -> "_33COM";
//   - an empty text becomes "_" (an element must not be empty).
// A bus name holds at most kMaxBusNameLength characters; a longer mapping cannot be
// served or reached, and StartServer and SendExecute say so.
inline constexpr char kObjectPath[] = "/org/brindle/Notify";
inline constexpr char kInterface[] = "org.brindle.Notify";
inline constexpr char kMethod[] = "Execute";
inline constexpr std::size_t kMaxBusNameLength = 255;

struct BusAddress {
  std::string busName;     // "org.brindle.Notify.<service>.<topic>", escaped
  std::string objectPath;  // "/org/brindle/Notify"
  std::string interface;   // "org.brindle.Notify"
  std::string method;      // "Execute", one string argument
};
BusAddress MapAddress(const std::string& service, const std::string& topic);

// Inverse of MapAddress: the folded service and topic. False when busName is not one of
// ours (also when it is not in the one spelling that MapAddress gives).
bool UnmapAddress(const std::string& busName, std::string* service, std::string* topic);

}  // namespace brindle::notify

// Execute-command notifications between programs: a server takes plain-text commands
// for one service name and topic, a client sends one. D-Bus session bus elsewhere,
// DDE on Windows.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace brindle::notify {

// Where (service, topic) lives on the session bus. Service and topic are the registry's
// 8-bit texts; every byte is escaped into bus-name characters, reversibly. Service and
// topic each become one element of the bus name:
//   - the letters A-Z and a-z stay as they are;
//   - the digits 0-9 stay, except as the first byte (an element must not start with one);
//   - every other byte ('_', '-', '.', space, 0x80-0xFF, ...) becomes "_" followed by two
//     upper-case hex digits: "Lumo View" -> "Lumo_20View", "3Com" -> "_33Com";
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

// Inverse of the escaping in MapAddress; false when busName is not one of ours (also
// when it is not in the one spelling that MapAddress gives).
bool UnmapAddress(const std::string& busName, std::string* service, std::string* topic);

class Server {
 public:
  virtual ~Server() = default;
};

// Starts serving (service, topic). Each command arrives unchanged at onExecute on the
// thread that runs the Qt event loop (the UI thread). Needs a QCoreApplication. Returns
// null with *warning set to one line, "sync notifications are off: <reason>", when there
// is no session bus, the name is taken or too long; the program then goes on without
// notifications. With a null warning the line goes to standard error. The server stops
// serving when it is destroyed; commands still queued for it then are dropped.
std::unique_ptr<Server> StartServer(const std::string& service, const std::string& topic,
                                    std::function<void(const std::string&)> onExecute,
                                    std::string* warning);

// Sends one execute command and waits for the reply. The command's code-page bytes
// travel as UTF-8 and arrive as the same bytes; a zero byte cannot travel. False with
// *error set (one line) when the bus or the receiver cannot be reached. Creates a
// QCoreApplication for the call when the program has none.
bool SendExecute(const std::string& service, const std::string& topic,
                 const std::string& command, std::string* error);

}  // namespace brindle::notify

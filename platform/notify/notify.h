// Execute-command notifications between programs: a server takes plain-text commands
// for one service name and topic, a client sends one. D-Bus session bus elsewhere,
// DDE on Windows.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace brindle::notify {

// Where (service, topic) lives on the session bus. Service and topic are the registry's
// 8-bit texts; every byte is escaped into bus-name characters, reversibly.
struct BusAddress {
  std::string busName;     // "org.brindle.Notify.<service>.<topic>", escaped
  std::string objectPath;  // "/org/brindle/Notify"
  std::string interface;   // "org.brindle.Notify"
  std::string method;      // "Execute", one string argument
};
BusAddress MapAddress(const std::string& service, const std::string& topic);

// Inverse of the escaping in MapAddress; false when busName is not one of ours.
bool UnmapAddress(const std::string& busName, std::string* service, std::string* topic);

class Server {
 public:
  virtual ~Server() = default;
};

// Starts serving (service, topic). Each command arrives unchanged at onExecute on the
// thread that runs the Qt event loop (the UI thread). Needs a QCoreApplication. Returns
// null with *warning set (one line) when there is no session bus or the name is taken;
// the program then goes on without notifications.
std::unique_ptr<Server> StartServer(const std::string& service, const std::string& topic,
                                    std::function<void(const std::string&)> onExecute,
                                    std::string* warning);

// Sends one execute command and waits for the reply. False with *error set when the
// bus or the receiver cannot be reached.
bool SendExecute(const std::string& service, const std::string& topic,
                 const std::string& command, std::string* error);

}  // namespace brindle::notify

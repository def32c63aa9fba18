// Execute-command notifications between programs: a server takes plain-text commands
// for one service name and topic, a client sends one. D-Bus session bus elsewhere,
// DDE on Windows.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace brindle::notify {

// The name in capitals, byte for byte in the code page (codepage::Current()), with the
// letters the hive treats as one name folded to one byte: "caf\xE9" -> "CAF\xC9". A
// letter whose capital the code page cannot hold folds to the lowest byte of the same
// capital. Two names are one address exactly when their folds are equal.
std::string FoldName(const std::string& name);

// How long SendExecute waits for the receiver's reply, in milliseconds: the receiver
// replies after it has handled the command (a save of its data may come first).
// $BRINDLE_NOTIFY_TIMEOUT in seconds (a whole number from 1 up), otherwise
// kDefaultReplyTimeoutSeconds.
inline constexpr int kDefaultReplyTimeoutSeconds = 600;
int ReplyTimeoutMs();

class Server {
 public:
  virtual ~Server() = default;
};

// Acknowledges one command to its sender. The first call sends the reply; later calls,
// and calls after the server has gone, do nothing. A reply that is never called (every
// copy destroyed) is sent then, so a sender is never left waiting for nothing.
using Reply = std::function<void()>;
using ExecuteHandler = std::function<void(const std::string& command, Reply reply)>;

// Starts serving (service, topic). Each command arrives unchanged at onExecute on the
// thread that runs the Qt event loop (the UI thread), with the reply that the sender
// waits for: call it once the command has been handled (a program saves its data before
// it replies to "sync start"). Needs a QCoreApplication. Returns null with *warning set
// to one line when the program cannot serve: "sync notifications are off: <reason>"
// (no session bus, a bus name too long). When another program (typically a first
// instance of this one) owns the bus name, the server is returned all the same, waiting
// in the bus's queue for the name, with *nameTaken set and *warning set to "sync
// notifications for <service>/<topic> already go to ..."; once that program has let the
// name go, this server owns it, takes the commands from then on and calls onTakenOver
// (when given) on the UI thread. With a null warning the line goes to standard error.
// The server stops serving (or leaves the queue) when it is destroyed; commands still
// queued for it then are dropped, and every reply not yet sent is sent.
std::unique_ptr<Server> StartServer(const std::string& service, const std::string& topic,
                                    ExecuteHandler onExecute, std::string* warning,
                                    bool* nameTaken = nullptr,
                                    std::function<void()> onTakenOver = {});

// Sends one execute command and waits for the reply, up to ReplyTimeoutMs(). The
// command's code-page bytes travel as UTF-8 and arrive as the same bytes; a zero byte
// cannot travel. False with *error set (one line) when the bus or the receiver cannot
// be reached, or the reply does not come in time; *notRunning, when given, tells
// whether the reason was that no program serves the address. Creates a
// QCoreApplication for the call when the program has none.
bool SendExecute(const std::string& service, const std::string& topic,
                 const std::string& command, std::string* error, bool* notRunning = nullptr);

}  // namespace brindle::notify

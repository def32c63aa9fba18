// Execute-command notifications between programs: a server takes plain-text commands
// for one service name and topic, a client sends one. D-Bus session bus elsewhere,
// DDE on Windows.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "common/status.h"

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

// What StartServer did.
struct Serving {
  // Serves the address, or waits to (see nameTaken); null when this program takes no
  // commands for it.
  std::unique_ptr<Server> server;
  // Another program, typically a first instance of this one, serves the address: the
  // commands go there.
  bool nameTaken = false;
  // ok when server serves the address from the start. Otherwise one line for standard
  // error: "sync notifications are off: <reason>" when the program cannot serve, or
  // "sync notifications for <service>/<topic> already go to ..." when nameTaken.
  Status notice;
};

// Starts serving (service, topic). Each command arrives unchanged at onExecute on the UI
// thread, with the reply that the sender waits for: call it once the command has been
// handled (a program saves its data before it replies to "sync start"). The server stops
// serving when it is destroyed; commands still queued for it then are dropped, and
// every reply not yet sent is sent.
//
// The two transports differ where the address is served already, by another program
// (nameTaken) or by a server of this one:
//  - D-Bus (needs a QCoreApplication; the UI thread runs the Qt event loop): the bus
//    queues the name. The server is returned all the same and waits in the queue; once
//    the program ahead has let the name go, the server owns it, takes the commands from
//    then on and calls onTakenOver (when given) on the UI thread. Its destruction leaves
//    the queue. Failures: no session bus, a bus name too long for the bus.
//  - DDE (Windows; the UI thread is the one that started the first server of the
//    process and runs its message loop): a service and topic have no owner and no
//    queue, so there is nothing to wait for. The server is null, onTakenOver is never
//    called, and the second program goes without notifications until it is started
//    again; the notice says so ("...; this one runs without them"). Failures: names
//    that DDE cannot hold (empty or longer than 255 bytes), DDEML itself.
// A program that gets nameTaken tells its user, who never sees standard error, in its
// window (the caption note that the notifications go to the first instance).
Serving StartServer(const std::string& service, const std::string& topic,
                    ExecuteHandler onExecute, std::function<void()> onTakenOver = {});

// Sends one execute command and waits for the reply, up to ReplyTimeoutMs(). The
// command's code-page bytes arrive as the same bytes (over D-Bus they travel as UTF-8);
// a zero byte cannot travel. Fails with one line, "cannot send "<command>" to
// <service>/<topic>: <reason>", when the transport or the receiver cannot be reached or
// the reply does not come in time; *notRunning, when given, tells whether the reason
// was that no program serves the address. Over D-Bus a QCoreApplication is created for
// the call when the program has none.
Status SendExecute(const std::string& service, const std::string& topic,
                   const std::string& command, bool* notRunning = nullptr);

// Runs fn with what SendExecute needs kept for the whole of it, for a program that sends
// many commands (over D-Bus the application object, made when the program has none;
// nothing for DDE); returns what fn returns.
int WithSender(const std::function<int()>& fn);

}  // namespace brindle::notify

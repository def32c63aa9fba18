#include <QtCore/QCoreApplication>
#include <QtDBus/QDBusMessage>

#include <memory>
#include <string>

#include "platform/codepage/codepage.h"
#include "platform/notify/bus.h"
#include "platform/notify/notify.h"

namespace brindle::notify {
namespace {

// Qt's bus machinery wants an application object; a command-line sender may have none.
std::unique_ptr<QCoreApplication> EnsureApplication() {
  if (QCoreApplication::instance() != nullptr) return nullptr;
  static int argc = 1;
  static char name[] = "brindle-notify";
  static char* argv[] = {name, nullptr};
  return std::make_unique<QCoreApplication>(argc, argv);
}

// The bus's error for a call as one line a user can act on.
std::string DescribeError(const QDBusMessage& reply, const BusAddress& address,
                          bool* notRunning) {
  const QString name = reply.errorName();
  if (name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
      name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner")) {
    if (notRunning != nullptr) *notRunning = true;
    return "the receiving program is not running (nothing owns the bus name " +
           address.busName + ")";
  }
  if (name == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
      name == QLatin1String("org.freedesktop.DBus.Error.Timeout")) {
    return "no reply within " + std::to_string(ReplyTimeoutMs() / 1000) +
           " s (set BRINDLE_NOTIFY_TIMEOUT to wait longer)";
  }
  return detail::OneLine(reply.errorMessage());
}

}  // namespace

int WithSender(const std::function<int()>& fn) {
  const auto app = EnsureApplication();
  return fn();
}

Status SendExecute(const std::string& service, const std::string& topic,
                   const std::string& command, bool* notRunning) {
  if (notRunning != nullptr) *notRunning = false;
  const std::string what = "cannot send \"" + codepage::ToUtf8(command) + "\" to " +
                           codepage::ToUtf8(service) + "/" + codepage::ToUtf8(topic) + ": ";
  const BusAddress address = MapAddress(service, topic);
  if (std::string problem = detail::CheckAddress(address); !problem.empty()) {
    return Status::Error(what + problem);
  }
  if (command.find('\0') != std::string::npos) {
    return Status::Error(what + "a command cannot contain a zero byte");
  }
  const auto app = EnsureApplication();
  QDBusConnection connection = detail::ConnectPrivate();
  const QString connectionName = connection.name();
  if (!connection.isConnected()) {
    const std::string reason = detail::OneLine(connection.lastError().message());
    detail::Disconnect(connectionName);
    return Status::Error(what + "no session bus (" + reason + ")");
  }
  QDBusMessage call = QDBusMessage::createMethodCall(
      QString::fromStdString(address.busName), QString::fromStdString(address.objectPath),
      QString::fromStdString(address.interface), QString::fromStdString(address.method));
  call << QString::fromStdString(codepage::ToUtf8(command));
  // Events keep flowing while we wait, so a receiver in this very process can answer.
  // The receiver replies once it has handled the command, which may take a long save.
  const QDBusMessage reply = connection.call(call, QDBus::BlockWithGui, ReplyTimeoutMs());
  detail::Disconnect(connectionName);
  if (reply.type() == QDBusMessage::ErrorMessage) {
    return Status::Error(what + DescribeError(reply, address, notRunning));
  }
  return {};
}

}  // namespace brindle::notify

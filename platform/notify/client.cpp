#include <QtCore/QCoreApplication>
#include <QtDBus/QDBusMessage>

#include <memory>
#include <string>

#include "platform/codepage/codepage.h"
#include "platform/notify/bus.h"
#include "platform/notify/notify.h"

namespace brindle::notify {
namespace {

bool Fail(std::string* error, const std::string& message) {
  if (error != nullptr) *error = message;
  return false;
}

// Qt's bus machinery wants an application object; a command-line sender may have none.
std::unique_ptr<QCoreApplication> EnsureApplication() {
  if (QCoreApplication::instance() != nullptr) return nullptr;
  static int argc = 1;
  static char name[] = "brindle-notify";
  static char* argv[] = {name, nullptr};
  return std::make_unique<QCoreApplication>(argc, argv);
}

}  // namespace

bool SendExecute(const std::string& service, const std::string& topic,
                 const std::string& command, std::string* error) {
  const std::string what = "cannot send \"" + codepage::ToUtf8(command) + "\" to " +
                           codepage::ToUtf8(service) + "/" + codepage::ToUtf8(topic) + ": ";
  const BusAddress address = MapAddress(service, topic);
  if (std::string problem = detail::CheckAddress(address); !problem.empty()) {
    return Fail(error, what + problem);
  }
  if (command.find('\0') != std::string::npos) {
    return Fail(error, what + "a command cannot contain a zero byte");
  }
  const auto app = EnsureApplication();
  QDBusConnection connection = detail::ConnectPrivate();
  const QString connectionName = connection.name();
  if (!connection.isConnected()) {
    const std::string reason = detail::OneLine(connection.lastError().message());
    detail::Disconnect(connectionName);
    return Fail(error, what + "no session bus (" + reason + ")");
  }
  QDBusMessage call = QDBusMessage::createMethodCall(
      QString::fromStdString(address.busName), QString::fromStdString(address.objectPath),
      QString::fromStdString(address.interface), QString::fromStdString(address.method));
  call << QString::fromStdString(codepage::ToUtf8(command));
  // Events keep flowing while we wait, so a receiver in this very process can answer.
  const QDBusMessage reply = connection.call(call, QDBus::BlockWithGui);
  detail::Disconnect(connectionName);
  if (reply.type() == QDBusMessage::ErrorMessage) {
    return Fail(error, what + detail::OneLine(reply.errorMessage()));
  }
  return true;
}

}  // namespace brindle::notify

#include "platform/notify/bus.h"

#include <atomic>
#include <string>

namespace brindle::notify {
namespace detail {

QDBusConnection ConnectPrivate() {
  static std::atomic<unsigned> counter{0};
  return QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                       QStringLiteral("brindle-notify-%1").arg(counter++));
}

void Disconnect(const QString& name) { QDBusConnection::disconnectFromBus(name); }

std::string OneLine(const QString& text) {
  QString line = text.simplified();
  if (line.isEmpty()) line = QStringLiteral("unknown error");
  return line.toStdString();
}

std::string CheckAddress(const BusAddress& address) {
  if (address.busName.size() <= kMaxBusNameLength) return {};
  return "the service name and topic make a bus name of " +
         std::to_string(address.busName.size()) + " characters, more than the bus allows (" +
         std::to_string(kMaxBusNameLength) + ")";
}

}  // namespace detail

}  // namespace brindle::notify

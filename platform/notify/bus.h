// Pieces that the server and the client share; not part of the interface.
#pragma once

#include <QtCore/QString>
#include <QtDBus/QDBusConnection>

#include <string>

#include "platform/notify/bus_address.h"
#include "platform/notify/notify.h"

namespace brindle::notify::detail {

// A connection of its own to the session bus, so that several servers (and a client) in
// one process each own their name and object path. Check isConnected(); close it with
// Disconnect(connection.name()).
QDBusConnection ConnectPrivate();
void Disconnect(const QString& name);

// A message from Qt or the bus as one line of UTF-8.
std::string OneLine(const QString& text);

// Empty when the address can be used, otherwise why not.
std::string CheckAddress(const BusAddress& address);

}  // namespace brindle::notify::detail

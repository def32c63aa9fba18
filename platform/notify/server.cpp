#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusVirtualObject>

#include <iostream>
#include <memory>
#include <string>

#include "introspection.h"
#include "platform/codepage/codepage.h"
#include "platform/notify/bus.h"
#include "platform/notify/notify.h"

namespace brindle::notify {
namespace {

using Callback = std::function<void(const std::string&)>;

// The interface element of the introspection XML, which is what Qt wants back.
QString InterfaceXml() {
  const QString xml = QString::fromUtf8(detail::kIntrospectionXml);
  const auto start = xml.indexOf(QStringLiteral("<interface"));
  const QString end = QStringLiteral("</interface>");
  return xml.mid(start, xml.indexOf(end) + end.size() - start);
}

class ExecuteObject : public QDBusVirtualObject {
 public:
  explicit ExecuteObject(std::weak_ptr<const Callback> callback)
      : callback_(std::move(callback)), xml_(InterfaceXml()) {}

  QString introspect(const QString&) const override { return xml_; }

  // Qt may call this on its bus thread; the command is queued to the application's
  // thread, which is the UI thread, and the default reply goes back at once.
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.type() != QDBusMessage::MethodCallMessage ||
        message.member() != QLatin1String(kMethod) ||
        (!message.interface().isEmpty() && message.interface() != QLatin1String(kInterface)) ||
        message.signature() != QLatin1String("s")) {
      return false;  // Qt answers with the bus's unknown-method error
    }
    std::string command = codepage::FromUtf8(message.arguments().at(0).toString().toStdString());
    connection.send(message.createReply());
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) return true;
    QMetaObject::invokeMethod(
        app,
        [callback = callback_, command = std::move(command)] {
          if (auto alive = callback.lock()) (*alive)(command);
        },
        Qt::QueuedConnection);
    return true;
  }

 private:
  std::weak_ptr<const Callback> callback_;
  QString xml_;
};

class BusServer : public Server {
 public:
  BusServer(QDBusConnection connection, QString busName, Callback onExecute)
      : connection_(std::move(connection)),
        busName_(std::move(busName)),
        callback_(std::make_shared<const Callback>(std::move(onExecute))),
        object_(std::make_unique<ExecuteObject>(callback_)) {}

  ~BusServer() override {
    if (registered_) connection_.interface()->unregisterService(busName_);
    connection_.unregisterObject(QLatin1String(kObjectPath));
    detail::Disconnect(connection_.name());
  }
  BusServer(const BusServer&) = delete;
  BusServer& operator=(const BusServer&) = delete;

  // Empty on success, otherwise why the server cannot serve.
  std::string Start() {
    if (!connection_.registerVirtualObject(QLatin1String(kObjectPath), object_.get())) {
      return "cannot serve " + std::string(kObjectPath) + ": " +
             detail::OneLine(connection_.lastError().message());
    }
    const auto reply = connection_.interface()->registerService(
        busName_, QDBusConnectionInterface::DontQueueService,
        QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid()) {
      return "cannot own the bus name " + busName_.toStdString() + ": " +
             detail::OneLine(reply.error().message());
    }
    if (reply.value() != QDBusConnectionInterface::ServiceRegistered) {
      return "the bus name " + busName_.toStdString() + " is taken by another program";
    }
    registered_ = true;
    return {};
  }

 private:
  QDBusConnection connection_;
  QString busName_;
  std::shared_ptr<const Callback> callback_;
  std::unique_ptr<ExecuteObject> object_;
  bool registered_ = false;
};

std::unique_ptr<Server> Refuse(const std::string& reason, std::string* warning) {
  const std::string line = "sync notifications are off: " + reason;
  if (warning != nullptr) {
    *warning = line;
  } else {
    std::cerr << line << '\n';
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<Server> StartServer(const std::string& service, const std::string& topic,
                                    std::function<void(const std::string&)> onExecute,
                                    std::string* warning) {
  if (QCoreApplication::instance() == nullptr) {
    return Refuse("the program has no application object to deliver them", warning);
  }
  const BusAddress address = MapAddress(service, topic);
  if (std::string problem = detail::CheckAddress(address); !problem.empty()) {
    return Refuse(problem, warning);
  }
  QDBusConnection connection = detail::ConnectPrivate();
  if (!connection.isConnected()) {
    const std::string reason = detail::OneLine(connection.lastError().message());
    detail::Disconnect(connection.name());
    return Refuse("no session bus (" + reason + ")", warning);
  }
  auto server = std::make_unique<BusServer>(
      connection, QString::fromStdString(address.busName), std::move(onExecute));
  if (std::string problem = server->Start(); !problem.empty()) return Refuse(problem, warning);
  return server;
}

}  // namespace brindle::notify

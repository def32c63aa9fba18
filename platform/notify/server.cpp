#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusVirtualObject>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "introspection.h"
#include "platform/codepage/codepage.h"
#include "platform/notify/bus.h"
#include "platform/notify/notify.h"

namespace brindle::notify {
namespace {

using Callback = ExecuteHandler;

// The answer to one execute request: sent once, by the handler's Reply, when the last
// copy of that Reply goes, or when the server goes, whichever comes first.
class PendingReply {
 public:
  PendingReply(QDBusConnection connection, const QDBusMessage& call)
      : connection_(std::move(connection)), reply_(call.createReply()) {}
  ~PendingReply() { Send(); }
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;

  // Thread-safe; QDBusConnection::send is, and a disconnected connection sends nothing.
  void Send() {
    if (!sent_.exchange(true)) connection_.send(reply_);
  }

 private:
  QDBusConnection connection_;
  QDBusMessage reply_;
  std::atomic<bool> sent_{false};
};

// The replies not sent yet, for the server to send when it stops. Requests arrive on
// Qt's bus thread, replies go out from the UI thread.
class OpenReplies {
 public:
  void Add(const std::shared_ptr<PendingReply>& reply) {
    std::lock_guard lock(mutex_);
    std::erase_if(open_, [](const auto& weak) { return weak.expired(); });
    open_.push_back(reply);
  }
  void SendAll() {
    std::vector<std::weak_ptr<PendingReply>> open;
    {
      std::lock_guard lock(mutex_);
      open.swap(open_);
    }
    for (const auto& weak : open) {
      if (auto reply = weak.lock()) reply->Send();
    }
  }

 private:
  std::mutex mutex_;
  std::vector<std::weak_ptr<PendingReply>> open_;
};

// The interface element of the introspection XML, which is what Qt wants back.
QString InterfaceXml() {
  const QString xml = QString::fromUtf8(detail::kIntrospectionXml);
  const auto start = xml.indexOf(QStringLiteral("<interface"));
  const QString end = QStringLiteral("</interface>");
  return xml.mid(start, xml.indexOf(end) + end.size() - start);
}

class ExecuteObject : public QDBusVirtualObject {
 public:
  ExecuteObject(std::weak_ptr<const Callback> callback, std::shared_ptr<OpenReplies> open)
      : callback_(std::move(callback)), open_(std::move(open)), xml_(InterfaceXml()) {}

  QString introspect(const QString&) const override { return xml_; }

  // Qt may call this on its bus thread; the command is queued to the application's
  // thread, which is the UI thread, and the reply goes back when the handler says so.
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.type() != QDBusMessage::MethodCallMessage ||
        message.member() != QLatin1String(kMethod) ||
        (!message.interface().isEmpty() && message.interface() != QLatin1String(kInterface)) ||
        message.signature() != QLatin1String("s")) {
      return false;  // Qt answers with the bus's unknown-method error
    }
    std::string command = codepage::FromUtf8(message.arguments().at(0).toString().toStdString());
    std::shared_ptr<PendingReply> pending;
    message.setDelayedReply(true);  // the reply goes when the handler says so
    if (message.isReplyRequired()) {
      pending = std::make_shared<PendingReply>(connection, message);
      open_->Add(pending);
    }
    Reply reply = [pending] {
      if (pending) pending->Send();
    };
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) return true;  // reply goes with the last copy, right here
    QMetaObject::invokeMethod(
        app,
        [callback = callback_, command = std::move(command), reply = std::move(reply)] {
          if (auto alive = callback.lock()) (*alive)(command, reply);
        },
        Qt::QueuedConnection);
    return true;
  }

 private:
  std::weak_ptr<const Callback> callback_;
  std::shared_ptr<OpenReplies> open_;
  QString xml_;
};

class BusServer : public Server {
 public:
  BusServer(QDBusConnection connection, QString busName, Callback onExecute,
            std::function<void()> onTakenOver)
      : connection_(std::move(connection)),
        busName_(std::move(busName)),
        callback_(std::make_shared<const Callback>(std::move(onExecute))),
        open_(std::make_shared<OpenReplies>()),
        object_(std::make_unique<ExecuteObject>(callback_, open_)),
        onTakenOver_(std::move(onTakenOver)) {}

  ~BusServer() override {
    connection_.unregisterObject(QLatin1String(kObjectPath));
    // Senders still waiting get their answer before the name goes.
    open_->SendAll();
    // Releasing the name also leaves the bus's queue for it.
    if (requested_) connection_.interface()->unregisterService(busName_);
    detail::Disconnect(connection_.name());
  }
  BusServer(const BusServer&) = delete;
  BusServer& operator=(const BusServer&) = delete;

  // Empty on success, otherwise why the server cannot serve; *taken when another
  // connection owns the name, and this one waits in the bus's queue for it.
  std::string Start(bool* taken) {
    if (!connection_.registerVirtualObject(QLatin1String(kObjectPath), object_.get())) {
      return "cannot serve " + std::string(kObjectPath) + ": " +
             detail::OneLine(connection_.lastError().message());
    }
    QDBusConnectionInterface* bus = connection_.interface();
    // Watched before the name is asked for, so that no hand-over can slip past; the
    // bus tells this connection alone when the name becomes its own.
    QObject::connect(
        bus, &QDBusConnectionInterface::serviceRegistered, &context_,
        [this](const QString& name) {
          if (name != busName_ || !queued_) return;
          queued_ = false;
          if (onTakenOver_) onTakenOver_();
        },
        Qt::QueuedConnection);
    const auto reply = bus->registerService(busName_, QDBusConnectionInterface::QueueService,
                                            QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid()) {
      return "cannot own the bus name " + busName_.toStdString() + ": " +
             detail::OneLine(reply.error().message());
    }
    requested_ = true;
    if (reply.value() != QDBusConnectionInterface::ServiceRegistered) {
      *taken = true;
      queued_ = true;
      const auto pid = bus->servicePid(busName_);
      const std::string process =
          pid.isValid() ? "process " + std::to_string(pid.value()) + ", " : std::string();
      return "the program that started first (" + process + "bus name " +
             busName_.toStdString() + "); this one takes them over when that one ends";
    }
    return {};
  }

 private:
  QDBusConnection connection_;
  QString busName_;
  std::shared_ptr<const Callback> callback_;
  std::shared_ptr<OpenReplies> open_;
  std::unique_ptr<ExecuteObject> object_;
  std::function<void()> onTakenOver_;
  // Lives on the UI thread: the hand-over is handled there.
  QObject context_;
  bool requested_ = false;  // the name is owned or asked for
  bool queued_ = false;     // waiting in the queue for the name
};

Serving Refuse(const std::string& reason) {
  return Serving{nullptr, false, Status::Error("sync notifications are off: " + reason)};
}

}  // namespace

Serving StartServer(const std::string& service, const std::string& topic,
                    ExecuteHandler onExecute, std::function<void()> onTakenOver) {
  if (QCoreApplication::instance() == nullptr) {
    return Refuse("the program has no application object to deliver them");
  }
  const BusAddress address = MapAddress(service, topic);
  if (std::string problem = detail::CheckAddress(address); !problem.empty()) {
    return Refuse(problem);
  }
  QDBusConnection connection = detail::ConnectPrivate();
  if (!connection.isConnected()) {
    const std::string reason = detail::OneLine(connection.lastError().message());
    detail::Disconnect(connection.name());
    return Refuse("no session bus (" + reason + ")");
  }
  auto server = std::make_unique<BusServer>(
      connection, QString::fromStdString(address.busName), std::move(onExecute),
      std::move(onTakenOver));
  bool taken = false;
  if (std::string problem = server->Start(&taken); !problem.empty()) {
    if (!taken) return Refuse(problem);
    // Waiting in the bus's queue for the name.
    return Serving{std::move(server), true,
                   Status::Error("sync notifications for " + codepage::ToUtf8(service) + "/" +
                                 codepage::ToUtf8(topic) + " already go to " + problem)};
  }
  return Serving{std::move(server), false, Status()};
}

}  // namespace brindle::notify

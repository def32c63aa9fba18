// Serving execute commands over DDE: each server is a service and topic of the
// process's DDEML instance (dde_instance_win32.h).
#include <functional>
#include <memory>
#include <string>

#include "platform/codepage/codepage.h"
#include "platform/notify/dde_instance_win32.h"
#include "platform/notify/dde_win32.h"

namespace brindle::notify {
namespace {

using detail::Handler;
using detail::Instance;
using detail::Served;

class DdeServer : public Server {
 public:
  DdeServer(std::shared_ptr<Instance> instance, Handler handler)
      : instance_(std::move(instance)), handler_(std::move(handler)) {}
  ~DdeServer() override { instance_->Remove(handler_); }
  DdeServer(const DdeServer&) = delete;
  DdeServer& operator=(const DdeServer&) = delete;

 private:
  std::shared_ptr<Instance> instance_;
  Handler handler_;
};

Serving Refuse(const std::string& reason) {
  return Serving{nullptr, false, Status::Error("sync notifications are off: " + reason)};
}

}  // namespace

// DDE has no queue for a taken name, so there is nothing to take over later: a second
// instance goes without notifications and onTakenOver is never called.
Serving StartServer(const std::string& service, const std::string& topic,
                    ExecuteHandler onExecute, std::function<void()> /*onTakenOver*/) {
  if (std::string problem = detail::CheckNames(service, topic); !problem.empty()) {
    return Refuse(problem);
  }
  std::string problem;
  const auto instance = Instance::Get(&problem);
  if (!instance) return Refuse(problem);
  const std::string names = codepage::ToUtf8(service) + "/" + codepage::ToUtf8(topic);
  // DDE keeps no owner of a name: another server answering it takes it.
  Served served{instance->MakeName(service), instance->MakeName(topic),
                std::make_shared<const ExecuteHandler>(std::move(onExecute))};
  std::string holder;
  DWORD pid = 0;
  if (served.service == nullptr || served.topic == nullptr) {
    problem = "cannot make the DDE names (" +
              detail::DdeReason(DdeGetLastError(instance->Id())) + ")";
  } else if (instance->Serves(served.service, served.topic)) {
    holder = "this program";
  } else if (detail::FindServer(service, topic, &pid, &problem)) {
    holder = "the program that started first (" +
             (pid != 0 ? "process " + std::to_string(pid) + ", " : std::string()) +
             "DDE service " + codepage::ToUtf8(service) + ", topic " + codepage::ToUtf8(topic) +
             "); this one runs without them";
  } else if (problem.empty()) {
    if (instance->Add(served, &problem)) {
      return Serving{std::make_unique<DdeServer>(instance, served.handler), false, Status()};
    }
  }
  instance->FreeName(served.service);
  instance->FreeName(served.topic);
  if (holder.empty()) return Refuse(problem);
  return Serving{nullptr, true,
                 Status::Error("sync notifications for " + names + " already go to " + holder)};
}

}  // namespace brindle::notify

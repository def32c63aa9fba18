// The DDEML instance that the servers of a process share; not part of the interface.
// Made by the first server on its thread, which must run a message loop: DDEML calls
// back from it, so each command reaches its handler on that (the UI) thread.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/notify/dde_win32.h"

namespace brindle::notify::detail {

using Handler = std::shared_ptr<const ExecuteHandler>;

// One served service and topic (string handles of the instance) with its handler.
struct Served {
  HSZ service;
  HSZ topic;
  Handler handler;
};

// One open conversation. Its transactions come one at a time: while one is blocked the
// conversation's callbacks wait.
struct Conversation {
  enum class State { Idle, Blocked, Released };
  Handler handler;  // null once its server has gone
  State state = State::Idle;
  UINT serial = 0;      // of the last command taken
  std::string command;  // that command, until its handler runs
};

class Instance : public std::enable_shared_from_this<Instance> {
 public:
  // The process's instance, made on this thread when there is none.
  static std::shared_ptr<Instance> Get(std::string* error);

  Instance() = default;
  ~Instance();
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  DWORD Id() const { return id_; }
  DWORD Thread() const { return thread_; }
  bool Serves(HSZ service, HSZ topic) const { return Find(service, topic) != nullptr; }
  HSZ MakeName(const std::string& name) {
    return DdeCreateStringHandleA(id_, name.c_str(), CP_WINANSI);
  }
  void FreeName(HSZ name) {
    if (name != nullptr) DdeFreeStringHandle(id_, name);
  }
  // False with *error set when DDEML does not take the service name.
  bool Add(const Served& served, std::string* error);
  void Remove(const Handler& handler);

  // The callback's work, on the instance's thread.
  HDDEDATA Callback(UINT type, HCONV conversation, HSZ hsz1, HSZ hsz2, HDDEDATA data);
  // Hands command `serial` of the conversation to its handler (from the thread's
  // message loop, once the callback that took it has returned).
  void Run(HCONV conversation, UINT serial);
  // The handler's reply to command `serial` on the conversation has come.
  void Release(HCONV conversation, UINT serial);

 private:
  const Served* Find(HSZ service, HSZ topic) const;
  bool ServiceInUse(HSZ service) const;
  HDDEDATA Execute(HCONV conversation, HDDEDATA data);
  bool AnyReleased() const;
  void Flush();

  DWORD id_ = 0;
  DWORD thread_ = GetCurrentThreadId();
  HWND window_ = nullptr;
  UINT serial_ = 0;
  std::vector<Served> served_;
  std::map<HCONV, Conversation> conversations_;
};

}  // namespace brindle::notify::detail

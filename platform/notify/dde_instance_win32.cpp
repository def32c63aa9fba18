// A command blocks its conversation (CBR_BLOCK) and reaches its handler from the thread's
// message loop, once the callback has returned; the reply lets DDEML deliver it again
// (DdeEnableCallback), and that second delivery is acknowledged. So what a handler does
// after its reply (a message box of the program) never holds the acknowledgement back.
// The commands and the replies from another thread are posted to the instance's thread
// through a message-only window.
#include "platform/notify/dde_instance_win32.h"

#include <atomic>

namespace brindle::notify::detail {
namespace {

// A server's destructor lets the acknowledgements it releases go out for this long.
constexpr DWORD kFlushMs = 1000;
constexpr UINT kReleaseMessage = WM_APP + 1;
constexpr UINT kRunMessage = WM_APP + 2;
constexpr char kWindowClass[] = "BrindleNotifyReplies";

std::weak_ptr<Instance> gInstance;  // the process's instance, while a server lives

HDDEDATA CALLBACK DdeCallback(UINT type, UINT, HCONV conversation, HSZ hsz1, HSZ hsz2,
                              HDDEDATA data, ULONG_PTR, ULONG_PTR) {
  const auto instance = gInstance.lock();  // kept alive while a handler runs
  return instance ? instance->Callback(type, conversation, hsz1, hsz2, data) : nullptr;
}

LRESULT CALLBACK ReplyWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != kReleaseMessage && message != kRunMessage) {
    return DefWindowProcA(window, message, wParam, lParam);
  }
  if (const auto instance = gInstance.lock()) {
    const auto conversation = reinterpret_cast<HCONV>(wParam);
    const auto serial = static_cast<UINT>(lParam);
    if (message == kRunMessage) {
      instance->Run(conversation, serial);
    } else {
      instance->Release(conversation, serial);
    }
  }
  return 0;
}

HWND MakeReplyWindow() {
  // The class belongs to the module that holds this code (a program and a library of
  // its may each have a copy), so each copy's window reaches its own instance.
  HMODULE module = nullptr;
  GetModuleHandleExA(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCSTR>(&ReplyWindowProc), &module);
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = &ReplyWindowProc;
  windowClass.hInstance = module;
  windowClass.lpszClassName = kWindowClass;
  RegisterClassA(&windowClass);  // fails harmlessly when an earlier instance registered it
  return CreateWindowExA(0, kWindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                         windowClass.hInstance, nullptr);
}

}  // namespace

std::shared_ptr<Instance> Instance::Get(std::string* error) {
  if (auto existing = gInstance.lock()) {
    if (existing->Thread() != GetCurrentThreadId()) {
      *error = "the servers of one program must start on one thread";
      return nullptr;
    }
    return existing;
  }
  auto instance = std::make_shared<Instance>();
  const UINT code = DdeInitializeA(
      &instance->id_, &DdeCallback,
      APPCMD_FILTERINITS | CBF_FAIL_POKES | CBF_FAIL_REQUESTS | CBF_FAIL_ADVISES |
          CBF_SKIP_REGISTRATIONS | CBF_SKIP_UNREGISTRATIONS,
      0);
  if (code != DMLERR_NO_ERROR) {
    instance->id_ = 0;
    *error = "DDE is not available (" + detail::DdeReason(code) + ")";
    return nullptr;
  }
  instance->window_ = MakeReplyWindow();
  gInstance = instance;
  return instance;
}

Instance::~Instance() {
  if (window_ != nullptr) DestroyWindow(window_);
  if (id_ != 0) DdeUninitialize(id_);  // ends the conversations still open
}

const Served* Instance::Find(HSZ service, HSZ topic) const {
  for (const Served& served : served_) {
    // As DDE compares names: without regard to case.
    if (DdeCmpStringHandles(served.service, service) == 0 &&
        DdeCmpStringHandles(served.topic, topic) == 0) {
      return &served;
    }
  }
  return nullptr;
}

bool Instance::ServiceInUse(HSZ service) const {
  for (const Served& served : served_) {
    if (DdeCmpStringHandles(served.service, service) == 0) return true;
  }
  return false;
}

bool Instance::Add(const Served& served, std::string* error) {
  // A service name is registered once, however many topics are served under it.
  if (!ServiceInUse(served.service) &&
      DdeNameService(id_, served.service, nullptr, DNS_REGISTER) == nullptr) {
    *error = "cannot register the DDE service (" + detail::DdeReason(DdeGetLastError(id_)) + ")";
    return false;
  }
  served_.push_back(served);
  return true;
}

void Instance::Remove(const Handler& handler) {
  // Its conversations take no more commands; the ones waiting for a reply get it now,
  // while the name still stands.
  std::vector<HCONV> owed;
  for (auto& [conversation, state] : conversations_) {
    if (state.handler != handler) continue;
    state.handler = nullptr;
    if (state.state == Conversation::State::Blocked) {
      state.state = Conversation::State::Released;
      owed.push_back(conversation);
    }
  }
  for (const HCONV conversation : owed) DdeEnableCallback(id_, conversation, EC_ENABLEONE);
  if (!owed.empty()) Flush();
  for (auto it = served_.begin(); it != served_.end(); ++it) {
    if (it->handler != handler) continue;
    const Served gone = *it;
    served_.erase(it);
    if (!ServiceInUse(gone.service)) DdeNameService(id_, gone.service, nullptr, DNS_UNREGISTER);
    FreeName(gone.service);
    FreeName(gone.topic);
    break;
  }
}

bool Instance::AnyReleased() const {
  for (const auto& entry : conversations_) {
    if (entry.second.state == Conversation::State::Released) return true;
  }
  return false;
}

// Runs the thread's messages until DDEML has delivered the released commands again (and
// so acknowledged them), for a bounded time. A quit request is left for the program's loop.
void Instance::Flush() {
  const DWORD start = GetTickCount();
  while (AnyReleased() && GetTickCount() - start < kFlushMs) {
    MSG message;
    if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
      continue;
    }
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

HDDEDATA Instance::Callback(UINT type, HCONV conversation, HSZ hsz1, HSZ hsz2,
                            HDDEDATA data) {
  switch (type) {
    case XTYP_CONNECT:  // hsz1 is the topic, hsz2 the service
      return reinterpret_cast<HDDEDATA>(static_cast<ULONG_PTR>(Serves(hsz2, hsz1)));
    case XTYP_CONNECT_CONFIRM:
      if (const Served* served = Find(hsz2, hsz1)) {
        conversations_[conversation] =
            Conversation{served->handler, Conversation::State::Idle, 0, {}};
      }
      return nullptr;
    case XTYP_DISCONNECT:
      conversations_.erase(conversation);
      return nullptr;
    case XTYP_EXECUTE:
      return Execute(conversation, data);
    default:
      return nullptr;
  }
}

namespace {

// The command's text: the data up to its closing zero.
std::string ReadCommand(HDDEDATA data) {
  const DWORD size = DdeGetData(data, nullptr, 0, 0);
  std::string text(size, '\0');
  if (size > 0) DdeGetData(data, reinterpret_cast<LPBYTE>(text.data()), size, 0);
  if (const auto end = text.find('\0'); end != std::string::npos) text.resize(end);
  return text;
}

// Sends the reply once: when the handler calls it, or when its last copy goes.
class PendingReply {
 public:
  PendingReply(std::weak_ptr<Instance> instance, HWND window, HCONV conversation, UINT serial)
      : instance_(std::move(instance)),
        window_(window),
        thread_(GetCurrentThreadId()),
        conversation_(conversation),
        serial_(serial) {}
  ~PendingReply() { Send(); }
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;

  void Send() {
    if (sent_.exchange(true)) return;
    if (GetCurrentThreadId() != thread_) {
      PostMessageA(window_, kReleaseMessage, reinterpret_cast<WPARAM>(conversation_),
                   static_cast<LPARAM>(serial_));
    } else if (const auto instance = instance_.lock()) {
      instance->Release(conversation_, serial_);
    }
  }

 private:
  std::weak_ptr<Instance> instance_;
  HWND window_;
  DWORD thread_;
  HCONV conversation_;
  UINT serial_;
  std::atomic<bool> sent_{false};
};

}  // namespace

HDDEDATA Instance::Execute(HCONV conversation, HDDEDATA data) {
  const auto it = conversations_.find(conversation);
  if (it == conversations_.end()) return reinterpret_cast<HDDEDATA>(DDE_FNOTPROCESSED);
  Conversation& state = it->second;
  if (state.state == Conversation::State::Released) {
    state.state = Conversation::State::Idle;  // delivered again after the reply
    return reinterpret_cast<HDDEDATA>(DDE_FACK);
  }
  if (!state.handler) return reinterpret_cast<HDDEDATA>(DDE_FNOTPROCESSED);
  state.serial = ++serial_;
  state.command = ReadCommand(data);
  state.state = Conversation::State::Blocked;
  if (PostMessageA(window_, kRunMessage, reinterpret_cast<WPARAM>(conversation),
                   static_cast<LPARAM>(state.serial)) == 0) {
    state.state = Conversation::State::Idle;
    return reinterpret_cast<HDDEDATA>(DDE_FNOTPROCESSED);
  }
  return CBR_BLOCK;
}

void Instance::Run(HCONV conversation, UINT serial) {
  const auto it = conversations_.find(conversation);
  if (it == conversations_.end() || it->second.serial != serial ||
      it->second.state != Conversation::State::Blocked) {
    return;  // gone, or released meanwhile by its server's end
  }
  const Handler handler = it->second.handler;
  std::string command = std::move(it->second.command);
  auto pending = std::make_shared<PendingReply>(weak_from_this(), window_, conversation, serial);
  if (!handler) return;  // the reply goes with the last copy of pending
  (*handler)(std::move(command), [pending] { pending->Send(); });
}

void Instance::Release(HCONV conversation, UINT serial) {
  const auto it = conversations_.find(conversation);
  if (it == conversations_.end() || it->second.serial != serial) return;
  Conversation& state = it->second;
  if (state.state != Conversation::State::Blocked) return;
  state.state = Conversation::State::Released;
  DdeEnableCallback(id_, conversation, EC_ENABLEONE);
}

}  // namespace brindle::notify::detail

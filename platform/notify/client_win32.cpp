// Execute commands over DDE: a client-only DDEML instance for each call, one
// conversation, one synchronous execute transaction whose acknowledgement is the reply.
#include <cstdio>
#include <string>

#include "platform/codepage/codepage.h"
#include "platform/notify/dde_win32.h"

namespace brindle::notify {
namespace {

// Sends one text command to a DDE server and waits for its acknowledgement, or only probes whether
// a server answers. ClientSession owns the DDEML instance, name handles and conversation: Connect
// must succeed before Execute or Partner, and after a failure Error() holds the code that
// DdeReason turns into words. SendExecute checks the names and command first, then connects and
// executes; FindServer connects and asks for the partner's process. The client serves nothing, so
// its callback has no work and answers null.
HDDEDATA CALLBACK IgnoreAll(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) {
  return nullptr;
}

// A client instance with one conversation; all of it freed when it goes.
class ClientSession {
 public:
  ClientSession() {
    const UINT code = DdeInitializeA(&instance_, &IgnoreAll,
                                     APPCMD_CLIENTONLY | CBF_SKIP_ALLNOTIFICATIONS, 0);
    if (code != DMLERR_NO_ERROR) {
      // A zero id marks the failed start: Connect then returns at once, leaving this code in
      // error_, and the destructor skips DdeUninitialize.
      instance_ = 0;
      error_ = code;
    }
  }
  // The conversation and name handles belong to the instance, so they go first and the instance
  // last.
  ~ClientSession() {
    if (conversation_ != nullptr) DdeDisconnect(conversation_);
    if (service_ != nullptr) DdeFreeStringHandle(instance_, service_);
    if (topic_ != nullptr) DdeFreeStringHandle(instance_, topic_);
    if (instance_ != 0) DdeUninitialize(instance_);
  }
  ClientSession(const ClientSession&) = delete;
  ClientSession& operator=(const ClientSession&) = delete;

  // False with Error() set when no conversation came about.
  bool Connect(const std::string& service, const std::string& topic) {
    if (instance_ == 0) return false;
    service_ = DdeCreateStringHandleA(instance_, service.c_str(), CP_WINANSI);
    topic_ = DdeCreateStringHandleA(instance_, topic.c_str(), CP_WINANSI);
    if (service_ != nullptr && topic_ != nullptr) {
      conversation_ = DdeConnect(instance_, service_, topic_, nullptr);
    }
    // Read straight after the failure, because DdeGetLastError also resets the instance's error.
    // It covers a name handle that could not be made as well as a refused connection.
    if (conversation_ == nullptr) error_ = DdeGetLastError(instance_);
    return conversation_ != nullptr;
  }

  // Sends the command with its closing zero and waits up to timeoutMs for the
  // acknowledgement. False with Error() set when it does not come.
  bool Execute(const std::string& command, DWORD timeoutMs) {
    std::string data = command;
    // The size passed below counts this zero: "save" travels as 5 bytes.
    data.push_back('\0');
    DWORD result = 0;
    // For an execute transaction the result only tells success; it is no data handle to free.
    const HDDEDATA done = DdeClientTransaction(
        reinterpret_cast<LPBYTE>(data.data()), static_cast<DWORD>(data.size()),
        conversation_, nullptr, CF_TEXT, XTYP_EXECUTE, timeoutMs, &result);
    if (done == nullptr) error_ = DdeGetLastError(instance_);
    return done != nullptr;
  }

  // Needs an open conversation. Null when the query fails, which FindServer reports as pid 0.
  HWND Partner() const {
    CONVINFO info{};
    info.cb = sizeof(info);
    if (DdeQueryConvInfo(conversation_, QID_SYNC, &info) == 0) return nullptr;
    return info.hwndPartner;
  }

  UINT Error() const { return error_; }

 private:
  DWORD instance_ = 0;
  HSZ service_ = nullptr;
  HSZ topic_ = nullptr;
  HCONV conversation_ = nullptr;
  UINT error_ = DMLERR_NO_ERROR;
};

}  // namespace

namespace detail {

std::string CheckNames(const std::string& service, const std::string& topic) {
  for (const std::string* name : {&service, &topic}) {
    if (name->empty() || name->size() > kMaxDdeName) {
      return "a DDE service or topic name has 1 to " + std::to_string(kMaxDdeName) +
             " characters";
    }
    // The handles are made from c_str(), so a name "a\0b" would otherwise connect as "a".
    if (name->find('\0') != std::string::npos) {
      return "a DDE service or topic name cannot contain a zero byte";
    }
  }
  return {};
}

std::string DdeReason(UINT code) {
  switch (code) {
    case DMLERR_NO_CONV_ESTABLISHED:
      return "no DDE server answers";
    case DMLERR_EXECACKTIMEOUT:
      return "no acknowledgement in time";
    case DMLERR_NOTPROCESSED:
      return "the receiving program did not take the command";
    case DMLERR_BUSY:
      return "the receiving program is busy";
    case DMLERR_SERVER_DIED:
      return "the receiving program ended the conversation";
    case DMLERR_MEMORY_ERROR:
    case DMLERR_LOW_MEMORY:
      return "out of memory";
    case DMLERR_DLL_NOT_INITIALIZED:
    case DMLERR_DLL_USAGE:
      return "DDE is not available";
    default:
      break;
  }
  // The longest text is 12 characters plus 8 hex digits and the closing zero, 21 bytes.
  char text[32];
  std::snprintf(text, sizeof(text), "DDE error 0x%04X", code);
  return text;
}

bool FindServer(const std::string& service, const std::string& topic, DWORD* pid,
                std::string* error) {
  *pid = 0;
  error->clear();
  ClientSession session;
  if (!session.Connect(service, topic)) {
    // No answer is a result, not a failure, so *error stays empty for it.
    if (session.Error() != DMLERR_NO_CONV_ESTABLISHED) *error = DdeReason(session.Error());
    return false;
  }
  if (const HWND partner = session.Partner(); partner != nullptr) {
    GetWindowThreadProcessId(partner, pid);
  }
  return true;
}

}  // namespace detail

Status SendExecute(const std::string& service, const std::string& topic,
                   const std::string& command, bool* notRunning) {
  if (notRunning != nullptr) *notRunning = false;
  // UTF-8 is for the message only; the command itself is sent in its code-page bytes.
  const std::string what = "cannot send \"" + codepage::ToUtf8(command) + "\" to " +
                           codepage::ToUtf8(service) + "/" + codepage::ToUtf8(topic) + ": ";
  if (std::string problem = detail::CheckNames(service, topic); !problem.empty()) {
    return Status::Error(what + problem);
  }
  // The receiver reads up to the first zero, so "save\0now" would arrive as "save".
  if (command.find('\0') != std::string::npos) {
    return Status::Error(what + "a command cannot contain a zero byte");
  }
  ClientSession session;
  if (!session.Connect(service, topic)) {
    if (session.Error() != DMLERR_NO_CONV_ESTABLISHED) {
      return Status::Error(what + detail::DdeReason(session.Error()));
    }
    // Set on this path alone; every other failure leaves it false.
    if (notRunning != nullptr) *notRunning = true;
    return Status::Error(what + "the receiving program is not running (no DDE server answers)");
  }
  // The receiver acknowledges once it has handled the command, which may take a save.
  if (!session.Execute(command, static_cast<DWORD>(ReplyTimeoutMs()))) {
    if (session.Error() == DMLERR_EXECACKTIMEOUT) {
      // The timeout is whole seconds times 1000, so the division is exact: 600000 ms reads as 600
      // s.
      return Status::Error(what + "no reply within " + std::to_string(ReplyTimeoutMs() / 1000) +
                             " s (set BRINDLE_NOTIFY_TIMEOUT to wait longer)");
    }
    return Status::Error(what + detail::DdeReason(session.Error()));
  }
  return {};
}

// A DDEML client instance is made for each command.
int WithSender(const std::function<int()>& fn) { return fn(); }

}  // namespace brindle::notify

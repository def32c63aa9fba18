/*
 * Implements the callbacks that the conduit library reaches through a plain function table. The
 * table carries the Host's address as its context, from which the static functions get back to the
 * object; sending needs no state and ignores it. Steps of the library and of the simulator end up
 * in the same Print, so they share one format and one stream.
 */
#include "tools/hotsync/host.h"

#include <cstdio>
#include <string>

#include "platform/codepage/codepage.h"
#include "platform/notify/notify.h"
#include "trilvwa/trilvwa.h"

namespace brindle::hotsync {

Host::Host(std::ostream& out)
    : out_(out), table_{BRNDL_HOST_VERSION, this, &SendExecute, &MakeBackupFiles, &PrintStep} {}

// The bound routine points into this library, so it must not be called after the unload.
Host::~Host() {
  if (trilvwa_ != nullptr) dynlib::Unload(trilvwa_);
}

void Host::Print(const std::string& entry, const std::string& action, const std::string& result) {
  // Flushed per step, so that a line is visible while the next step still waits for a reply.
  out_ << entry << ": " << action << ": " << result << '\n' << std::flush;
}

// The library speaks UTF-8; the bus mapping and the receiver take the code page's bytes.
int Host::SendExecute(void*, const char* service, const char* topic, const char* command,
                      char* error, int size) {
  bool notRunning = false;
  const Status sent = notify::SendExecute(codepage::FromUtf8(service), codepage::FromUtf8(topic),
                                          codepage::FromUtf8(command), &notRunning);
  if (sent.ok()) return BRNDL_SENT;
  std::string why = sent.message();
  // The library names the command and the address itself.
  const std::string prefix = "cannot send ";
  // For example, "cannot send X to Y: no reply" becomes "no reply". A message without that
  // beginning or without a colon and space stays whole.
  if (const auto colon = why.find(": "); why.rfind(prefix, 0) == 0 && colon != std::string::npos) {
    why = why.substr(colon + 2);
  }
  // The text is cut to size - 1 bytes plus the closing zero; a caller that wants no text may pass
  // null or size 0.
  if (error != nullptr && size > 0)
    std::snprintf(error, static_cast<std::size_t>(size), "%s", why.c_str());
  return notRunning ? BRNDL_NOT_RUNNING : BRNDL_FAILED;
}

// TrilVwA.dll is loaded by module name at the first backup, as the conduit would.
int Host::MakeBackupFiles(void* context, const char* file, int limit) {
  auto* self = static_cast<Host*>(context);
  if (!self->triedLoad_) {
    // Set before the attempt, so a failed load is not repeated: later backups print the stored
    // error again.
    self->triedLoad_ = true;
    const Result<dynlib::Handle> loaded = dynlib::Load("trilvwa.dll");
    self->loadError_ = loaded.message();
    if (loaded.ok()) {
      self->trilvwa_ = *loaded;
      // The decorated stdcall name: 8 is the bytes of arguments, a 32-bit pointer and an int.
      self->makeBackupFiles_ = dynlib::Bind(self->trilvwa_, "_MakeBackupFiles@8");
      if (self->makeBackupFiles_ == nullptr)
        self->loadError_ = "trilvwa.dll has no _MakeBackupFiles@8";
    }
  }
  if (self->makeBackupFiles_ == nullptr) {
    self->Print("TrilVwA.dll", "load", "failed: " + self->loadError_);
    return 0;
  }
  using Routine = decltype(&::MakeBackupFiles);
  const auto routine = reinterpret_cast<Routine>(self->makeBackupFiles_);
  return routine(codepage::FromUtf8(file).c_str(), limit);
}

void Host::PrintStep(void* context, const char* entry, const char* action, const char* result) {
  static_cast<Host*>(context)->Print(entry, action, result);
}

}  // namespace brindle::hotsync

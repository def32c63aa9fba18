#include "tools/brndl20/brndl20.h"

#include <exception>
#include <string>

#include "tools/brndl20/steps.h"

namespace brindle::brndl20 {

void EntrySync::Step(const std::string& action, const std::string& result) const {
  if (host_.PrintStep != nullptr) {
    host_.PrintStep(host_.pContext, entry_.szEntry != nullptr ? entry_.szEntry : "?",
                    action.c_str(), result.c_str());
  }
}

namespace {

bool Usable(const BrndlHost* host, const BrndlEntry* entry) {
  if (host == nullptr || entry == nullptr || host->nVersion != BRNDL_HOST_VERSION) return false;
  if (host->SendExecute == nullptr || host->MakeBackupFiles == nullptr) return false;
  if (entry->szPcFile == nullptr) return false;
  const bool dde = entry->szNotifyService != nullptr || entry->szNotifyTopic != nullptr;
  const bool execute = entry->szExecStart != nullptr || entry->szExecEnd != nullptr;
  return !(dde && execute);  // an entry is in one mode
}

}  // namespace
}  // namespace brindle::brndl20

BRNDL20_API int BrndlSyncEntry(const BrndlHost* pHost, const BrndlEntry* pEntry) {
  using namespace brindle::brndl20;
  if (!Usable(pHost, pEntry)) return 2;
  const EntrySync sync(*pHost, *pEntry);
  const bool dde = pEntry->szExecStart == nullptr && pEntry->szExecEnd == nullptr;
  bool ok = true;
  try {
    // The receiver replies to "sync start" once it has saved; only then is its file
    // exchanged. Without that reply the file may be half-written: it stays as it is.
    const bool started =
        dde ? Notify(sync, "sync start") : RunCommand(sync, "start", pEntry->szExecStart);
    if (started) {
      ok = Exchange(sync);
    } else {
      ok = false;
      sync.Step("exchange data", "skipped: the start was not acknowledged");
    }
    const bool finished =
        dde ? Notify(sync, "sync finished") : RunCommand(sync, "end", pEntry->szExecEnd);
    ok = ok && finished;
  } catch (const std::exception& e) {
    sync.Step("sync", std::string("failed: ") + e.what());
    ok = false;
  }
  return ok ? 0 : 1;
}

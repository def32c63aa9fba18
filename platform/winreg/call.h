// What every registry call does first: take the process's registry lock, look the handle
// up and make sure the hive is open; then, as the call needs, check the handle's rights
// and begin the call's transaction on a key that still exists. Lives for the length of
// one call.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/winreg/handles.h"
#include "platform/winreg/store.h"

namespace brindle::winreg {

class Call {
 public:
  // status: ERROR_INVALID_HANDLE for a handle that is not open, ERROR_REGISTRY_IO_FAILED
  // when the hive cannot be opened, else ERROR_SUCCESS.
  explicit Call(HKEY handle);

  // status, else ERROR_ACCESS_DENIED unless the handle was opened with every right in
  // `needed`, else ERROR_SUCCESS.
  LONG Allowed(REGSAM needed) const;
  // Begins the call's transaction (a write one takes the write lock at once); the
  // transaction's error when it cannot. Uncommitted, it is rolled back when the call ends
  // or begins another.
  LONG Begin(bool write);
  // Begin, then CheckAlive.
  LONG BeginOnLiveKey(bool write);
  // After a Begin: keeps what the call did; the commit's error when it fails.
  LONG Commit();

  // ERROR_KEY_DELETED once the handle's key is gone, whoever removed it.
  LONG CheckAlive();
  // The child of parent with that name, compared without regard to case.
  LONG FindChild(std::int64_t parent, const std::string& name, std::int64_t* id);
  // The key at path below the handle's key, which must still exist.
  LONG Resolve(const std::vector<std::string>& path, std::int64_t* id);
  // What an earlier Resolve found for a subkey path from the handle's key, by the
  // PathKey of that path: one query and so no transaction needed. False when that is
  // not known (any more).
  std::string PathKey(const char* path) const;
  bool Recall(const std::string& pathKey, std::int64_t* id, LONG* rc);
  void Remember(std::string pathKey, std::int64_t id);

  Store& store;
  Handles& handles;
  std::lock_guard<std::recursive_mutex> lock;
  struct {
    std::int64_t id = 0;
    REGSAM access = 0;
  } key;
  // The handle's entry, whose enumeration cursors a call may move; null when the handle
  // is not open. Valid for the length of the call.
  OpenKey* open = nullptr;
  LONG status = ERROR_SUCCESS;

 private:
  // Declared last, so that it ends before the lock is released.
  std::optional<CallTransaction> transaction_;
};

}  // namespace brindle::winreg

#include "platform/winreg/call.h"

#include <optional>
#include <utility>

#include "platform/winreg/names.h"

namespace brindle::winreg {

Call::Call(HKEY handle)
    : store(Store::Instance()), handles(Handles::Instance()), lock(store.Mutex()) {
  open = handles.FindOpen(handle);
  if (open == nullptr) {
    status = ERROR_INVALID_HANDLE;
    return;
  }
  key.id = open->id;
  key.access = open->access;
  // The reason is hive::Open's to give; a call can only say that the hive failed it.
  if (!store.EnsureOpen().ok()) status = ERROR_REGISTRY_IO_FAILED;
}

LONG Call::Allowed(REGSAM needed) const {
  if (status != ERROR_SUCCESS) return status;
  return (key.access & needed) == needed ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

LONG Call::Begin(bool write) {
  transaction_.emplace(store, write);
  return transaction_->status();
}

LONG Call::BeginOnLiveKey(bool write) {
  if (LONG rc = Begin(write); rc != ERROR_SUCCESS) return rc;
  return CheckAlive();
}

LONG Call::Commit() { return transaction_->Commit(); }

LONG Call::CheckAlive() {
  if (key.id == kRootKeyId) return ERROR_SUCCESS;
  Query exists = store.Prepared(Stmt::kKeyExists);
  exists.Bind(1, key.id);
  int step = exists.Step();
  if (step == SQLITE_ROW) return ERROR_SUCCESS;
  if (step == SQLITE_DONE) return ERROR_KEY_DELETED;
  return ErrorFromSqlite(step);
}

LONG Call::FindChild(std::int64_t parent, const std::string& name, std::int64_t* id) {
  Query child = store.Prepared(Stmt::kChild);
  child.Bind(1, parent).Bind(2, Fold(name));
  int step = child.Step();
  if (step == SQLITE_ROW) {
    *id = child.Int(0);
    return ERROR_SUCCESS;
  }
  if (step == SQLITE_DONE) return ERROR_FILE_NOT_FOUND;
  return ErrorFromSqlite(step);
}

LONG Call::Resolve(const std::vector<std::string>& path, std::int64_t* id) {
  LONG rc = CheckAlive();
  *id = key.id;
  for (std::size_t i = 0; rc == ERROR_SUCCESS && i < path.size(); ++i) {
    rc = FindChild(*id, path[i], id);
  }
  return rc;
}

std::string Call::PathKey(const char* path) const {
  // The start key's id and the folded path as written; spellings that differ only in
  // case or a trailing '\' share an entry.
  std::string text(reinterpret_cast<const char*>(&key.id), sizeof key.id);
  std::string_view rest = path != nullptr ? std::string_view(path) : std::string_view();
  if (!rest.empty() && rest.back() == '\\') rest.remove_suffix(1);
  return text + Fold(rest);
}

bool Call::Recall(const std::string& pathKey, std::int64_t* id, LONG* rc) {
  const std::optional<std::int64_t> found = store.FindPath(pathKey);
  if (!found) return false;
  // A key with subkeys cannot be deleted, so while the key found exists, so does every
  // key on the way to it, the handle's key included.
  Query exists = store.Prepared(Stmt::kKeyExists);
  exists.Bind(1, *found);
  int step = exists.Step();
  if (step == SQLITE_DONE) {
    store.ForgetPath(pathKey);
    return false;
  }
  *rc = step == SQLITE_ROW ? ERROR_SUCCESS : ErrorFromSqlite(step);
  *id = *found;
  return true;
}

void Call::Remember(std::string pathKey, std::int64_t id) {
  store.RememberPath(std::move(pathKey), id);
}

}  // namespace brindle::winreg

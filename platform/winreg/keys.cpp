// Opening, creating, enumerating, describing and deleting keys.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/winreg/call.h"
#include "platform/winreg/enumerate.h"
#include "platform/winreg/names.h"

using brindle::winreg::Call;
using brindle::winreg::Fold;
using brindle::winreg::OpenKey;
using brindle::winreg::Query;
using brindle::winreg::Stmt;

LONG RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD /*ulOptions*/, REGSAM samDesired,
                   PHKEY phkResult) {
  if (phkResult == nullptr) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  Call call(hKey);
  if (call.status != ERROR_SUCCESS) return call.status;
  std::int64_t id = call.key.id;
  LONG rc = ERROR_SUCCESS;
  if (lpSubKey == nullptr || lpSubKey[0] == '\0') {
    rc = call.CheckAlive();
  } else if (std::string pathKey = call.PathKey(lpSubKey); !call.Recall(pathKey, &id, &rc)) {
    std::vector<std::string> path;
    if (!brindle::winreg::SplitPath(lpSubKey, &path)) return ERROR_BAD_PATHNAME;
    if (LONG begun = call.Begin(false); begun != ERROR_SUCCESS) return begun;
    rc = call.Resolve(path, &id);
    if (rc == ERROR_SUCCESS) rc = call.Commit();
    if (rc == ERROR_SUCCESS) call.Remember(std::move(pathKey), id);
  }
  if (rc != ERROR_SUCCESS) return rc;
  *phkResult = call.handles.Add(OpenKey{id, samDesired, {}, {}});
  return ERROR_SUCCESS;
}

LONG RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD /*Reserved*/, LPSTR /*lpClass*/,
                     DWORD /*dwOptions*/, REGSAM samDesired,
                     LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/, PHKEY phkResult,
                     LPDWORD lpdwDisposition) {
  if (phkResult == nullptr) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  Call call(hKey);
  if (call.status != ERROR_SUCCESS) return call.status;
  std::vector<std::string> path;
  if (!brindle::winreg::SplitPath(lpSubKey, &path)) return ERROR_BAD_PATHNAME;
  for (const std::string& part : path) {
    if (part.size() > brindle::winreg::kMaxKeyNameLength) return ERROR_INVALID_PARAMETER;
  }
  // A key that exists already is only opened, which needs no write lock.
  std::int64_t found = 0;
  if (call.Begin(false) == ERROR_SUCCESS && call.Resolve(path, &found) == ERROR_SUCCESS &&
      call.Commit() == ERROR_SUCCESS) {
    *phkResult = call.handles.Add(OpenKey{found, samDesired, {}, {}});
    if (lpdwDisposition != nullptr) *lpdwDisposition = REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
  }
  // Else the look is rolled back and the write transaction begins in its place.
  LONG rc = call.BeginOnLiveKey(true);
  if (rc != ERROR_SUCCESS) return rc;
  std::int64_t id = call.key.id;
  bool created = false;
  for (std::size_t i = 0; rc == ERROR_SUCCESS && i < path.size(); ++i) {
    std::int64_t parent = id;
    rc = call.FindChild(parent, path[i], &id);
    if (rc != ERROR_FILE_NOT_FOUND) continue;
    // Only creating needs the right to; opening an existing key through here does not.
    rc = call.Allowed(KEY_CREATE_SUB_KEY);
    if (rc != ERROR_SUCCESS) break;
    Query insert = call.store.Prepared(Stmt::kInsertKey);
    insert.Bind(1, parent).Bind(2, path[i]).Bind(3, Fold(path[i]));
    int step = insert.Step();
    rc = step == SQLITE_DONE ? ERROR_SUCCESS : brindle::winreg::ErrorFromSqlite(step);
    id = sqlite3_last_insert_rowid(call.store.Db());
    created = true;
  }
  if (rc == ERROR_SUCCESS) rc = call.Commit();
  if (rc != ERROR_SUCCESS) return rc;
  *phkResult = call.handles.Add(OpenKey{id, samDesired, {}, {}});
  if (lpdwDisposition != nullptr) {
    *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  }
  return ERROR_SUCCESS;
}

LONG RegOpenKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult) {
  return RegOpenKeyExA(hKey, lpSubKey, 0, KEY_ALL_ACCESS, phkResult);
}

LONG RegCreateKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult) {
  return RegCreateKeyExA(hKey, lpSubKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                         nullptr, phkResult, nullptr);
}

LONG RegCloseKey(HKEY hKey) {
  auto& handles = brindle::winreg::Handles::Instance();
  std::lock_guard lock(brindle::winreg::Store::Instance().Mutex());
  if (hKey == HKEY_CURRENT_USER) return ERROR_SUCCESS;
  return handles.Remove(hKey) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey) {
  Call call(hKey);
  if (call.status != ERROR_SUCCESS) return call.status;
  if (lpSubKey == nullptr) return ERROR_INVALID_PARAMETER;
  if (LONG rc = call.Allowed(KEY_CREATE_SUB_KEY); rc != ERROR_SUCCESS) return rc;
  std::vector<std::string> path;
  if (!brindle::winreg::SplitPath(lpSubKey, &path)) return ERROR_BAD_PATHNAME;
  if (LONG rc = call.Begin(true); rc != ERROR_SUCCESS) return rc;
  std::int64_t id = 0;
  LONG rc = call.Resolve(path, &id);
  if (rc != ERROR_SUCCESS) return rc;
  if (id == brindle::winreg::kRootKeyId) return ERROR_ACCESS_DENIED;
  {
    Query children = call.store.Prepared(Stmt::kHasChildren);
    children.Bind(1, id);
    int step = children.Step();
    if (step == SQLITE_ROW) return ERROR_ACCESS_DENIED;
    if (step != SQLITE_DONE) return brindle::winreg::ErrorFromSqlite(step);
  }
  for (Stmt which : {Stmt::kDeleteKeyValues, Stmt::kDeleteKey}) {
    Query remove = call.store.Prepared(which);
    remove.Bind(1, id);
    int step = remove.Step();
    if (step != SQLITE_DONE) return brindle::winreg::ErrorFromSqlite(step);
  }
  return call.Commit();
}

LONG RegQueryInfoKeyA(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass, LPDWORD /*lpReserved*/,
                      LPDWORD lpcSubKeys, LPDWORD lpcbMaxSubKeyLen,
                      LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                      LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen,
                      LPDWORD lpcbSecurityDescriptor, PFILETIME lpftLastWriteTime) {
  Call call(hKey);
  if (LONG rc = call.Allowed(KEY_QUERY_VALUE); rc != ERROR_SUCCESS) return rc;
  if (LONG rc = call.BeginOnLiveKey(false); rc != ERROR_SUCCESS) return rc;
  std::int64_t stats[5] = {};
  {
    Query children = call.store.Prepared(Stmt::kChildStats);
    children.Bind(1, call.key.id);
    int step = children.Step();
    if (step != SQLITE_ROW) return brindle::winreg::ErrorFromSqlite(step);
    stats[0] = children.Int(0);
    stats[1] = children.Int(1);
  }
  {
    Query values = call.store.Prepared(Stmt::kValueStats);
    values.Bind(1, call.key.id);
    int step = values.Step();
    if (step != SQLITE_ROW) return brindle::winreg::ErrorFromSqlite(step);
    stats[2] = values.Int(0);
    stats[3] = values.Int(1);
    stats[4] = values.Int(2);
  }
  if (LONG rc = call.Commit(); rc != ERROR_SUCCESS) return rc;
  // Keys have no class here: an empty one, as the system reports for keys made without.
  if (lpClass != nullptr && lpcchClass != nullptr && *lpcchClass > 0) lpClass[0] = '\0';
  if (lpcchClass != nullptr) *lpcchClass = 0;
  auto put = [](LPDWORD out, std::int64_t value) {
    if (out != nullptr) *out = static_cast<DWORD>(value);
  };
  put(lpcSubKeys, stats[0]);
  put(lpcbMaxSubKeyLen, stats[1]);
  put(lpcbMaxClassLen, 0);
  put(lpcValues, stats[2]);
  put(lpcbMaxValueNameLen, stats[3]);
  put(lpcbMaxValueLen, stats[4]);
  put(lpcbSecurityDescriptor, 0);
  if (lpftLastWriteTime != nullptr) *lpftLastWriteTime = FILETIME{0, 0};
  return ERROR_SUCCESS;
}

LONG RegEnumKeyA(HKEY hKey, DWORD dwIndex, LPSTR lpName, DWORD cchName) {
  Call call(hKey);
  if (LONG rc = call.Allowed(KEY_ENUMERATE_SUB_KEYS); rc != ERROR_SUCCESS) return rc;
  if (lpName == nullptr) return ERROR_INVALID_PARAMETER;
  const brindle::winreg::SubkeyRow* row = nullptr;
  if (LONG rc = brindle::winreg::SubkeyAt(call, dwIndex, &row); rc != ERROR_SUCCESS) return rc;
  const std::string& name = row->name;
  if (name.size() + 1 > cchName) return ERROR_MORE_DATA;
  std::memcpy(lpName, name.c_str(), name.size() + 1);
  return ERROR_SUCCESS;
}

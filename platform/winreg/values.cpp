// Reading, writing, enumerating and deleting values.
#include <cstring>
#include <string>
#include <string_view>

#include "platform/winreg/call.h"
#include "platform/winreg/enumerate.h"
#include "platform/winreg/names.h"

using brindle::winreg::Call;
using brindle::winreg::ErrorFromSqlite;
using brindle::winreg::Fold;
using brindle::winreg::Query;
using brindle::winreg::Stmt;

namespace {

// A null value name is the key's default value, whose name is empty.
std::string ValueName(LPCSTR name) { return name != nullptr ? std::string(name) : std::string(); }

// Hands data out as the system does: the size alone for a null buffer, ERROR_MORE_DATA
// with the needed size for a short one.
LONG PutData(std::string_view data, LPBYTE lpData, LPDWORD lpcbData) {
  if (lpcbData == nullptr) return ERROR_SUCCESS;
  DWORD room = *lpcbData;
  *lpcbData = static_cast<DWORD>(data.size());
  if (lpData == nullptr) return ERROR_SUCCESS;
  if (room < data.size()) return ERROR_MORE_DATA;
  if (!data.empty()) std::memcpy(lpData, data.data(), data.size());
  return ERROR_SUCCESS;
}

}  // namespace

LONG RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                      LPBYTE lpData, LPDWORD lpcbData) {
  Call call(hKey);
  if (LONG rc = call.Allowed(KEY_QUERY_VALUE); rc != ERROR_SUCCESS) return rc;
  if (lpReserved != nullptr || (lpData != nullptr && lpcbData == nullptr)) {
    return ERROR_INVALID_PARAMETER;
  }
  // A single statement is a transaction by itself. The data goes straight from the
  // statement to the caller.
  Query value = call.store.Prepared(Stmt::kGetValue);
  value.Bind(1, call.key.id).Bind(2, Fold(ValueName(lpValueName)));
  int step = value.Step();
  if (step == SQLITE_DONE) return ERROR_KEY_DELETED;
  if (step != SQLITE_ROW) return ErrorFromSqlite(step);
  if (value.IsNull(0)) return ERROR_FILE_NOT_FOUND;
  if (lpType != nullptr) *lpType = static_cast<DWORD>(value.Int(0));
  return PutData(value.View(1), lpData, lpcbData);
}

LONG RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD /*Reserved*/, DWORD dwType,
                    const BYTE* lpData, DWORD cbData) {
  Call call(hKey);
  if (LONG rc = call.Allowed(KEY_SET_VALUE); rc != ERROR_SUCCESS) return rc;
  if (lpData == nullptr && cbData != 0) return ERROR_INVALID_PARAMETER;
  std::string name = ValueName(lpValueName);
  std::string data;
  if (lpData != nullptr) data.assign(reinterpret_cast<const char*>(lpData), cbData);
  if (LONG rc = call.BeginOnLiveKey(true); rc != ERROR_SUCCESS) return rc;
  // Replacing keeps the value's place in the creation order and the case of its name.
  {
    Query update = call.store.Prepared(Stmt::kUpdateValue);
    update.Bind(1, call.key.id).Bind(2, Fold(name)).Bind(3, dwType).Bind(4, data);
    int step = update.Step();
    if (step != SQLITE_DONE) return ErrorFromSqlite(step);
  }
  if (sqlite3_changes(call.store.Db()) == 0) {
    Query insert = call.store.Prepared(Stmt::kInsertValue);
    insert.Bind(1, call.key.id).Bind(2, name).Bind(3, Fold(name)).Bind(4, dwType).Bind(5, data);
    int step = insert.Step();
    if (step != SQLITE_DONE) return ErrorFromSqlite(step);
  }
  return call.Commit();
}

LONG RegDeleteValueA(HKEY hKey, LPCSTR lpValueName) {
  Call call(hKey);
  if (LONG rc = call.Allowed(KEY_SET_VALUE); rc != ERROR_SUCCESS) return rc;
  if (LONG rc = call.BeginOnLiveKey(true); rc != ERROR_SUCCESS) return rc;
  {
    Query remove = call.store.Prepared(Stmt::kDeleteValue);
    remove.Bind(1, call.key.id).Bind(2, Fold(ValueName(lpValueName)));
    int step = remove.Step();
    if (step != SQLITE_DONE) return ErrorFromSqlite(step);
  }
  if (sqlite3_changes(call.store.Db()) == 0) return ERROR_FILE_NOT_FOUND;
  return call.Commit();
}

LONG RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName,
                   LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  Call call(hKey);
  if (LONG rc = call.Allowed(KEY_QUERY_VALUE); rc != ERROR_SUCCESS) return rc;
  if (lpValueName == nullptr || lpcchValueName == nullptr || lpReserved != nullptr ||
      (lpData != nullptr && lpcbData == nullptr)) {
    return ERROR_INVALID_PARAMETER;
  }
  const brindle::winreg::ValueRow* row = nullptr;
  if (LONG rc = brindle::winreg::ValueAt(call, dwIndex, &row); rc != ERROR_SUCCESS) return rc;
  if (row->name.size() + 1 > *lpcchValueName) return ERROR_MORE_DATA;
  std::memcpy(lpValueName, row->name.c_str(), row->name.size() + 1);
  *lpcchValueName = static_cast<DWORD>(row->name.size());
  if (lpType != nullptr) *lpType = row->type;
  return PutData(row->data, lpData, lpcbData);
}

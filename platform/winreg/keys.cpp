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

// Finds the key's row id, either remembered from an earlier open or by resolving the path in a
// read transaction, and enters it in the handle table with samDesired. The rights are recorded
// here, not checked; later calls ask for them through Allowed.
LONG RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD /*ulOptions*/, REGSAM samDesired,
                   PHKEY phkResult) {
  // With the result nulled up front, every later failure leaves no handle in it, so a ScopedKey,
  // which closes whatever is not null, has nothing to close.
  if (phkResult == nullptr) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  Call call(hKey);
  if (call.status != ERROR_SUCCESS) return call.status;
  std::int64_t id = call.key.id;
  LONG rc = ERROR_SUCCESS;
  if (lpSubKey == nullptr || lpSubKey[0] == '\0') {
    // No path means a second handle to the handle's own key: id already holds it, and only its
    // being there still needs a check.
    rc = call.CheckAlive();
  } else if (std::string pathKey = call.PathKey(lpSubKey); !call.Recall(pathKey, &id, &rc)) {
    std::vector<std::string> path;
    if (!brindle::winreg::SplitPath(lpSubKey, &path)) return ERROR_BAD_PATHNAME;
    if (LONG begun = call.Begin(false); begun != ERROR_SUCCESS) return begun;
    rc = call.Resolve(path, &id);
    if (rc == ERROR_SUCCESS) rc = call.Commit();
    // Remembered only after the commit, so a lookup that failed at any point is not recorded as an
    // answer.
    if (rc == ERROR_SUCCESS) call.Remember(std::move(pathKey), id);
  }
  // rc may also come from CheckAlive or Recall, so a remembered path can still end here with an
  // error.
  if (rc != ERROR_SUCCESS) return rc;
  *phkResult = call.handles.Add(OpenKey{id, samDesired, {}, {}});
  return ERROR_SUCCESS;
}

namespace {

// The names of path below the handle's key, none longer than a key name may be.
LONG SplitNewPath(LPCSTR subKey, std::vector<std::string>* path) {
  if (!brindle::winreg::SplitPath(subKey, path)) return ERROR_BAD_PATHNAME;
  for (const std::string& part : *path) {
    // The limit counts bytes, not characters, so a name with multi-byte characters reaches it with
    // fewer letters.
    if (part.size() > brindle::winreg::kMaxKeyNameLength) return ERROR_INVALID_PARAMETER;
  }
  return ERROR_SUCCESS;
}

// The key at path if it exists already, looked up in a read transaction: only opening it
// needs no write lock. False when it does not (or the look failed); a write transaction
// that the call begins then takes the look's place.
bool FindExisting(Call& call, const std::vector<std::string>& path, std::int64_t* id) {
  return call.Begin(false) == ERROR_SUCCESS && call.Resolve(path, id) == ERROR_SUCCESS &&
         call.Commit() == ERROR_SUCCESS;
}

// Adds one row under parent, with the folded name stored beside the name as given. The new id is
// the connection's last insert, so no other insert may come between the step and that read.
LONG InsertKey(Call& call, std::int64_t parent, const std::string& name, std::int64_t* id) {
  Query insert = call.store.Prepared(Stmt::kInsertKey);
  insert.Bind(1, parent).Bind(2, name).Bind(3, Fold(name));
  const int step = insert.Step();
  if (step != SQLITE_DONE) return brindle::winreg::ErrorFromSqlite(step);
  *id = sqlite3_last_insert_rowid(call.store.Db());
  return ERROR_SUCCESS;
}

// Inside the call's write transaction: every key of path that is missing, made below the
// one before it. *id is the last key of path; *created tells whether any was made.
LONG CreateMissing(Call& call, const std::vector<std::string>& path, std::int64_t* id,
                   bool* created) {
  *id = call.key.id;
  *created = false;
  // With path a\b\c and only a present, the first round moves *id to a, the second inserts b below
  // a, and the third inserts c below the new b. An empty path skips the loop and yields the
  // handle's own key with *created false.
  for (const std::string& name : path) {
    const std::int64_t parent = *id;
    LONG rc = call.FindChild(parent, name, id);
    if (rc == ERROR_FILE_NOT_FOUND) {
      // Only creating needs the right to; opening an existing key through here does not.
      rc = call.Allowed(KEY_CREATE_SUB_KEY);
      if (rc == ERROR_SUCCESS) rc = InsertKey(call, parent, name, id);
      if (rc == ERROR_SUCCESS) *created = true;
    }
    if (rc != ERROR_SUCCESS) return rc;
  }
  return ERROR_SUCCESS;
}

// Both callers come here only after a successful commit, so no handle is given out for a key whose
// creation was not stored.
LONG HandOut(Call& call, std::int64_t id, REGSAM access, bool created, PHKEY phkResult,
             LPDWORD lpdwDisposition) {
  *phkResult = call.handles.Add(OpenKey{id, access, {}, {}});
  if (lpdwDisposition != nullptr) {
    *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  }
  return ERROR_SUCCESS;
}

}  // namespace

// Tries a read transaction first and takes the write lock only when that finds no key. Another
// process may create the key between the two transactions, so CreateMissing starts again from the
// handle's key and looks up each name before inserting; a key that turned up meanwhile is then
// reported as opened, not created.
LONG RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD /*Reserved*/, LPSTR /*lpClass*/,
                     DWORD /*dwOptions*/, REGSAM samDesired,
                     LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/, PHKEY phkResult,
                     LPDWORD lpdwDisposition) {
  if (phkResult == nullptr) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  Call call(hKey);
  if (call.status != ERROR_SUCCESS) return call.status;
  std::vector<std::string> path;
  if (LONG rc = SplitNewPath(lpSubKey, &path); rc != ERROR_SUCCESS) return rc;
  std::int64_t id = 0;
  if (FindExisting(call, path, &id)) {
    return HandOut(call, id, samDesired, false, phkResult, lpdwDisposition);
  }
  LONG rc = call.BeginOnLiveKey(true);
  if (rc != ERROR_SUCCESS) return rc;
  bool created = false;
  rc = CreateMissing(call, path, &id, &created);
  if (rc == ERROR_SUCCESS) rc = call.Commit();
  if (rc != ERROR_SUCCESS) return rc;
  return HandOut(call, id, samDesired, created, phkResult, lpdwDisposition);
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
  // The root has no table entry to remove, so closing it succeeds any number of times and it stays
  // usable. Closing another handle twice gives ERROR_INVALID_HANDLE.
  if (hKey == HKEY_CURRENT_USER) return ERROR_SUCCESS;
  return handles.Remove(hKey) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

// Deletes one key and its values, but never a key that still has subkeys; DeleteKeyTree therefore
// works from the deepest key upwards. Lookup, subkey check and deletes share one write
// transaction, so no other connection can add a subkey between the check and the delete.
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
  // HKEY_CURRENT_USER always resolves to this row id, so deleting the row would leave the
  // predefined handle without a key.
  if (id == brindle::winreg::kRootKeyId) return ERROR_ACCESS_DENIED;
  {
    Query children = call.store.Prepared(Stmt::kHasChildren);
    children.Bind(1, id);
    int step = children.Step();
    if (step == SQLITE_ROW) return ERROR_ACCESS_DENIED;
    if (step != SQLITE_DONE) return brindle::winreg::ErrorFromSqlite(step);
  }
  // The values go first, while their key's row still exists; a failure at either step returns
  // before the commit.
  for (Stmt which : {Stmt::kDeleteKeyValues, Stmt::kDeleteKey}) {
    Query remove = call.store.Prepared(which);
    remove.Bind(1, id);
    int step = remove.Step();
    if (step != SQLITE_DONE) return brindle::winreg::ErrorFromSqlite(step);
  }
  return call.Commit();
}

namespace {

// What RegQueryInfoKey tells of a key: its subkeys and values, with the longest name of
// each and the largest value.
struct KeyInfo {
  std::int64_t subkeys = 0;
  std::int64_t maxSubkeyName = 0;
  std::int64_t values = 0;
  std::int64_t maxValueName = 0;
  std::int64_t maxValueData = 0;
};

// Inside the call's transaction.
LONG ReadInfo(Call& call, KeyInfo* info) {
  {
    // Each statistics query must yield a row even for a key with nothing in it, so SQLITE_DONE
    // counts as a failure here, unlike in the subkey check of RegDeleteKeyA.
    Query children = call.store.Prepared(Stmt::kChildStats);
    children.Bind(1, call.key.id);
    const int step = children.Step();
    if (step != SQLITE_ROW) return brindle::winreg::ErrorFromSqlite(step);
    info->subkeys = children.Int(0);
    info->maxSubkeyName = children.Int(1);
  }
  Query values = call.store.Prepared(Stmt::kValueStats);
  values.Bind(1, call.key.id);
  const int step = values.Step();
  if (step != SQLITE_ROW) return brindle::winreg::ErrorFromSqlite(step);
  info->values = values.Int(0);
  info->maxValueName = values.Int(1);
  info->maxValueData = values.Int(2);
  return ERROR_SUCCESS;
}

void PutCount(LPDWORD out, std::int64_t value) {
  // Callers may pass null for any count they do not want. The 64-bit count is cut to 32 bits.
  if (out != nullptr) *out = static_cast<DWORD>(value);
}

}  // namespace

LONG RegQueryInfoKeyA(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass, LPDWORD /*lpReserved*/,
                      LPDWORD lpcSubKeys, LPDWORD lpcbMaxSubKeyLen,
                      LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                      LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen,
                      LPDWORD lpcbSecurityDescriptor, PFILETIME lpftLastWriteTime) {
  Call call(hKey);
  if (LONG rc = call.Allowed(KEY_QUERY_VALUE); rc != ERROR_SUCCESS) return rc;
  if (LONG rc = call.BeginOnLiveKey(false); rc != ERROR_SUCCESS) return rc;
  KeyInfo info;
  if (LONG rc = ReadInfo(call, &info); rc != ERROR_SUCCESS) return rc;
  // The caller's variables are written only after this commit, so a failed call leaves them all
  // untouched.
  if (LONG rc = call.Commit(); rc != ERROR_SUCCESS) return rc;
  // Keys have no class here: an empty one, as the system reports for keys made without.
  if (lpClass != nullptr && lpcchClass != nullptr && *lpcchClass > 0) lpClass[0] = '\0';
  // Must follow the class buffer's termination above, which reads the buffer's size from this same
  // variable.
  PutCount(lpcchClass, 0);
  PutCount(lpcSubKeys, info.subkeys);
  PutCount(lpcbMaxSubKeyLen, info.maxSubkeyName);
  PutCount(lpcbMaxClassLen, 0);
  PutCount(lpcValues, info.values);
  PutCount(lpcbMaxValueNameLen, info.maxValueName);
  PutCount(lpcbMaxValueLen, info.maxValueData);
  PutCount(lpcbSecurityDescriptor, 0);
  if (lpftLastWriteTime != nullptr) *lpftLastWriteTime = FILETIME{0, 0};
  return ERROR_SUCCESS;
}

// Copies the name out while the call is still in progress, because row points into the handle's
// read-ahead rows and is valid only until the next registry call.
LONG RegEnumKeyA(HKEY hKey, DWORD dwIndex, LPSTR lpName, DWORD cchName) {
  Call call(hKey);
  if (LONG rc = call.Allowed(KEY_ENUMERATE_SUB_KEYS); rc != ERROR_SUCCESS) return rc;
  if (lpName == nullptr) return ERROR_INVALID_PARAMETER;
  const brindle::winreg::SubkeyRow* row = nullptr;
  if (LONG rc = brindle::winreg::SubkeyAt(call, dwIndex, &row); rc != ERROR_SUCCESS) return rc;
  const std::string& name = row->name;
  // The terminating null needs room too: "abc" fits a buffer of 4, while 3 gives ERROR_MORE_DATA
  // with nothing written. SubkeyName relies on this, doubling its buffer and asking for the same
  // index again.
  if (name.size() + 1 > cchName) return ERROR_MORE_DATA;
  std::memcpy(lpName, name.c_str(), name.size() + 1);
  return ERROR_SUCCESS;
}

// The process's table of open key handles. A handle is a number that names an entry of
// this table, never a pointer: a closed or made-up handle is found missing instead of
// being followed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>
#include <unordered_map>

#include "platform/winreg/wal_watch.h"
#include "platform/winreg/winreg.h"

namespace brindle::winreg {

// Id of the row that stands for HKEY_CURRENT_USER.
constexpr std::int64_t kRootKeyId = 1;

// What the hive looked like when an enumeration step was read: equal stamps mean that no
// connection, this one or another process's, has changed the hive in between.
struct HiveStamp {
  std::uint64_t connection = 0;  // 0: no stamp
  // The outer transaction (hive::InTransaction, InReadTransaction) the stamp was taken
  // in, or 0. Such a stamp vouches only inside that transaction, whose snapshot no other
  // connection can move; it holds no wal-index header.
  std::uint64_t snapshot = 0;
  bool hasWal = false;           // wal holds the wal-index header (WalWatch)
  WalWatch::Header wal{};
  std::int64_t dataVersion = 0;
  std::int64_t changes = 0;
  std::uint64_t rollbacks = 0;
  bool operator==(const HiveStamp&) const = default;
};

struct ValueRow {
  std::int64_t id = 0;
  std::string name;
  DWORD type = 0;
  std::string data;
};

struct SubkeyRow {
  std::string fold;
  std::string name;
};

// The rows that the last enumeration call on a handle read, from the index it was asked
// for onwards, valid while the hive still has the same stamp. The next indexes are then
// answered from here, and the ones behind are one indexed step away instead of a walk
// from the start.
template <typename Row>
struct EnumCursor {
  HiveStamp stamp;
  std::int64_t first = 0;  // the index of rows[0]
  std::vector<Row> rows;
  bool complete = false;  // rows reach the last entry
  // The batch before, whose strings the next batch is read into: a long walk then
  // allocates nothing once two batches have been read.
  std::vector<Row> spare;
};

struct OpenKey {
  std::int64_t id = 0;  // row of the key in the hive
  REGSAM access = 0;
  EnumCursor<ValueRow> values;
  EnumCursor<SubkeyRow> subkeys;
};

class Handles {
 public:
  static Handles& Instance();

  // HKEY_CURRENT_USER resolves to the root with every right; other predefined keys,
  // null, closed and unknown handles to nothing.
  const OpenKey* Find(HKEY handle) const;
  // The same entry, to move its cursors.
  OpenKey* FindOpen(HKEY handle);
  HKEY Add(const OpenKey& key);
  bool Remove(HKEY handle);
  void Clear();
  // Handles to keys with an id above last now name no key (ERROR_KEY_DELETED): those
  // keys were made in a transaction that was rolled back, and their ids come again.
  void ForgetKeysAbove(std::int64_t last);

 private:
  Handles() = default;
  std::unordered_map<std::uintptr_t, OpenKey> table_;
  OpenKey root_{kRootKeyId, KEY_ALL_ACCESS, {}, {}};
  // Handles are never reused, so a stale copy of a closed handle stays invalid.
  std::uintptr_t next_ = 0x1000;
};

}  // namespace brindle::winreg

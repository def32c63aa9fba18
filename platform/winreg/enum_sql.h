// The statements that enumerate a key's values and subkeys, and the index they walk.
// Kept apart so that a test can ask SQLite how it runs them (EXPLAIN QUERY PLAN): each
// must be a search of an index in the order it returns, never a sort.
#pragma once

namespace brindle::winreg::sql {

// Values in creation order (their rowid): the index holds (key, rowid).
//   SEARCH vals USING INDEX vals_by_key (key=? AND rowid>?)
inline constexpr const char* kValueOrderIndex =
    "CREATE INDEX IF NOT EXISTS vals_by_key ON vals(key)";
inline constexpr const char* kValueOrderIndexName = "vals_by_key";

// ?1 the key, ?2 the id after which to start (-1 for the first), ?3 rows to skip, ?4
// rows to return.
inline constexpr const char* kEnumValue =
    "SELECT id, name, type, data FROM vals WHERE key = ?1 AND id > ?2"
    " ORDER BY id LIMIT ?4 OFFSET ?3";

// Subkeys in the order of their folded names, which UNIQUE(parent, fold) indexes.
//   SEARCH keys USING INDEX sqlite_autoindex_keys_1 (parent=? AND fold>?)
// ?1 the parent, ?2 the folded name after which (or, From, at which) to start, ?3 rows
// to skip, ?4 rows to return.
inline constexpr const char* kEnumKeyAfter =
    "SELECT fold, name FROM keys WHERE parent = ?1 AND fold > ?2"
    " ORDER BY fold LIMIT ?4 OFFSET ?3";
inline constexpr const char* kEnumKeyFrom =
    "SELECT fold, name FROM keys WHERE parent = ?1 AND fold >= ?2"
    " ORDER BY fold LIMIT ?4 OFFSET ?3";

}  // namespace brindle::winreg::sql

#include "platform/winreg/enumerate.h"

#include <string>
#include <string_view>
#include <utility>

namespace brindle::winreg {
namespace {

// Rows read ahead per step: enough that a walk over a large key runs almost entirely
// from the cursor, few enough that a handle holds little.
constexpr std::int64_t kRowsAhead = 128;
constexpr std::size_t kBytesAhead = 256 * 1024;

// Where the indexed search for an index begins.
enum class From { kFirst, kRow, kAfterRow };

struct Start {
  From from = From::kFirst;
  std::size_t row = 0;     // the cursor's row that kRow and kAfterRow refer to
  std::int64_t skip = 0;   // rows passed over from there
};

template <typename Row>
Start StartFor(const EnumCursor<Row>& cursor, bool same, std::int64_t index) {
  Start start;
  start.skip = index;
  if (!same || cursor.rows.empty() || index < cursor.first) return start;
  const auto cached = static_cast<std::int64_t>(cursor.rows.size());
  if (index < cursor.first + cached) {
    start.from = From::kRow;
    start.row = static_cast<std::size_t>(index - cursor.first);
    start.skip = 0;
  } else {
    start.from = From::kAfterRow;
    start.row = cursor.rows.size() - 1;
    start.skip = index - cursor.first - cached;
  }
  return start;
}

std::size_t RowBytes(const ValueRow& row) { return row.name.size() + row.data.size() + 16; }
std::size_t RowBytes(const SubkeyRow& row) { return 2 * row.name.size() + 16; }

// Into a string of an earlier batch, keeping its buffer unless a large value left one far
// larger than this needs, so that a handle holds no more than its last two batches.
void Assign(std::string& to, std::string_view from) {
  if (to.capacity() > kBytesAhead && from.size() < to.capacity() / 2) {
    to = std::string(from);
  } else {
    to.assign(from);
  }
}

LONG StepResult(int step) {
  if (step == SQLITE_ROW) return ERROR_SUCCESS;
  if (step == SQLITE_DONE) return ERROR_NO_MORE_ITEMS;
  return ErrorFromSqlite(step);
}

// Reads up to kRowsAhead rows of query into rows, over the rows it held before;
// read(query, &row) fills one row. Sets *complete when the query ran out.
template <typename Row, typename ReadRow>
LONG ReadAhead(Query& query, std::vector<Row>* rows, bool* complete, ReadRow read) {
  std::size_t bytes = 0;
  std::size_t count = 0;
  *complete = false;
  LONG rc = ERROR_SUCCESS;
  while (static_cast<std::int64_t>(count) < kRowsAhead && bytes < kBytesAhead) {
    rc = StepResult(query.Step());
    if (rc == ERROR_NO_MORE_ITEMS) {
      *complete = true;
      rc = ERROR_SUCCESS;
      break;
    }
    if (rc != ERROR_SUCCESS) break;
    if (count == rows->size()) rows->emplace_back();
    read(query, &(*rows)[count]);
    bytes += RowBytes((*rows)[count]);
    ++count;
  }
  rows->resize(count);
  return rc;
}

// Whether the cursor's rows tell the entry at index: they hold it, or they reach the
// last entry and index lies beyond.
template <typename Row>
bool Tells(const EnumCursor<Row>& cursor, std::int64_t index) {
  return index >= cursor.first &&
         (index < cursor.first + static_cast<std::int64_t>(cursor.rows.size()) ||
          cursor.complete);
}

// The entry at index from a cursor that Tells it.
template <typename Row>
LONG Answer(const EnumCursor<Row>& cursor, std::int64_t index, const Row** row) {
  const std::int64_t at = index - cursor.first;
  if (at >= 0 && at < static_cast<std::int64_t>(cursor.rows.size())) {
    *row = &cursor.rows[static_cast<std::size_t>(at)];
    return ERROR_SUCCESS;
  }
  return ERROR_NO_MORE_ITEMS;
}

// Inside the call's read transaction, whose stamp is now: the rows from index on read into
// the cursor's spare rows (*fetched), unless the cursor, unchanged since, Tells the entry
// already. fetch(start, rows, complete) runs the query.
template <typename Row, typename Fetch>
LONG FetchFrom(Call& call, EnumCursor<Row>& cursor, std::int64_t index, const HiveStamp& now,
               Fetch& fetch, bool* fetched, bool* complete) {
  *fetched = false;
  const bool same = now.connection != 0 && now == cursor.stamp;
  if (same && Tells(cursor, index)) return ERROR_SUCCESS;
  // Unchanged since the cursor was set: the key then still exists.
  if (!same) {
    if (LONG rc = call.CheckAlive(); rc != ERROR_SUCCESS) return rc;
  }
  // Into the spare rows: the fetch still reads the cursor's rows to know where to start.
  const LONG rc = fetch(StartFor(cursor, same, index), &cursor.spare, complete);
  *fetched = rc == ERROR_SUCCESS;
  return rc;
}

// One enumeration call: from the cursor while the hive is unchanged, else a read
// transaction that checks the key, reads the rows from the index on and sets the cursor.
template <typename Row, typename Fetch>
LONG RowAt(Call& call, EnumCursor<Row>& cursor, DWORD dwIndex, const Row** row, Fetch fetch) {
  const auto index = static_cast<std::int64_t>(dwIndex);
  if (Tells(cursor, index) && call.store.Unchanged(cursor.stamp)) {
    return Answer(cursor, index, row);
  }
  // A deferred BEGIN: the stamp's header is read before the snapshot starts.
  CallTransaction transaction(call.store, false);
  if (transaction.status() != ERROR_SUCCESS) return transaction.status();
  const HiveStamp now = call.store.Stamp();
  bool fetched = false;
  bool complete = false;
  const LONG rc = FetchFrom(call, cursor, index, now, fetch, &fetched, &complete);
  // Every path ends in a commit: a rollback would count as a change and spoil every
  // cursor of the process.
  const LONG commit = transaction.Commit();
  if (rc != ERROR_SUCCESS) return rc;
  if (commit != ERROR_SUCCESS) return commit;
  if (fetched) {
    cursor.stamp = now;
    cursor.first = index;
    cursor.rows.swap(cursor.spare);
    cursor.complete = complete;
  }
  return Answer(cursor, index, row);
}

}  // namespace

LONG ValueAt(Call& call, DWORD index, const ValueRow** row) {
  EnumCursor<ValueRow>& cursor = call.open->values;
  return RowAt(call, cursor, index, row,
               [&](const Start& start, std::vector<ValueRow>* rows, bool* complete) {
                 std::int64_t after = -1;  // ids start at 1
                 if (start.from == From::kRow) after = cursor.rows[start.row].id - 1;
                 if (start.from == From::kAfterRow) after = cursor.rows[start.row].id;
                 Query query = call.store.Prepared(Stmt::kEnumValue);
                 query.Bind(1, call.key.id).Bind(2, after).Bind(3, start.skip).Bind(4, kRowsAhead);
                 return ReadAhead(query, rows, complete, [](const Query& q, ValueRow* into) {
                   into->id = q.Int(0);
                   Assign(into->name, q.View(1));
                   into->type = static_cast<DWORD>(q.Int(2));
                   Assign(into->data, q.View(3));
                 });
               });
}

LONG SubkeyAt(Call& call, DWORD index, const SubkeyRow** row) {
  EnumCursor<SubkeyRow>& cursor = call.open->subkeys;
  return RowAt(call, cursor, index, row,
               [&](const Start& start, std::vector<SubkeyRow>* rows, bool* complete) {
                 // Every folded name sorts at or after the empty one.
                 std::string_view fold;
                 if (start.from != From::kFirst) fold = cursor.rows[start.row].fold;
                 Query query = call.store.Prepared(start.from == From::kAfterRow
                                                       ? Stmt::kEnumKeyAfter
                                                       : Stmt::kEnumKeyFrom);
                 query.Bind(1, call.key.id).Bind(2, fold).Bind(3, start.skip).Bind(4, kRowsAhead);
                 return ReadAhead(query, rows, complete, [](const Query& q, SubkeyRow* into) {
                   Assign(into->fold, q.View(0));
                   Assign(into->name, q.View(1));
                 });
               });
}

}  // namespace brindle::winreg

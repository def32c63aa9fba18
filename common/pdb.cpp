#include "common/pdb.h"

#include <algorithm>
#include <cstring>

#include "common/byte_cursor.h"

namespace brindle {
namespace {

const char* ErrorText(PdbError error) {
  switch (error) {
    case PdbError::kNone: return "no error";
    case PdbError::kTruncatedHeader: return "the header is cut short";
    case PdbError::kTruncatedList: return "the record list is cut short";
    case PdbError::kOffsetPastEnd: return "it lies past the end of the file";
    case PdbError::kDescendingOffsets: return "the records are out of order";
  }
  return "unknown error";
}

class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes), cursor_(bytes) {}
  // Reads image, and keeps it as the store of the bodies.
  explicit Reader(std::string&& image)
      : image_(std::move(image)), bytes_(image_), cursor_(image_), adopt_(true) {}

  PdbReadResult Run() {
    if (ReadHeader() && ReadEntries() && ReadAppInfo()) ReadBodies();
    return std::move(result_);
  }

 private:
  bool Fail(PdbError error, std::size_t offset, const std::string& context) {
    result_.error = error;
    result_.status = Status::Error(context + " at offset " + std::to_string(offset) + ": " +
                                   ErrorText(error));
    return false;
  }

  bool ReadHeader() {
    if (cursor_.Size() < kPdbHeaderSize) return Fail(PdbError::kTruncatedHeader, 0, "header");
    PdbHeader& h = result_.database.header;
    std::string_view name;
    cursor_.Bytes(h.name.size(), &name);
    std::memcpy(h.name.data(), name.data(), h.name.size());
    for (std::uint32_t* field :
         {&h.attributesVersion, &h.creationDate, &h.modificationDate, &h.lastBackupDate,
          &h.modificationNumber, &h.appInfoOffset, &h.sortInfoOffset, &h.type, &h.creator,
          &h.uniqueIdSeed, &h.nextRecordList}) {
      cursor_.U32(field);
    }
    cursor_.U16(&h.recordCount);
    return true;
  }

  bool ReadEntries() {
    const std::size_t count = result_.database.header.recordCount;
    auto& entries = result_.database.entries;
    // Allocate only what the file can actually hold.
    entries.reserve(std::min(count, cursor_.Remaining() / kPdbEntrySize));
    for (std::size_t i = 0; i < count; ++i) {
      PdbRecordEntry entry;
      const std::size_t at = cursor_.Offset();
      if (!cursor_.U32(&entry.offset) || !cursor_.U32(&entry.attributes)) {
        return Fail(PdbError::kTruncatedList, at, "record list entry " + std::to_string(i));
      }
      entries.push_back(entry);
    }
    return true;
  }

  // The block in front of the records that the header points at: the application-info
  // block (with a sort-info block behind it, if any), or without one the sort-info block.
  bool ReadAppInfo() {
    PdbDatabase& db = result_.database;
    std::size_t end = cursor_.Size();
    if (!db.entries.empty()) end = db.entries.front().offset;
    std::uint32_t& start = db.header.appInfoOffset;
    if (start == 0) return ReadSortInfoOnly(end);
    if (!db.entries.empty() && start > end) start = db.entries.front().offset;
    std::string_view block;
    if (start > cursor_.Size() || end > cursor_.Size() || !cursor_.Seek(start) ||
        !cursor_.Bytes(end - start, &block)) {
      return Fail(PdbError::kOffsetPastEnd, start, "application-info block");
    }
    db.appInfo.assign(block);
    return true;
  }

  // A sort-info offset that points anywhere but between the record list and the first
  // record names no block that can be carried; the writer then drops the offset.
  bool ReadSortInfoOnly(std::size_t end) {
    PdbDatabase& db = result_.database;
    const std::size_t start = db.header.sortInfoOffset;
    const std::size_t listEnd = kPdbHeaderSize + kPdbEntrySize * db.entries.size();
    std::string_view block;
    if (start == 0 || start < listEnd || start > end || end > cursor_.Size() ||
        !cursor_.Seek(start) || !cursor_.Bytes(end - start, &block)) {
      return true;
    }
    db.appInfo.assign(block);
    return true;
  }

  void ReadBodies() {
    PdbDatabase& db = result_.database;
    // The bodies lie back to back from the first one on: each runs to the next one's start.
    const std::size_t first = db.entries.empty() ? cursor_.Size() : db.entries.front().offset;
    std::vector<std::size_t> ends;
    ends.reserve(db.entries.size());
    for (std::size_t i = 0; i < db.entries.size(); ++i) {
      const std::size_t start = db.entries[i].offset;
      const std::size_t end =
          i + 1 < db.entries.size() ? db.entries[i + 1].offset : cursor_.Size();
      std::string_view body;
      PdbError error = PdbError::kNone;
      if (start > cursor_.Size()) {
        error = PdbError::kOffsetPastEnd;
      } else if (end < start) {
        error = PdbError::kDescendingOffsets;
      } else if (!cursor_.Seek(start) || !cursor_.Bytes(end - start, &body)) {
        error = PdbError::kOffsetPastEnd;
      }
      if (error != PdbError::kNone) {
        BodyFailed(error, i, start);
        break;
      }
      ends.push_back(end - first);
    }
    if (ends.empty()) return;
    if (adopt_) {
      image_.resize(first + ends.back());
      db.records.Adopt(std::move(image_), first, std::move(ends));
      return;
    }
    db.records.reserve(ends.size(), ends.back());
    std::size_t begin = first;
    for (const std::size_t end : ends) {
      db.records.push_back(bytes_.substr(begin, first + end - begin));
      begin = first + end;
    }
  }

  void BodyFailed(PdbError error, std::size_t index, std::size_t offset) {
    Fail(error, offset, "record " + std::to_string(index) + " body");
  }

  std::string image_;
  std::string_view bytes_;
  ByteCursor cursor_;
  bool adopt_ = false;
  PdbReadResult result_;
};

void PutU16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v >> 8));
  out.push_back(static_cast<char>(v & 0xFF));
}

void PutU32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

bool Writable(const PdbDatabase& db) {
  return db.entries.size() == db.records.size() && db.records.size() <= kPdbMaxRecords;
}

}  // namespace

void PdbBodies::Set(std::size_t i, std::string_view body) {
  const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
  const std::size_t oldSize = ends_[i] - begin;
  bytes_.replace(base_ + begin, oldSize, body);
  for (std::size_t k = i; k < ends_.size(); ++k) ends_[k] = ends_[k] - oldSize + body.size();
}

PdbReadResult ReadPdb(std::string_view bytes) { return Reader(bytes).Run(); }

PdbReadResult ReadPdbImage(std::string image) { return Reader(std::move(image)).Run(); }

void PdbBodies::Adopt(std::string image, std::size_t first, std::vector<std::size_t> ends) {
  bytes_ = std::move(image);
  base_ = first;
  ends_ = std::move(ends);
}

PdbHeader WrittenHeader(const PdbDatabase& db) {
  PdbHeader h = db.header;
  h.recordCount = static_cast<std::uint16_t>(db.records.size());
  const std::uint32_t listEnd =
      static_cast<std::uint32_t>(kPdbHeaderSize + kPdbEntrySize * db.records.size());
  // Where the carried block began in the file it came from.
  const bool sortInfoOnly = db.header.appInfoOffset == 0 && db.header.sortInfoOffset != 0;
  const std::uint32_t oldStart = sortInfoOnly ? db.header.sortInfoOffset : db.header.appInfoOffset;
  if (!sortInfoOnly) {
    h.appInfoOffset = db.header.appInfoOffset == 0 && db.appInfo.empty() ? 0 : listEnd;
  }
  // The sort-info offset keeps pointing at its bytes when the block carries them; any
  // other value would point at whatever now lies there, so it becomes 0 (none).
  const std::uint32_t sort = db.header.sortInfoOffset;
  h.sortInfoOffset = 0;
  if (sort != 0 && sort >= oldStart && sort - oldStart < db.appInfo.size()) {
    h.sortInfoOffset = listEnd + (sort - oldStart);
  }
  return h;
}

std::string SerializePdb(const PdbDatabase& db) {
  const PdbHeader h = WrittenHeader(db);
  const std::size_t total = kPdbHeaderSize + kPdbEntrySize * db.records.size() +
                            db.appInfo.size() + db.records.Bytes().size();

  std::string out;
  out.reserve(total);
  out.append(h.name.data(), h.name.size());
  for (std::uint32_t field :
       {h.attributesVersion, h.creationDate, h.modificationDate, h.lastBackupDate,
        h.modificationNumber, h.appInfoOffset, h.sortInfoOffset, h.type, h.creator,
        h.uniqueIdSeed, h.nextRecordList}) {
    PutU32(out, field);
  }
  PutU16(out, h.recordCount);

  std::size_t bodyAt = kPdbHeaderSize + kPdbEntrySize * db.records.size() + db.appInfo.size();
  for (std::size_t i = 0; i < db.records.size(); ++i) {
    PutU32(out, static_cast<std::uint32_t>(bodyAt));
    PutU32(out, db.entries[i].attributes);
    bodyAt += db.records[i].size();
  }
  out += db.appInfo;
  out += db.records.Bytes();
  return out;
}

bool WritePdb(const PdbDatabase& db, files::Sink& sink) {
  if (!Writable(db)) return false;
  return sink.Write(SerializePdb(db));
}

}  // namespace brindle

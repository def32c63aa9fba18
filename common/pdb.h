// The Pilot database container (.pdb): a 78-byte header, a list of 8-byte record
// entries, an optional application-info block and the record bodies. All numbers in
// the file are big-endian. Record bodies are opaque bytes here; what they hold is the
// business of the program that reads them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/status.h"
#include "platform/files/files.h"

namespace brindle {

inline constexpr std::size_t kPdbHeaderSize = 78;
inline constexpr std::size_t kPdbEntrySize = 8;
inline constexpr std::size_t kPdbMaxRecords = 0xFFFF;
// The largest database file the kit reads: 1 GiB. A handheld's whole memory is smaller,
// so no real database comes near it; a larger file is refused before it is read.
inline constexpr std::uint64_t kPdbMaxFileSize = std::uint64_t{1} << 30;

// Bits of PdbRecordEntry::attributes: the attribute byte sits in bits 31..24, the
// record's unique ID in bits 23..0.
inline constexpr std::uint32_t kPdbDeleted = 0x80000000u;
inline constexpr std::uint32_t kPdbDirty = 0x40000000u;
inline constexpr std::uint32_t kPdbUniqueIdMask = 0x00FFFFFFu;

// The header in native byte order. Fields the kit does not use are carried and written
// back with exactly the bytes that were read.
struct PdbHeader {
  std::array<char, 32> name{};          // zero-padded
  std::uint32_t attributesVersion = 0;  // attributes (16 bits) and version (16 bits)
  std::uint32_t creationDate = 0;
  std::uint32_t modificationDate = 0;
  std::uint32_t lastBackupDate = 0;
  std::uint32_t modificationNumber = 0;
  std::uint32_t appInfoOffset = 0;  // 0: the database has no application-info block
  std::uint32_t sortInfoOffset = 0;
  std::uint32_t type = 0;
  std::uint32_t creator = 0;
  std::uint32_t uniqueIdSeed = 0;
  std::uint32_t nextRecordList = 0;  // carried, never followed
  std::uint16_t recordCount = 0;     // unsigned: up to 65,535 records
};

struct PdbRecordEntry {
  std::uint32_t offset = 0;      // where the body starts in the file
  std::uint32_t attributes = 0;  // attribute byte << 24 | unique ID

  bool Deleted() const { return (attributes & kPdbDeleted) != 0; }
  bool Dirty() const { return (attributes & kPdbDirty) != 0; }
  std::uint32_t UniqueId() const { return attributes & kPdbUniqueIdMask; }
};

// Record bodies in index order, held back to back in one buffer as they lie in the
// file, so that a database of many small records costs one allocation, not one each.
// The buffer may be the file image itself, the bodies starting at an offset into it.
class PdbBodies {
 public:
  std::size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }
  // A view into the store; valid until the store changes.
  std::string_view operator[](std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
    return Bytes().substr(begin, ends_[i] - begin);
  }
  std::string_view back() const { return (*this)[size() - 1]; }
  // All bodies together, exactly as the writer lays them out.
  std::string_view Bytes() const { return std::string_view(bytes_).substr(base_); }

  void reserve(std::size_t count, std::size_t bytes) {
    ends_.reserve(count);
    bytes_.reserve(base_ + bytes);
  }
  void push_back(std::string_view body) {
    bytes_.append(body);
    ends_.push_back(bytes_.size() - base_);
  }
  void pop_back() {
    ends_.pop_back();
    bytes_.resize(base_ + (ends_.empty() ? 0 : ends_.back()));
  }
  // Replaces body i; the bodies behind it move.
  void Set(std::size_t i, std::string_view body);
  // Holds the bodies that lie back to back in image from offset first on, body i ending
  // ends[i] bytes behind first (ascending, the last within image), without copying them.
  void Adopt(std::string image, std::size_t first, std::vector<std::size_t> ends);

  bool operator==(const PdbBodies& other) const {
    return ends_ == other.ends_ && Bytes() == other.Bytes();
  }

 private:
  std::string bytes_;
  std::size_t base_ = 0;  // where the first body starts in bytes_
  std::vector<std::size_t> ends_;
};

// A whole database in memory. A complete database has one body per entry.
struct PdbDatabase {
  PdbHeader header;
  std::vector<PdbRecordEntry> entries;
  // The block in front of the records, opaque bytes: the application-info block and
  // whatever follows it up to the first record (a sort-info block, say); in a database
  // without an application-info block (offset 0), its sort-info block.
  std::string appInfo;
  PdbBodies records;    // record bodies in index order, opaque bytes
};

enum class PdbError {
  kNone,
  kTruncatedHeader,     // fewer than 78 bytes
  kTruncatedList,       // the record count reaches beyond the end of the file
  kOffsetPastEnd,       // a block or body would start or end past the end of the file
  kDescendingOffsets,   // a record starts before the one in front of it
};

// What a read produced. database holds everything read up to the failure: the header
// once it was complete, the entries read, the application-info block if it was reached,
// and the bodies of the records before the failing one (records.size() <= entries.size()).
// error says which fault stopped the read, for a caller that words it itself; status
// says it in one line for messages: what was being read, where the failing read
// started, and the fault ("record 3 body at offset 1234: the records are out of order").
struct PdbReadResult {
  PdbDatabase database;
  PdbError error = PdbError::kNone;
  Status status;

  bool ok() const { return status.ok(); }
};

// Reads a database from its file bytes.
//  - The application-info block runs from its offset to the first record's offset; an
//    offset beyond the first record gives an empty block (and is taken to be that
//    record's offset). No records: the block runs to the end.
//  - Application-info offset 0: no such block; a sort-info offset between the record
//    list and the first record then starts the block that appInfo carries.
//  - Record i runs to the offset of record i+1, the last one to the end of the file.
// Stops at the first inconsistency with the error set; what was read so far is kept.
PdbReadResult ReadPdb(std::string_view bytes);
// The same, the bodies held in the file image itself rather than in a copy of them.
PdbReadResult ReadPdbImage(std::string image);

// The header as WritePdb writes it for database: the record count is the number of
// records held, the carried block sits right behind the record list (an
// application-info offset of 0 stays 0), and a sort-info offset that pointed into the
// block moves with it. Any other sort-info offset is written as 0: the bytes it named
// are not written, and it must not point into the records.
PdbHeader WrittenHeader(const PdbDatabase& database);

// The file bytes of database: header, record list, application-info block, bodies, each
// directly behind the previous one; no gap bytes. Entry offsets are recomputed; the
// attribute words are written as held. Precondition: one body per entry, at most 65,535.
std::string SerializePdb(const PdbDatabase& database);

// Writes SerializePdb(database) to sink. False when the sink failed, or without writing
// anything when entries and records disagree or there are too many of them.
bool WritePdb(const PdbDatabase& database, files::Sink& sink);

}  // namespace brindle

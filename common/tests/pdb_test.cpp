#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "common/pdb.h"

namespace brindle {
namespace {

void PutU32At(std::string& bytes, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
}
void PutU16At(std::string& bytes, std::size_t at, std::uint16_t v) {
  bytes[at] = static_cast<char>(v >> 8);
  bytes[at + 1] = static_cast<char>(v & 0xFF);
}
std::uint32_t U32At(const std::string& bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

// A file laid out by hand, independent of the writer: header fields at their offsets,
// the record list, `gap` bytes, the application-info block, then the bodies.
struct Layout {
  std::string appInfo;
  std::vector<std::string> bodies;
  std::vector<std::uint32_t> attributes;
  std::size_t gap = 0;
  std::uint32_t sortInfoOffset = 0;
};

std::string Build(const Layout& l) {
  std::string f(kPdbHeaderSize, '\0');
  std::memcpy(f.data(), "LumoPad programs", 16);
  // Every carried field gets a distinct value so that any mix-up shows.
  for (std::size_t at = 32; at < 52; at += 4) PutU32At(f, at, 0x01020304u * static_cast<std::uint32_t>(at));
  const std::size_t listEnd = kPdbHeaderSize + kPdbEntrySize * l.bodies.size();
  PutU32At(f, 52, static_cast<std::uint32_t>(listEnd + l.gap));
  PutU32At(f, 56, l.sortInfoOffset);
  PutU32At(f, 60, 0x42415349);  // type
  PutU32At(f, 64, 0x4C756D6F);  // creator
  PutU32At(f, 68, 0x00000777);
  PutU32At(f, 72, 0);
  PutU16At(f, 76, static_cast<std::uint16_t>(l.bodies.size()));
  std::size_t at = listEnd + l.gap + l.appInfo.size();
  for (std::size_t i = 0; i < l.bodies.size(); ++i) {
    std::string entry(8, '\0');
    PutU32At(entry, 0, static_cast<std::uint32_t>(at));
    PutU32At(entry, 4, i < l.attributes.size() ? l.attributes[i] : 0x00100000u + static_cast<std::uint32_t>(i));
    f += entry;
    at += l.bodies[i].size();
  }
  f += std::string(l.gap, '\0');
  f += l.appInfo;
  for (const auto& b : l.bodies) f += b;
  return f;
}

Layout ThreePrograms() {
  Layout l;
  l.appInfo = "0123456789";
  l.bodies = {std::string("10 PRINT 1\n\0", 12), std::string("20 GOTO 10\0", 11),
              std::string("new\0", 4)};
  l.attributes = {0x00ABCDEFu, 0x80000002u, 0x40000003u};
  return l;
}

class StringSink : public files::Sink {
 public:
  explicit StringSink(std::size_t failAfter = std::string::npos) : failAfter_(failAfter) {}
  bool Write(const void* data, std::size_t size) override {
    if (failed_) return false;
    const std::size_t room = failAfter_ - std::min(failAfter_, bytes.size());
    bytes.append(static_cast<const char*>(data), std::min(room, size));
    if (size > room) failed_ = true;
    return !failed_;
  }
  using files::Sink::Write;
  Status status() const override {
    return failed_ ? Status::Error("No space left on device") : Status();
  }
  std::string bytes;

 private:
  std::size_t failAfter_;
  bool failed_ = false;
};

std::string Rewrite(const std::string& file) {
  const PdbReadResult r = ReadPdb(file);
  EXPECT_TRUE(r.ok()) << r.status.message();
  return SerializePdb(r.database);
}

TEST(Pdb, ReadsEveryPart) {
  const std::string file = Build(ThreePrograms());
  const PdbReadResult r = ReadPdb(file);
  ASSERT_TRUE(r.ok()) << r.status.message();
  const PdbDatabase& db = r.database;
  EXPECT_STREQ(db.header.name.data(), "LumoPad programs");
  EXPECT_EQ(db.header.recordCount, 3);
  EXPECT_EQ(db.header.appInfoOffset, 78u + 24u);
  EXPECT_EQ(db.header.creator, 0x4C756D6Fu);
  EXPECT_EQ(db.appInfo, "0123456789");
  ASSERT_EQ(db.entries.size(), 3u);
  ASSERT_EQ(db.records.size(), 3u);
  EXPECT_EQ(db.entries[0].offset, 112u);
  EXPECT_EQ(db.entries[0].UniqueId(), 0xABCDEFu);
  EXPECT_TRUE(db.entries[1].Deleted());
  EXPECT_TRUE(db.entries[2].Dirty());
  EXPECT_EQ(db.records[0], std::string("10 PRINT 1\n\0", 12));
  EXPECT_EQ(db.records[2], std::string("new\0", 4));
}

TEST(Pdb, RoundTripIsByteExactAndStable) {
  const std::string file = Build(ThreePrograms());
  std::string bytes = file;
  for (int cycle = 0; cycle < 5; ++cycle) bytes = Rewrite(bytes);
  EXPECT_EQ(bytes, file);
  const PdbReadResult r = ReadPdb(bytes);
  EXPECT_EQ(r.database.appInfo.size(), 10u);
  EXPECT_EQ(U32At(bytes, 52), 78u + 8u * 3u);
}

TEST(Pdb, GapBytesBehindTheListAreDropped) {
  Layout l = ThreePrograms();
  l.gap = 2;
  const std::string file = Build(l);
  const std::string written = Rewrite(file);
  EXPECT_EQ(written.size(), file.size() - 2);
  EXPECT_EQ(U32At(written, 52), 78u + 8u * 3u);
  l.gap = 0;
  EXPECT_EQ(written, Build(l));
}

TEST(Pdb, AppInfoOffsetBeyondFirstRecordGivesEmptyBlock) {
  std::string file = Build(ThreePrograms());
  PutU32At(file, 52, U32At(file, 78) + 5);
  const PdbReadResult r = ReadPdb(file);
  ASSERT_TRUE(r.ok()) << r.status.message();
  EXPECT_EQ(r.database.appInfo, "");
  EXPECT_EQ(r.database.header.appInfoOffset, U32At(file, 78));
  EXPECT_EQ(r.database.records[0], std::string("10 PRINT 1\n\0", 12));
  EXPECT_EQ(U32At(SerializePdb(r.database), 52), 78u + 24u);
}

TEST(Pdb, ShorterDatabaseLeavesExactLength) {
  PdbDatabase db = ReadPdb(Build(ThreePrograms())).database;
  db.records.Set(0, std::string("1\0", 2));
  db.records.Set(1, std::string("\0", 1));
  const std::string written = SerializePdb(db);
  EXPECT_EQ(written.size(), 78u + 8u * 3u + 10u + 2u + 1u + 4u);
  EXPECT_EQ(written.substr(written.size() - 4), std::string("new\0", 4));
  EXPECT_EQ(U32At(written, 78 + 8), 78u + 24u + 10u + 2u);
}

TEST(Pdb, LargeOffsetsAndCountsSurvive) {
  // A record at 40,000 (above the signed 16-bit range) in a file of 40,000 records
  // (above the signed 16-bit count).
  Layout l;
  l.bodies.assign(40000, std::string());
  l.bodies.back() = "last";
  l.appInfo.assign(40000, 'a');
  const std::string file = Build(l);
  const PdbReadResult r = ReadPdb(file);
  ASSERT_TRUE(r.ok()) << r.status.message();
  EXPECT_EQ(r.database.header.recordCount, 40000);
  EXPECT_EQ(r.database.records.back(), "last");
  EXPECT_EQ(SerializePdb(r.database), file);

  Layout small;
  small.bodies = {"x"};
  small.appInfo.assign(40000 - 86, 'a');
  const std::string file2 = Build(small);
  ASSERT_EQ(U32At(file2, 78), 40000u);
  EXPECT_EQ(Rewrite(file2), file2);
}

TEST(Pdb, SortInfoInsideBlockMovesWithIt) {
  Layout l = ThreePrograms();
  l.gap = 2;
  l.sortInfoOffset = 78 + 24 + 2 + 6;  // the block's seventh byte
  const PdbReadResult r = ReadPdb(Build(l));
  EXPECT_EQ(WrittenHeader(r.database).sortInfoOffset, 78u + 24u + 6u);

  l.sortInfoOffset = 0x00001234;  // past the end: names nothing, so it is dropped
  EXPECT_EQ(WrittenHeader(ReadPdb(Build(l)).database).sortInfoOffset, 0u);
}

// Wherever the sort-info offset pointed, after a save it is 0 or names the same bytes
// as before, never record text.
TEST(Pdb, SortInfoOffsetStaysConsistentAfterASave) {
  struct Case {
    const char* situation;
    bool appInfo;         // false: application-info offset 0
    std::size_t gap;
    std::uint32_t sortAt;  // from the list's end; 0: no sort info
    bool kept;
  };
  const std::size_t listEnd = 78 + 24;
  for (const Case& c : {Case{"sort info behind the application info", true, 2, 2 + 4, true},
                        Case{"only a sort-info block", false, 0, 0, true},
                        Case{"only a sort-info block, behind gap bytes", false, 2, 2, true},
                        Case{"sort info in the dropped gap", true, 2, 1, false},
                        Case{"sort info inside a record", true, 0, 10 + 3, false},
                        Case{"no block, sort info inside a record", false, 0, 10 + 3, false}}) {
    Layout l = ThreePrograms();
    l.gap = c.gap;
    l.sortInfoOffset = static_cast<std::uint32_t>(listEnd + c.sortAt);
    std::string file = Build(l);
    if (!c.appInfo) PutU32At(file, 52, 0);
    const std::string written = Rewrite(file);
    const std::uint32_t sort = U32At(written, 56);
    const std::uint32_t firstRecord = U32At(written, 78);
    EXPECT_EQ(U32At(written, 52), c.appInfo ? listEnd : 0u) << c.situation;
    if (!c.kept) {
      EXPECT_EQ(sort, 0u) << c.situation;
      continue;
    }
    ASSERT_GE(sort, listEnd) << c.situation;
    ASSERT_LT(sort, firstRecord) << c.situation;
    const std::size_t was = listEnd + c.sortAt;
    EXPECT_EQ(written.substr(sort, firstRecord - sort), file.substr(was, U32At(file, 78) - was))
        << c.situation;
    EXPECT_EQ(ReadPdb(written).database.records, ReadPdb(file).database.records) << c.situation;
    EXPECT_EQ(Rewrite(written), written) << c.situation;  // stable from then on
  }
}

TEST(Pdb, NoAppInfoBlockIsWrittenBackWithout) {
  std::string file = Build(ThreePrograms());
  PutU32At(file, 52, 0);
  const PdbReadResult r = ReadPdb(file);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.database.appInfo, "");
  const std::string written = SerializePdb(r.database);
  EXPECT_EQ(U32At(written, 52), 0u);
  EXPECT_EQ(written.size(), file.size() - 10);  // the unnamed bytes are not carried
  EXPECT_EQ(ReadPdb(written).database.records, r.database.records);
}

TEST(Pdb, NoRecordsKeepsBlockToEndOfFile) {
  Layout l;
  l.appInfo = "categories";
  const std::string file = Build(l);
  const PdbReadResult r = ReadPdb(file);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.database.appInfo, "categories");
  EXPECT_EQ(SerializePdb(r.database), file);
}

// Corrupt files made from a valid writer's output; none of them may crash, each keeps
// what it read up to the fault.
TEST(Pdb, CorruptInputs) {
  const std::string valid = SerializePdb(ReadPdb(Build(ThreePrograms())).database);
  const std::size_t size = valid.size();
  struct Case {
    const char* name;
    std::function<void(std::string&)> mutate;
    PdbError error;
    std::size_t entries;
    std::size_t records;
    std::string appInfo;
    std::string context;
  };
  const std::vector<Case> cases = {
      {"truncated header", [](std::string& f) { f.resize(50); }, PdbError::kTruncatedHeader, 0, 0,
       "", "header"},
      {"header only", [](std::string& f) { f.resize(78); }, PdbError::kTruncatedList, 0, 0, "",
       "record list entry 0"},
      {"count beyond list", [](std::string& f) { PutU16At(f, 76, 500); }, PdbError::kTruncatedList,
       (size - 78) / 8, 0, "", "record list entry " + std::to_string((size - 78) / 8)},
      {"descending offsets",
       [](std::string& f) { PutU32At(f, 78 + 16, U32At(f, 78 + 8) - 1); },
       PdbError::kDescendingOffsets, 3, 1, "0123456789", "record 1 body"},
      {"offset past end", [size](std::string& f) { PutU32At(f, 78 + 16, static_cast<std::uint32_t>(size + 10)); },
       PdbError::kOffsetPastEnd, 3, 1, "0123456789", "record 1 body"},
      {"first offset past end", [size](std::string& f) { PutU32At(f, 78, static_cast<std::uint32_t>(size + 1)); },
       PdbError::kOffsetPastEnd, 3, 0, "", "application-info block"},
      {"zero records", [](std::string& f) { PutU16At(f, 76, 0); }, PdbError::kNone, 0, 0,
       valid.substr(78 + 24), ""},
      {"app-info offset 0", [](std::string& f) { PutU32At(f, 52, 0); }, PdbError::kNone, 3, 3, "",
       ""},
      {"body cut short", [](std::string& f) { f.resize(f.size() - 2); }, PdbError::kNone, 3, 3,
       "0123456789", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = valid;
    c.mutate(file);
    const PdbReadResult r = ReadPdb(file);
    EXPECT_EQ(r.error, c.error) << r.status;
    EXPECT_EQ(r.ok(), c.error == PdbError::kNone);
    // The line names what was being read first.
    EXPECT_EQ(r.status.message().substr(0, r.status.message().find(" at offset ")), c.context);
    EXPECT_EQ(r.database.entries.size(), c.entries);
    EXPECT_EQ(r.database.records.size(), c.records);
    EXPECT_EQ(r.database.appInfo, c.appInfo);
    // Read in place from the file image, the same database and the same bodies.
    const PdbReadResult image = ReadPdbImage(file);
    EXPECT_EQ(image.error, r.error);
    EXPECT_EQ(image.status, r.status);
    EXPECT_EQ(image.database.records, r.database.records);
    EXPECT_EQ(SerializePdb(image.database), SerializePdb(r.database));
  }
}

// Bodies held in the file image change as bodies held on their own do.
TEST(Pdb, BodiesInTheFileImageChangeLikeAnyOthers) {
  const std::string file = Build(ThreePrograms());
  PdbBodies image = ReadPdbImage(file).database.records;
  PdbBodies own = ReadPdb(file).database.records;
  for (PdbBodies* bodies : {&image, &own}) {
    bodies->Set(1, "longer than it was");
    bodies->push_back("new");
    bodies->Set(0, "");
    bodies->pop_back();
    bodies->push_back("last");
  }
  EXPECT_EQ(image, own);
  EXPECT_EQ(image.size(), 4u);
  EXPECT_EQ(image[0], "");
  EXPECT_EQ(image[1], "longer than it was");
  EXPECT_EQ(image.back(), "last");
  EXPECT_EQ(image.Bytes(), own.Bytes());
}

TEST(Pdb, DescribeNamesPlaceAndReason) {
  std::string file = SerializePdb(ReadPdb(Build(ThreePrograms())).database);
  PutU32At(file, 78 + 16, 1);
  EXPECT_EQ(ReadPdb(file).status.message(),
            "record 1 body at offset 124: the records are out of order");
  EXPECT_EQ(ReadPdb("short").status.message(), "header at offset 0: the header is cut short");
}

TEST(Pdb, WriterStopsAtFailingSink) {
  const PdbDatabase db = ReadPdb(Build(ThreePrograms())).database;
  StringSink failing(100);
  EXPECT_FALSE(WritePdb(db, failing));
  EXPECT_EQ(failing.bytes.size(), 100u);

  StringSink ok;
  EXPECT_TRUE(WritePdb(db, ok));
  EXPECT_EQ(ok.bytes, Build(ThreePrograms()));
}

TEST(Pdb, WriterRefusesInconsistentDatabase) {
  PdbDatabase db = ReadPdb(Build(ThreePrograms())).database;
  db.records.pop_back();
  StringSink sink;
  EXPECT_FALSE(WritePdb(db, sink));
  EXPECT_TRUE(sink.bytes.empty());
}

}  // namespace
}  // namespace brindle

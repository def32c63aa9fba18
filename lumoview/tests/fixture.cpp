/*
 * Builds the byte strings and the folder layout that the tests start from. MakeDatabase fills a
 * container and serializes it, and can then widen the space behind the record list by patching the
 * stored offsets. Sandbox opens a hive of its own, and InstallDefaultDatabase writes a file first
 * and then registers its user directory there, so a window must be loaded after that call to find
 * it.
 */
#include "lumoview/tests/fixture.h"

#include <gtest/gtest.h>

#include "common/layout.h"
#include "common/registry.h"
#include "platform/files/files.h"
#include "platform/winreg/hive.h"
#include "test_support/file_bytes.h"

namespace brindle::lumoview::testing {

std::string MakeDatabase(const std::vector<Program>& programs, std::size_t gapBytes) {
  PdbDatabase db;
  const char name[] = "LumoPadDB";
  std::copy(name, name + sizeof name - 1, db.header.name.begin());
  db.header.attributesVersion = 0x00080001;
  db.header.creationDate = 0xB5A3C1D0;
  db.header.modificationDate = 0xB5A3C1D1;
  db.header.type = 0x44415441;
  db.header.creator = 0x4C756D6F;
  db.header.uniqueIdSeed = 0x1000;
  db.header.appInfoOffset = 1;  // any non-zero: the database has a block
  db.appInfo = std::string("appinfo\x01\x02\x03", 10);
  for (const Program& p : programs) {
    db.entries.push_back({0, p.attributes});
    db.records.push_back(p.body);
  }
  std::string bytes = SerializePdb(db);
  if (gapBytes > 0) {
    const std::size_t listEnd = kPdbHeaderSize + kPdbEntrySize * programs.size();
    bytes.insert(listEnd, std::string(gapBytes, '\0'));
    // Offsets are stored high byte first. Without the cast to unsigned char, a byte of 0x80 or
    // more could be sign-extended and spoil the sum.
    auto shift = [&bytes, gapBytes](std::size_t at) {
      std::uint32_t v = 0;
      for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
      v += static_cast<std::uint32_t>(gapBytes);
      for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
    };
    shift(52);
    // Whatever lies behind the list has moved, so each record's offset must move too. With three
    // programs the list ends at 78 + 3 * 8 = 102, and a gap of 2 turns an offset of 102 into 104.
    for (std::size_t i = 0; i < programs.size(); ++i) shift(kPdbHeaderSize + kPdbEntrySize * i);
  }
  return bytes;
}

std::vector<Program> ThreePrograms() {
  // The lengths are explicit because a string built from the bare literal would stop at the zero
  // byte: 13 + 1 + 10 characters and the zero make 25.
  return {{std::string("10 PRINT \"HI\"\n20 GOTO 10\0", 25), 0x0000ABCDu},
          {std::string("gone\0", 5), 0x80000102u},
          {std::string("5 REM caf\xE9\n\0", 12), 0x00001A2Bu}};
}

Sandbox::Sandbox() { EXPECT_EQ(hive::Open(), Status()); }

void Sandbox::SetLastUserDir(const std::string& dir) {
  SetValues(layout::KeyPath(layout::kPreferencesKey),
            {{std::string(layout::kLastUserDir), RegValue(dir)}});
}

std::filesystem::path Sandbox::InstallDefaultDatabase(const std::string& bytes) {
  const std::filesystem::path user = Dir() / "User";
  test_support::WriteBytes(user / "LumoView" / "lumovw.pdb", bytes);
  SetLastUserDir(user.string());
  // The spelling on disk where the file system tells case apart, as asked otherwise.
  return files::ResolvePath((user / "lumoview" / "lumovw.pdb").string());
}

}  // namespace brindle::lumoview::testing

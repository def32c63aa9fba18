// The library as its callers use it: loaded by module name, the five routines bound by
// their decorated export names.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#if defined(__ELF__)
#include <link.h>
#endif

#include <algorithm>
#include <cstring>

#include "platform/dynlib/dynlib.h"
#include "trilvwa/tests/hive_fixture.h"
#include "trilvwa/tests/loaded_library.h"

namespace {

using trilvwa_test::Backup;
using trilvwa_test::BITMAPINFO;
using trilvwa_test::BITMAPINFOHEADER;
using trilvwa_test::BmpToTp;
using trilvwa_test::Rename;
using trilvwa_test::Rotate;
using trilvwa_test::TpToBmp;

using LoadedLibrary = trilvwa_test::WithLibrary<trilvwa_test::HiveTest>;

TEST_F(LoadedLibrary, PictureRoutinesWorkThroughTheirExports) {
  auto encode = Bind<BmpToTp>("_TvBmpToTpEx@32");
  auto decode = Bind<TpToBmp>("_TvTpToBmpEx@28");
  auto rotate = Bind<Rotate>("_TvRotateBmp@16");
  ASSERT_TRUE(encode && decode && rotate);

  BITMAPINFOHEADER header{};
  header.biWidth = 160;
  header.biHeight = 150;
  // A row of 160 pixels at one bit each takes 20 bytes, and there are 150 rows, all set to ones.
  std::vector<std::uint8_t> bits(150 * 20, 0xFF);
  // One zero byte, the fourth of row 40 (index 803), marks a spot to look for after the round
  // trip.
  bits[40 * 20 + 3] = 0x00;
  std::int32_t lengths[3] = {};
  // With a null record the routine only reports the size needed; the second call, given a buffer
  // of that size, must return the same number.
  const std::int32_t size =
      encode(&header, bits.data(), nullptr, "Cats", nullptr, &lengths[0], &lengths[1], &lengths[2]);
  std::vector<std::uint8_t> record(static_cast<std::size_t>(size));
  EXPECT_EQ(encode(&header, bits.data(), nullptr, "Cats", record.data(), &lengths[0],
                   &lengths[1], &lengths[2]),
            size);
  EXPECT_EQ(record[2], 18);

  BITMAPINFO info{};
  // 18 * 160 is 2880 bytes, the same as the 144 rows of 20 bytes expected back from the 150 that
  // went in.
  std::vector<std::uint8_t> out(18 * 160);
  std::int32_t rows = 0;
  // The record is passed as two parts, the second starting lengths[0] bytes in. The expected
  // result is one less than the 2880 bytes of picture.
  EXPECT_EQ(decode(record.data(), lengths[0], record.data() + lengths[0], nullptr, &info,
                   out.data(), &rows),
            2879);
  EXPECT_EQ(rows, 144);
  // The marker is found at the same index, so rows keep their order and their 20-byte width.
  EXPECT_EQ(out[40 * 20 + 3], 0x00);
  // The name starts at the second byte of the second part and is read up to its closing zero.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(record.data()) + lengths[0] + 1), "Cats");

  const trilvwa_test::QuarterTurn turn = trilvwa_test::OnePixelQuarterTurn();
  std::int32_t rotated = 0;
  const std::vector<std::uint8_t> destBits = turn.Through(rotate, &rotated);
  EXPECT_EQ(rotated, 16);
  EXPECT_EQ(destBits, turn.expected);
}

TEST_F(LoadedLibrary, BackupRotationWorksThroughItsExport) {
  auto backup = Bind<Backup>("_MakeBackupFiles@8");
  ASSERT_NE(backup, nullptr);
  const std::string file = dir() + "/lumovw.pdb";
  // The temporary stream is destroyed at the end of this statement, so the file is written and
  // closed before the backup runs.
  std::ofstream(file) << "programs";
  EXPECT_EQ(backup(file.c_str(), 5), 2);
  EXPECT_TRUE(std::filesystem::exists(file + ".1"));
  // A file that doesn't exist gives 0, against the 2 returned above for the first backup.
  EXPECT_EQ(backup((dir() + "/missing.pdb").c_str(), 5), 0);
}

// The caller's handles are handles of the caller's own registry: one handle table per
// process, shared with the library.
TEST_F(LoadedLibrary, KeyRenameTakesTheCallersHandles) {
  auto rename = Bind<Rename>("_RegRenameKey@16");
  ASSERT_NE(rename, nullptr);
  trilvwa_test::OpenKey desktop(HKEY_CURRENT_USER, "Software\\Palm Computing\\Pilot Desktop");
  // The helper closes its own handle to Application3 on return, so only the parent is held open
  // during the rename.
  trilvwa_test::SetString(desktop, "Application3", "Conduit", "brndl20.dll");
  EXPECT_EQ(rename(desktop, "Application3", desktop, "Application2"), ERROR_SUCCESS);
  // The explicit length of 14 keeps the closing zero, which a string built from the bare literal
  // would drop.
  EXPECT_EQ(trilvwa_test::ValueOf(desktop, "Application2", "Conduit"),
            std::string("1:brndl20.dll\0", 14));
  EXPECT_FALSE(trilvwa_test::KeyExists(desktop, "Application3"));
  // A key can't be moved below itself. The lower-case spelling checks that the routine sees this
  // although the letter case differs.
  EXPECT_EQ(rename(desktop, "Application2", desktop, "application2\\Inner"),
            ERROR_INVALID_PARAMETER);
  EXPECT_EQ(rename(desktop, "Application5", desktop, "Application4"), ERROR_FILE_NOT_FOUND);
}

#if defined(__ELF__)
// The symbols an ELF shared library file offers other modules: the defined global and
// weak symbols of default or protected visibility in its dynamic symbol table (the
// binding and visibility fields are laid out alike in both ELF classes).
std::vector<std::string> DynamicExports(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string file((std::istreambuf_iterator<char>(in)), {});
  // Written with a subtraction because offset + size could wrap round for a damaged header and
  // seem to fit. The first test ensures that the subtraction can't go below zero.
  auto fits = [&](std::uint64_t offset, std::uint64_t size) {
    return offset <= file.size() && size <= file.size() - offset;
  };
  // Copies the bytes out, since a structure at an arbitrary file offset may not be aligned for
  // direct access. It checks no bounds itself: callers call fits first.
  auto read = [&](auto& object, std::uint64_t offset) {
    std::memcpy(&object, file.data() + offset, sizeof object);
  };
  std::vector<std::string> names;
  ElfW(Ehdr) header{};
  // ASSERT can't be used in a function that returns a value, so the failure is recorded here and
  // the next line leaves by hand.
  EXPECT_TRUE(fits(0, sizeof header)) << path;
  if (!fits(0, sizeof header)) return names;
  read(header, 0);
  EXPECT_EQ(std::memcmp(header.e_ident, ELFMAG, SELFMAG), 0) << path;
  std::vector<ElfW(Shdr)> sections(header.e_shnum);
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const std::uint64_t at = header.e_shoff + i * sizeof(ElfW(Shdr));
    if (!fits(at, sizeof(ElfW(Shdr)))) return names;
    read(sections[i], at);
  }
  for (const ElfW(Shdr)& table : sections) {
    // For a dynamic symbol table, sh_link is the index of the section holding its names; it is
    // checked before it is used as an index.
    if (table.sh_type != SHT_DYNSYM || table.sh_link >= sections.size()) continue;
    const ElfW(Shdr)& strings = sections[table.sh_link];
    if (!fits(table.sh_offset, table.sh_size) || !fits(strings.sh_offset, strings.sh_size)) {
      continue;
    }
    // The condition requires a whole entry to remain, so a partial one at the end is not read.
    for (std::uint64_t at = 0; at + sizeof(ElfW(Sym)) <= table.sh_size; at += sizeof(ElfW(Sym))) {
      ElfW(Sym) symbol{};
      read(symbol, table.sh_offset + at);
      const unsigned binding = ELF64_ST_BIND(symbol.st_info);
      const unsigned visibility = ELF64_ST_VISIBILITY(symbol.st_other);
      // Undefined symbols are imports, not exports. GNU unique symbols are kept because other
      // modules can bind to them as well. The name offset is checked here, before the pointer
      // below is formed.
      if (symbol.st_shndx == SHN_UNDEF || symbol.st_name >= strings.sh_size ||
          (binding != STB_GLOBAL && binding != STB_WEAK && binding != STB_GNU_UNIQUE) ||
          (visibility != STV_DEFAULT && visibility != STV_PROTECTED)) {
        continue;
      }
      const char* name = file.data() + strings.sh_offset + symbol.st_name;
      // The name is copied, as the file's bytes go away on return, and strnlen stops at the end of
      // the string table should the closing zero be absent.
      names.emplace_back(name, strnlen(name, strings.sh_size - symbol.st_name));
    }
  }
  // Sorted so that the comparison doesn't depend on the order the linker chose.
  std::sort(names.begin(), names.end());
  return names;
}

// The whole list is compared, so an extra export fails the test just as a missing one does. The
// expected names are plain and in sorted order, to match what DynamicExports returns.
TEST_F(LoadedLibrary, OnlyTheFiveRoutinesAreExported) {
  const std::string path = brindle::dynlib::Locate("trilvwa.dll");
  ASSERT_FALSE(path.empty());
  // Whatever the library links in (the file and code-page helpers, the C++ runtime's
  // templates) stays inside it.
  EXPECT_EQ(DynamicExports(path),
            (std::vector<std::string>{"MakeBackupFiles", "RegRenameKey", "TvBmpToTpEx",
                                      "TvRotateBmp", "TvTpToBmpEx"}))
      << path;
}
#endif

}  // namespace

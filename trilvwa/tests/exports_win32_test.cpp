// The library as a Windows caller sees it: loaded by module name through the system's
// loader, its routines bound by their decorated names only, called with the stdcall
// convention, and its key rename working on the system's registry.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dynlib/dynlib.h"
#include "platform/files/files.h"
#include "trilvwa/tests/loaded_library.h"

namespace {

using trilvwa_test::Rename;
using trilvwa_test::Rotate;

using Exports = trilvwa_test::WithLibrary<::testing::Test>;

// The number after @ is the size of the arguments in bytes, four for each 32-bit parameter: @32
// stands for eight parameters and @8 for two.
TEST_F(Exports, OnlyTheDecoratedNamesBind) {
  for (const char* name : {"_TvBmpToTpEx@32", "_TvTpToBmpEx@28", "_TvRotateBmp@16",
                           "_MakeBackupFiles@8", "_RegRenameKey@16"}) {
    EXPECT_NE(brindle::dynlib::Bind(library_, name), nullptr) << name;
  }
  // These lack the leading underscore, the byte count or both, and each must give null, so neither
  // a plain alias nor a forgiving lookup can slip in.
  for (const char* name : {"TvRotateBmp", "TvRotateBmp@16", "RegRenameKey", "_RegRenameKey"}) {
    EXPECT_EQ(brindle::dynlib::Bind(library_, name), nullptr) << name;
  }
}

TEST(Loader, FindsTheLibraryBesideTheProgramAndExplainsAFailure) {
  const std::string path = brindle::dynlib::Locate("TRILVWA.DLL");
  // The wanted ending, a backslash and eleven characters, is 12 long. A shorter path has to stop
  // the test here, because size() - 12 would wrap round and substr would throw.
  ASSERT_GE(path.size(), 12u);
  // Keeping the backslash in the comparison proves the whole file name, not just the tail of a
  // longer one.
  EXPECT_TRUE(brindle::files::SameFileName(path.substr(path.size() - 12), "\\TrilVwA.dll"))
      << path;
  const auto missing = brindle::dynlib::Load("no-such-library.dll");
  // rfind with position 0 can match only at the start, so this checks the prefix and leaves the
  // rest of the message open.
  EXPECT_EQ(missing.message().rfind("cannot load no-such-library.dll: ", 0), 0u)
      << missing.message();
  EXPECT_EQ(brindle::dynlib::Locate("no-such-library.dll"), "");
}

// A wrong calling convention leaves the caller's stack unbalanced; a loop of calls shows it.
TEST_F(Exports, RotateIsCalledAsStdcall) {
  auto rotate = Bind<Rotate>("_TvRotateBmp@16");
  ASSERT_NE(rotate, nullptr);
  const trilvwa_test::QuarterTurn turn = trilvwa_test::OnePixelQuarterTurn();
  for (int i = 0; i < 1000; ++i) {
    // Cleared on each pass, so a 16 left by an earlier call can't satisfy the check.
    std::int32_t rotated = 0;
    const std::vector<std::uint8_t> destBits = turn.Through(rotate, &rotated);
    ASSERT_EQ(rotated, 16);
    ASSERT_EQ(destBits, turn.expected);
  }
}

TEST_F(Exports, KeyRenameMovesAKeyOfTheSystemsRegistry) {
  auto rename = Bind<Rename>("_RegRenameKey@16");
  ASSERT_NE(rename, nullptr);
  HKEY parent = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Brindle Test\\Exports", 0, nullptr,
                            0, KEY_ALL_ACCESS, nullptr, &parent, nullptr),
            ERROR_SUCCESS);
  HKEY source = nullptr;
  ASSERT_EQ(RegCreateKeyA(parent, "Application3", &source), ERROR_SUCCESS);
  const char conduit[] = "1:brndl20.dll";
  // sizeof counts the closing zero, so 14 bytes are stored for 13 characters.
  ASSERT_EQ(RegSetValueExA(source, "Conduit", 0, REG_SZ,
                           reinterpret_cast<const BYTE*>(conduit), sizeof conduit),
            ERROR_SUCCESS);
  RegCloseKey(source);

  EXPECT_EQ(rename(parent, "Application3", parent, "Application2"), ERROR_SUCCESS);
  HKEY moved = nullptr;
  ASSERT_EQ(RegOpenKeyExA(parent, "Application2", 0, KEY_READ, &moved), ERROR_SUCCESS);
  char data[32] = {};
  DWORD size = sizeof data;
  EXPECT_EQ(RegQueryValueExA(moved, "Conduit", nullptr, nullptr,
                             reinterpret_cast<BYTE*>(data), &size),
            ERROR_SUCCESS);
  // Both strings are built with explicit lengths, so the closing zero is compared too.
  EXPECT_EQ(std::string(data, size), std::string(conduit, sizeof conduit));
  RegCloseKey(moved);
  HKEY gone = nullptr;
  // The old name must be gone, which tells a move from a copy.
  EXPECT_EQ(RegOpenKeyExA(parent, "Application3", 0, KEY_READ, &gone), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(rename(parent, "Application5", parent, "Application4"), ERROR_FILE_NOT_FOUND);

  // RegDeleteKeyA refuses a key that still has subkeys, so the cleanup goes from the innermost key
  // outwards.
  RegDeleteKeyA(parent, "Application2");
  RegCloseKey(parent);
  RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Brindle Test\\Exports");
  RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Brindle Test");
}

}  // namespace

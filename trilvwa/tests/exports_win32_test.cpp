// The library as a Windows caller sees it: loaded by module name through the system's
// loader, its routines bound by their decorated names only, called with the stdcall
// convention, and its key rename working on the system's registry.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dynlib/dynlib.h"
#include "platform/files/files.h"
#include "trilvwa/trilvwa.h"

namespace {

using brindle::trilvwa::BITMAPINFOHEADER;

using Rotate = std::int32_t(TRILVWA_CALL*)(const std::uint8_t*, const BITMAPINFOHEADER*,
                                           std::uint8_t*, const BITMAPINFOHEADER*);
using Rename = LONG(TRILVWA_CALL*)(HKEY, const char*, HKEY, const char*);

class Exports : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto loaded = brindle::dynlib::Load("trilvwa.dll");
    ASSERT_TRUE(loaded.ok()) << loaded.message();
    library_ = *loaded;
  }
  void TearDown() override {
    if (library_ != nullptr) {
      EXPECT_TRUE(brindle::dynlib::Unload(library_));
    }
  }
  brindle::dynlib::Handle library_ = nullptr;
};

TEST_F(Exports, OnlyTheDecoratedNamesBind) {
  for (const char* name : {"_TvBmpToTpEx@32", "_TvTpToBmpEx@28", "_TvRotateBmp@16",
                           "_MakeBackupFiles@8", "_RegRenameKey@16"}) {
    EXPECT_NE(brindle::dynlib::Bind(library_, name), nullptr) << name;
  }
  for (const char* name : {"TvRotateBmp", "TvRotateBmp@16", "RegRenameKey", "_RegRenameKey"}) {
    EXPECT_EQ(brindle::dynlib::Bind(library_, name), nullptr) << name;
  }
}

TEST(Loader, FindsTheLibraryBesideTheProgramAndExplainsAFailure) {
  const std::string path = brindle::dynlib::Locate("TRILVWA.DLL");
  ASSERT_GE(path.size(), 12u);
  EXPECT_TRUE(brindle::files::SameFileName(path.substr(path.size() - 12), "\\TrilVwA.dll"))
      << path;
  const auto missing = brindle::dynlib::Load("no-such-library.dll");
  EXPECT_EQ(missing.message().rfind("cannot load no-such-library.dll: ", 0), 0u)
      << missing.message();
  EXPECT_EQ(brindle::dynlib::Locate("no-such-library.dll"), "");
}

// A wrong calling convention leaves the caller's stack unbalanced; a loop of calls shows it.
TEST_F(Exports, RotateIsCalledAsStdcall) {
  auto rotate = reinterpret_cast<Rotate>(brindle::dynlib::Bind(library_, "_TvRotateBmp@16"));
  ASSERT_NE(rotate, nullptr);
  BITMAPINFOHEADER source{};
  source.biWidth = 16;
  source.biHeight = 24;
  BITMAPINFOHEADER dest{};
  dest.biWidth = 24;
  dest.biHeight = 16;
  std::vector<std::uint8_t> sourceBits(24 * 4, 0);
  sourceBits[2 * 4 + 0] = 0x04;  // row 2, column 5
  std::vector<std::uint8_t> expected(16 * 4, 0);
  expected[5 * 4 + 0] = 0x20;  // row 5, column 2
  for (int i = 0; i < 1000; ++i) {
    std::vector<std::uint8_t> destBits(16 * 4, 0xFF);
    ASSERT_EQ(rotate(sourceBits.data(), &source, destBits.data(), &dest), 16);
    ASSERT_EQ(destBits, expected);
  }
}

TEST_F(Exports, KeyRenameMovesAKeyOfTheSystemsRegistry) {
  auto rename = reinterpret_cast<Rename>(brindle::dynlib::Bind(library_, "_RegRenameKey@16"));
  ASSERT_NE(rename, nullptr);
  HKEY parent = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Brindle Test\\Exports", 0, nullptr,
                            0, KEY_ALL_ACCESS, nullptr, &parent, nullptr),
            ERROR_SUCCESS);
  HKEY source = nullptr;
  ASSERT_EQ(RegCreateKeyA(parent, "Application3", &source), ERROR_SUCCESS);
  const char conduit[] = "1:brndl20.dll";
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
  EXPECT_EQ(std::string(data, size), std::string(conduit, sizeof conduit));
  RegCloseKey(moved);
  HKEY gone = nullptr;
  EXPECT_EQ(RegOpenKeyExA(parent, "Application3", 0, KEY_READ, &gone), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(rename(parent, "Application5", parent, "Application4"), ERROR_FILE_NOT_FOUND);

  RegDeleteKeyA(parent, "Application2");
  RegCloseKey(parent);
  RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Brindle Test\\Exports");
  RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Brindle Test");
}

}  // namespace

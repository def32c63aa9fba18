#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/files/files.h"
#include "platform/files/tests/temp_dir.h"

namespace brindle::files {
namespace {

using testing::TempDir;
using Names = std::vector<std::string>;

// Writes `total` bytes in small pieces and gives up (returns false) after `failAfter`.
std::function<bool(Sink&)> Fill(std::size_t total, std::size_t failAfter = SIZE_MAX) {
  return [=](Sink& sink) {
    for (std::size_t done = 0; done < total; done += 7) {
      if (done >= failAfter) return false;
      if (!sink.Write(std::string(std::min<std::size_t>(7, total - done), 'n'))) return false;
    }
    return true;
  };
}

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  return info.st_mode & 07777;
}

TEST(ReplaceFile, WritesANewFileAndReplacesAnOldOneKeepingItsMode) {
  TempDir dir;
  ASSERT_TRUE(ReplaceFile(dir / "fresh.pdb", Fill(20)));
  EXPECT_EQ(dir.Read("fresh.pdb"), std::string(20, 'n'));

  dir.Write("LumoVw.pdb", "old contents");
  chmod((dir / "LumoVw.pdb").c_str(), 0640);
  std::string error;
  ASSERT_TRUE(ReplaceFile(dir / "lumovw.pdb", Fill(3), &error)) << error;
  EXPECT_EQ(dir.List(), (Names{"LumoVw.pdb", "fresh.pdb"}));
  EXPECT_EQ(dir.Read("LumoVw.pdb"), "nnn");
  EXPECT_EQ(ModeOf(dir / "LumoVw.pdb"), 0640u);
}

TEST(ReplaceFile, WritesThroughASymbolicLink) {
  TempDir dir;
  dir.Write("real.pdb", "old");
  std::filesystem::create_symlink("real.pdb", dir / "link.pdb");
  ASSERT_TRUE(ReplaceFile(dir / "link.pdb", Fill(2)));
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.pdb"));
  EXPECT_EQ(dir.Read("real.pdb"), "nn");
}

TEST(ReplaceFile, AFillThatFailsKeepsTheOldFile) {
  for (std::size_t failAfter : {0u, 7u, 70u}) {
    TempDir dir;
    dir.Write("db.pdb", "precious");
    std::string error;
    EXPECT_FALSE(ReplaceFile(dir / "db.pdb", Fill(100, failAfter), &error));
    EXPECT_EQ(dir.Read("db.pdb"), "precious");
    EXPECT_EQ(dir.List(), (Names{"db.pdb"})) << "temporary file left behind";
    EXPECT_NE(error.find(dir / "db.pdb"), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

TEST(ReplaceFile, AThrowingFillKeepsTheOldFile) {
  TempDir dir;
  dir.Write("db.pdb", "precious");
  EXPECT_THROW(ReplaceFile(dir / "db.pdb", [](Sink& sink) -> bool {
                 sink.Write("partial");
                 throw std::runtime_error("out of memory");
               }),
               std::runtime_error);
  EXPECT_EQ(dir.Read("db.pdb"), "precious");
  EXPECT_EQ(dir.List(), (Names{"db.pdb"}));
}

TEST(ReplaceFile, AFullDiskKeepsTheOldFile) {
  // A file size limit makes write(2) fail part-way, as a full disk does, even for root.
  TempDir dir;
  dir.Write("db.pdb", "precious");
  struct rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit limited = saved;
  limited.rlim_cur = 50;
  const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  bool writeFailed = false;
  std::string error;
  const bool ok = ReplaceFile(dir / "db.pdb", [&](Sink& sink) {
    for (int i = 0; i < 20; ++i) {
      if (!sink.Write(std::string(10, 'x'))) {
        writeFailed = true;
        EXPECT_FALSE(sink.Write("more"));  // a failed sink stays failed
        return false;
      }
    }
    return true;
  }, &error);
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(writeFailed);
  EXPECT_EQ(dir.Read("db.pdb"), "precious");
  EXPECT_EQ(dir.List(), (Names{"db.pdb"}));
  EXPECT_NE(error.find("db.pdb"), std::string::npos) << error;
}

TEST(ReplaceFile, APathUnderAPlainFileFails) {
  TempDir dir;
  dir.Write("plain", "");
  std::string error;
  EXPECT_FALSE(ReplaceFile(dir / "plain/db.pdb", Fill(5), &error));
  EXPECT_NE(error.find("db.pdb"), std::string::npos) << error;
  EXPECT_EQ(dir.List(), (Names{"plain"}));
}

TEST(ReplaceFile, AReadOnlyFolderKeepsTheOldFile) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  TempDir dir;
  std::string error;
  std::filesystem::create_directories(dir / "ro");
  dir.Write("ro/db.pdb", "precious");
  chmod((dir / "ro").c_str(), 0555);
  EXPECT_FALSE(ReplaceFile(dir / "ro/db.pdb", Fill(5), &error));
  chmod((dir / "ro").c_str(), 0755);
  EXPECT_EQ(dir.Read("ro/db.pdb"), "precious");
  EXPECT_EQ(dir.List("ro"), (Names{"db.pdb"}));
}

}  // namespace
}  // namespace brindle::files

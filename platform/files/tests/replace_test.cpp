#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/files/files.h"
#include "platform/files/internal.h"
#include "test_support/temp_dir.h"

namespace brindle::files {
namespace {

using test_support::TempDir;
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

// A link planted at the target (by another user, say) must not steer the write into the
// file it points at: the link itself gives way to the new file.
TEST(ReplaceFile, ReplacesASymbolicLinkNotTheFileItPointsAt) {
  TempDir dir;
  dir.Write("victim", "precious");
  chmod((dir / "victim").c_str(), 0600);
  std::filesystem::create_symlink(dir / "victim", dir / "export.reg");
  std::filesystem::create_symlink(dir / "nowhere", dir / "dangling.reg");
  for (const char* name : {"export.reg", "dangling.reg"}) {
    std::string error;
    ASSERT_TRUE(ReplaceFile(dir / name, Fill(2), &error)) << error;
    EXPECT_FALSE(std::filesystem::is_symlink(dir / name)) << name;
    EXPECT_EQ(dir.Read(name), "nn");
  }
  EXPECT_EQ(dir.Read("victim"), "precious");
  EXPECT_EQ(ModeOf(dir / "victim"), 0600u);
  EXPECT_EQ(dir.List(), (Names{"dangling.reg", "export.reg", "victim"}));
}

TEST(ReplaceFile, TheNewFileTakesTheReplacedFilesModeOrTheUmasks) {
  TempDir dir;
  dir.Write("private.reg", "old");
  chmod((dir / "private.reg").c_str(), 0600);
  const mode_t saved = umask(027);
  std::string error;
  const bool replaced = ReplaceFile(dir / "private.reg", Fill(1), &error);
  const bool created = ReplaceFile(dir / "new.reg", Fill(1), &error);
  umask(saved);
  ASSERT_TRUE(replaced && created) << error;
  EXPECT_EQ(ModeOf(dir / "private.reg"), 0600u);
  EXPECT_EQ(ModeOf(dir / "new.reg"), 0640u);
}

// A file the user may not write is a failed save, never replaced. Root passes access(2)
// for everything, so the write bits count as well; the injected check stands for a user
// without the right to a file whose bits allow writing.
TEST(ReplaceFile, AProtectedFileIsNeverReplaced) {
  struct Case {
    const char* situation;
    mode_t mode;
    bool accessDenied;
    const char* says;
  };
  for (const Case& c : {Case{"no write bits", 0444, false, "the file is read-only"},
                        Case{"no access", 0644, true,
                             "the file may not be written (Permission denied)"}}) {
    TempDir dir;
    dir.Write("db.pdb", "precious");
    chmod((dir / "db.pdb").c_str(), c.mode);
    if (c.accessDenied) {
      detail::accessCheck = [](const char*, int) {
        errno = EACCES;
        return -1;
      };
    }
    std::string error;
    const bool ok = ReplaceFile(dir / "db.pdb", Fill(5), &error);
    detail::accessCheck = ::access;
    EXPECT_FALSE(ok) << c.situation;
    EXPECT_EQ(error, "cannot write " + (dir / "db.pdb") + ": " + c.says) << c.situation;
    EXPECT_EQ(dir.Read("db.pdb"), "precious") << c.situation;
    EXPECT_EQ(ModeOf(dir / "db.pdb"), c.mode) << c.situation;
    EXPECT_EQ(dir.List(), (Names{"db.pdb"})) << c.situation;
  }
}

// A writer killed mid-write leaves its temporary file; the next write into the folder
// removes it, but never one whose writer still runs, nor a file of another pattern.
TEST(ReplaceFile, RemovesTheLeftoverOfAKilledWriter) {
  TempDir dir;
  dir.Write("db.pdb", "old");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ReplaceFile(dir / "db.pdb", [](Sink& sink) {
      sink.Write(std::string(1000, 'x'));
      raise(SIGKILL);
      return true;
    });
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  const Names leftover = dir.List();
  ASSERT_EQ(leftover.size(), 2u);
  EXPECT_EQ(leftover[0].rfind(".db.pdb.tmp-" + std::to_string(child) + "-", 0), 0u) << leftover[0];

  const std::string live = ".other.pdb.tmp-" + std::to_string(getppid()) + "-0-12345";
  const std::string foreign = ".notes.tmp-backup";
  dir.Write(live, "in progress");
  dir.Write(foreign, "someone else's");
  ASSERT_TRUE(ReplaceFile(dir / "other.pdb", Fill(1)));
  EXPECT_EQ(dir.List(), (Names{foreign, live, "db.pdb", "other.pdb"}));
  EXPECT_EQ(dir.Read("db.pdb"), "old");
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

// The streaming form: the old file stands, untouched, until Commit; the new one is whole
// when it appears.
TEST(FileReplacement, TheOldFileStandsUntilCommit) {
  TempDir dir;
  dir.Write("out.reg", "old");
  ::chmod((dir / "out.reg").c_str(), 0600);
  FileReplacement file;
  ASSERT_TRUE(file.Open(dir / "out.reg"));
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(file.sink().Write("piece " + std::to_string(i) + "\n"));
    EXPECT_EQ(dir.Read("out.reg"), "old");
    EXPECT_EQ(dir.List().size(), 2u);  // the old file and the temporary one
  }
  std::string error;
  ASSERT_TRUE(file.Commit(&error)) << error;
  EXPECT_EQ(dir.Read("out.reg"), "piece 0\npiece 1\npiece 2\n");
  EXPECT_EQ(ModeOf(dir / "out.reg"), 0600u);
  EXPECT_EQ(dir.List(), (Names{"out.reg"}));
}

// Every way of not finishing leaves the old file and nothing else.
TEST(FileReplacement, NotFinishingKeepsTheOldFile) {
  enum class End { kAbandon, kDestroy, kFailedWrite };
  for (const End end : {End::kAbandon, End::kDestroy, End::kFailedWrite}) {
    TempDir dir;
    dir.Write("out.reg", "precious");
    std::string error;
    {
      FileReplacement file;
      ASSERT_TRUE(file.Open(dir / "out.reg"));
      ASSERT_TRUE(file.sink().Write("partial"));
      if (end == End::kAbandon) file.Abandon();
      if (end == End::kFailedWrite) {
        struct rlimit saved {};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        struct rlimit limited = saved;
        limited.rlim_cur = 50;
        const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
        const bool wrote = file.sink().Write(std::string(100, 'x'));
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, oldHandler);
        EXPECT_FALSE(wrote);
        EXPECT_FALSE(file.Commit(&error));
        EXPECT_EQ(error, "cannot write " + (dir / "out.reg") + ": File too large");
      }
    }
    EXPECT_EQ(dir.Read("out.reg"), "precious") << static_cast<int>(end);
    EXPECT_EQ(dir.List(), (Names{"out.reg"})) << static_cast<int>(end);
  }
}

}  // namespace
}  // namespace brindle::files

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
#include "platform/files/testing/failing_device.h"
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
  ASSERT_TRUE(ReplaceFile(dir / "fresh.pdb", Fill(20)).ok());
  EXPECT_EQ(dir.Read("fresh.pdb"), std::string(20, 'n'));

  dir.Write("LumoVw.pdb", "old contents");
  chmod((dir / "LumoVw.pdb").c_str(), 0640);
  const Status written = ReplaceFile(dir / "lumovw.pdb", Fill(3));
  ASSERT_TRUE(written.ok()) << written.message();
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
    const Status written = ReplaceFile(dir / name, Fill(2));
    ASSERT_TRUE(written.ok()) << written.message();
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
  const Status replaced = ReplaceFile(dir / "private.reg", Fill(1));
  const Status created = ReplaceFile(dir / "new.reg", Fill(1));
  umask(saved);
  ASSERT_TRUE(replaced.ok()) << replaced.message();
  ASSERT_TRUE(created.ok()) << created.message();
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
    const Status written = ReplaceFile(dir / "db.pdb", Fill(5));
    detail::accessCheck = ::access;
    EXPECT_EQ(written.message(), "cannot write " + (dir / "db.pdb") + ": " + c.says) << c.situation;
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
    (void)ReplaceFile(dir / "db.pdb", [](Sink& sink) {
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
  ASSERT_TRUE(ReplaceFile(dir / "other.pdb", Fill(1)).ok());
  EXPECT_EQ(dir.List(), (Names{foreign, live, "db.pdb", "other.pdb"}));
  EXPECT_EQ(dir.Read("db.pdb"), "old");
}

TEST(ReplaceFile, AFillThatFailsKeepsTheOldFile) {
  for (std::size_t failAfter : {0u, 7u, 70u}) {
    TempDir dir;
    dir.Write("db.pdb", "precious");
    EXPECT_EQ(ReplaceFile(dir / "db.pdb", Fill(100, failAfter)).message(),
              "cannot write " + (dir / "db.pdb") + ": the data could not be produced");
    EXPECT_EQ(dir.Read("db.pdb"), "precious");
    EXPECT_EQ(dir.List(), (Names{"db.pdb"})) << "temporary file left behind";
  }
}

TEST(ReplaceFile, AThrowingFillKeepsTheOldFile) {
  TempDir dir;
  dir.Write("db.pdb", "precious");
  EXPECT_THROW((void)ReplaceFile(dir / "db.pdb", [](Sink& sink) -> bool {
                 sink.Write("partial");
                 throw std::runtime_error("out of memory");
               }),
               std::runtime_error);
  EXPECT_EQ(dir.Read("db.pdb"), "precious");
  EXPECT_EQ(dir.List(), (Names{"db.pdb"}));
}

// The sink says why it failed, and the failure says it with the file's name, whether the
// writer gives up at once or carries on writing into the failed sink.
TEST(ReplaceFile, AFullDiskKeepsTheOldFileAndSaysSo) {
  for (const bool stopsAtOnce : {true, false}) {
    TempDir dir;
    dir.Write("db.pdb", "precious");
    testing::FailingDevice disk(45);
    std::size_t failedAt = 0;
    const Status written = ReplaceFile(dir / "db.pdb", [&](Sink& sink) {
      EXPECT_TRUE(sink.status().ok());
      for (std::size_t i = 0; i < 20; ++i) {
        if (!sink.Write(std::string(10, 'x')) && failedAt == 0) {
          failedAt = i;
          EXPECT_FALSE(sink.Write("more"));  // a failed sink stays failed
          EXPECT_EQ(sink.status().message(), "No space left on device");
          if (stopsAtOnce) return false;
        }
      }
      return true;
    });
    EXPECT_EQ(failedAt, 4u);
    EXPECT_EQ(disk.written(), 45u);
    EXPECT_EQ(written.message(), "cannot write " + (dir / "db.pdb") + ": No space left on device");
    EXPECT_EQ(dir.Read("db.pdb"), "precious");
    EXPECT_EQ(dir.List(), (Names{"db.pdb"}));
  }
}

TEST(ReplaceFile, TheDevicesOwnReasonIsPassedOn) {
  TempDir dir;
  testing::FailingDevice disk(0, EIO);
  EXPECT_EQ(ReplaceFile(dir / "db.pdb", Fill(5)).message(),
            "cannot write " + (dir / "db.pdb") + ": Input/output error");
  EXPECT_TRUE(dir.List().empty());
}

TEST(ReplaceFile, APathUnderAPlainFileFails) {
  TempDir dir;
  dir.Write("plain", "");
  const Status written = ReplaceFile(dir / "plain/db.pdb", Fill(5));
  EXPECT_FALSE(written.ok());
  EXPECT_NE(written.message().find("db.pdb"), std::string::npos) << written.message();
  EXPECT_EQ(dir.List(), (Names{"plain"}));
}

TEST(ReplaceFile, AReadOnlyFolderKeepsTheOldFile) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  TempDir dir;
  std::filesystem::create_directories(dir / "ro");
  dir.Write("ro/db.pdb", "precious");
  chmod((dir / "ro").c_str(), 0555);
  EXPECT_FALSE(ReplaceFile(dir / "ro/db.pdb", Fill(5)).ok());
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
  ASSERT_TRUE(file.Open(dir / "out.reg").ok());
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(file.sink().Write("piece " + std::to_string(i) + "\n"));
    EXPECT_EQ(dir.Read("out.reg"), "old");
    EXPECT_EQ(dir.List().size(), 2u);  // the old file and the temporary one
  }
  const Status committed = file.Commit();
  ASSERT_TRUE(committed.ok()) << committed.message();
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
    {
      FileReplacement file;
      ASSERT_TRUE(file.Open(dir / "out.reg").ok());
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
        EXPECT_EQ(file.Commit().message(),
                  "cannot write " + (dir / "out.reg") + ": File too large");
      }
    }
    EXPECT_EQ(dir.Read("out.reg"), "precious") << static_cast<int>(end);
    EXPECT_EQ(dir.List(), (Names{"out.reg"})) << static_cast<int>(end);
  }
}

}  // namespace
}  // namespace brindle::files

// A move cut short by a kill, on the hive, where every move is one transaction. The
// system's registry of Windows keeps no such promise, so this part stays off it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "trilvwa/tests/hive_fixture.h"
#include "trilvwa/tests/key_chain.h"
#include "trilvwa/trilvwa.h"

namespace {

using trilvwa_test::DeleteChain;
using trilvwa_test::KeyExists;
using trilvwa_test::kDepth;
using trilvwa_test::OpenKey;
using trilvwa_test::PlantChain;
using trilvwa_test::WholeLevels;

class RegRenameKeyKillTest : public trilvwa_test::HiveTest {};

// A process killed during a move loses nothing: until the copy is complete the source
// is whole; after that the copy is.
TEST_F(RegRenameKeyKillTest, KilledMoveLeavesTheSourceOrAWholeCopy) {
  {
    OpenKey root(HKEY_CURRENT_USER, "Software\\Deep");
    OpenKey from(root, "From");
    PlantChain(from, kDepth);
  }
  for (int delay_ms : {5, 40, 150}) {
    SCOPED_TRACE(delay_ms);
    brindle::hive::Reset();  // the child opens the hive on its own
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      HKEY root = nullptr;
      if (RegOpenKeyA(HKEY_CURRENT_USER, "Software\\Deep", &root) != ERROR_SUCCESS) _exit(3);
      for (;;) {
        RegRenameKey(root, "From", root, "To");
        RegRenameKey(root, "To", root, "From");
      }
    }
    usleep(static_cast<useconds_t>(delay_ms) * 1000);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    OpenKey root(HKEY_CURRENT_USER, "Software\\Deep");
    const int from = WholeLevels(root, "From");
    const int to = WholeLevels(root, "To");
    EXPECT_TRUE(from == kDepth || to == kDepth) << "From " << from << ", To " << to;
    // Put the tree back whole under From for the next round.
    if (from != kDepth) {
      ASSERT_EQ(DeleteChain(root, "From"), ERROR_SUCCESS);
      ASSERT_EQ(RegRenameKey(root, "To", root, "From"), ERROR_SUCCESS);
    } else if (to >= 0) {
      ASSERT_EQ(DeleteChain(root, "To"), ERROR_SUCCESS);
    }
  }
}

}  // namespace

// Trees of any depth through every command that walks one: query /s, query /v /s,
// export, delete and import. Each runs on a thread with a small stack, where a walk
// that recursed once per level would overflow long before the tree's end.
#include <gtest/gtest.h>
#include <pthread.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "platform/winreg/hive.h"
#include "platform/winreg/tests/temp_hive.h"
#include "tools/reg/commands.h"
#include "tools/reg/hive_tree.h"

namespace brindle::reg {
namespace {

namespace fs = std::filesystem;

constexpr int kDepth = 1500;
constexpr std::size_t kSmallStack = 512 * 1024;

struct Result {
  int code = -1;
  std::string out;
  std::string err;
};

// Runs fn on a new thread with a stack of kSmallStack bytes and waits for it.
void OnSmallStack(const std::function<void()>& fn) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kSmallStack);
  pthread_t thread;
  auto run = [](void* arg) -> void* {
    (*static_cast<const std::function<void()>*>(arg))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, run, const_cast<std::function<void()>*>(&fn)), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

Result Reg(const std::vector<std::string>& args) {
  Result result;
  OnSmallStack([&] {
    std::istringstream in;
    std::ostringstream out, err;
    result.code = reg::Run(args, in, out, err);
    result.out = out.str();
    result.err = err.str();
  });
  return result;
}

class DeepTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = hive_.Dir();
    ASSERT_FALSE(dir_.empty());
    ASSERT_EQ(hive::Open(), Status());
  }
  winreg::testing::TempHive hive_;
  fs::path dir_;
};

// As in the file that found the fault: one section names the deepest key, a few bytes
// a level.
TEST_F(DeepTreeTest, EveryCommandWalksTheWholeTree) {
  std::string path = "Software\\Deep";
  for (int i = 0; i < kDepth; ++i) path += "\\k";
  const fs::path source = dir_ / "deep.reg";
  std::ofstream(source, std::ios::binary)
      << "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\" << path << "]\r\n\"v\"=\"bottom\"\r\n";
  ASSERT_EQ(Reg({"import", source.string()}).code, 0);

  const std::string deepest = "HKEY_CURRENT_USER\\" + path + "\n    v    REG_SZ    bottom\n";
  Result r = Reg({"query", "HKCU\\Software\\Deep", "/s"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find(deepest), std::string::npos);
  r = Reg({"query", "HKCU\\Software\\Deep", "/v", "v", "/s"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "\n" + deepest + "\nEnd of search: 1 match(es) found.\n");

  const fs::path exported = dir_ / "exported.reg";
  r = Reg({"export", "HKCU\\Software\\Deep", exported.string(), "/y"});
  ASSERT_EQ(r.code, 0) << r.err;
  r = Reg({"delete", "HKCU\\Software\\Deep", "/f"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_FALSE(KeyExists("Software\\Deep"));

  // The export names every level in a section of its own.
  r = Reg({"import", exported.string()});
  ASSERT_EQ(r.code, 0) << r.err;
  r = Reg({"query", "HKCU\\Software\\Deep", "/v", "v", "/s"});
  EXPECT_EQ(r.out, "\n" + deepest + "\nEnd of search: 1 match(es) found.\n");
}

}  // namespace
}  // namespace brindle::reg

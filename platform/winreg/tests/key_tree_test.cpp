// The key-tree walk and delete over a hive of the test's own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/winreg/key_tree.h"
#include "platform/winreg/tests/registry_contract.h"
#include "platform/winreg/tests/temp_hive.h"

namespace brindle::winreg::testing {
namespace {

constexpr const char* kTree = "Software\\Tree";

class KeyTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Made out of order: the walk goes in the registry's order, without regard to case.
    for (const char* path : {"c\\z", "a\\y", "B", "a\\x"}) {
      Key key;
      ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, (std::string(kTree) + "\\" + path).c_str(),
                              key.out()),
                ERROR_SUCCESS);
    }
  }

  // Each key visited as "name/depth"; visit's answer for a key comes from answer.
  std::vector<std::string> Walk(const char* name, LONG* code,
                                LONG (*answer)(const std::string&) = nullptr) {
    std::vector<std::string> seen;
    *code = WalkKeyTree(HKEY_CURRENT_USER, name, KEY_READ,
                        [&](HKEY key, const std::string& keyName, std::size_t depth) {
                          EXPECT_NE(key, nullptr);
                          seen.push_back(keyName + "/" + std::to_string(depth));
                          return answer != nullptr ? answer(keyName) : ERROR_SUCCESS;
                        });
    return seen;
  }

  TempHive hive_;
};

TEST_F(KeyTreeTest, WalkVisitsEveryKeyBeforeItsSubkeys) {
  LONG code = -1;
  EXPECT_EQ(Walk(kTree, &code), (std::vector<std::string>{"Software\\Tree/0", "a/1", "x/2",
                                                          "y/2", "B/1", "c/1", "z/2"}));
  EXPECT_EQ(code, ERROR_SUCCESS);
}

TEST_F(KeyTreeTest, SkippedKeyKeepsItsSiblingsButNotItsSubkeys) {
  LONG code = -1;
  auto skipA = [](const std::string& name) {
    return name == "a" ? kSkipSubtree : ERROR_SUCCESS;
  };
  EXPECT_EQ(Walk(kTree, &code, skipA),
            (std::vector<std::string>{"Software\\Tree/0", "a/1", "B/1", "c/1", "z/2"}));
  EXPECT_EQ(code, ERROR_SUCCESS);
}

TEST_F(KeyTreeTest, OtherCodeOfAVisitEndsTheWalkAndIsReturned) {
  LONG code = -1;
  auto stopAtX = [](const std::string& name) { return name == "x" ? LONG{1234} : ERROR_SUCCESS; };
  EXPECT_EQ(Walk(kTree, &code, stopAtX),
            (std::vector<std::string>{"Software\\Tree/0", "a/1", "x/2"}));
  EXPECT_EQ(code, 1234);
}

TEST_F(KeyTreeTest, MissingFirstKeyIsReportedWithoutAVisit) {
  LONG code = -1;
  EXPECT_TRUE(Walk("Software\\Nothing", &code).empty());
  EXPECT_EQ(code, ERROR_FILE_NOT_FOUND);
}

TEST_F(KeyTreeTest, DeleteRemovesTheWholeSubtreeAndNothingBeside) {
  Key tree;
  ASSERT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, kTree, tree.out()), ERROR_SUCCESS);
  EXPECT_EQ(DeleteKeyTree(tree.get(), "A"), ERROR_SUCCESS);
  EXPECT_EQ(SubkeyNames(tree.get()), (std::vector<std::string>{"B", "c"}));
  EXPECT_EQ(DeleteKeyTree(tree.get(), "a"), ERROR_FILE_NOT_FOUND);

  EXPECT_EQ(DeleteKeyTree(HKEY_CURRENT_USER, kTree), ERROR_SUCCESS);
  Key gone;
  EXPECT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, kTree, gone.out()), ERROR_FILE_NOT_FOUND);
}

}  // namespace
}  // namespace brindle::winreg::testing

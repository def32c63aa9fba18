#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "trilvwa/tests/hive_fixture.h"
#include "trilvwa/tests/key_chain.h"
#include "trilvwa/trilvwa.h"

namespace {

using trilvwa_test::CountOf;
using trilvwa_test::KeyExists;
using trilvwa_test::OpenKey;
using trilvwa_test::SetString;
using trilvwa_test::SetValue;
using trilvwa_test::ValueOf;

constexpr const char* kDesktop = "Software\\Palm Computing\\Pilot Desktop";

// Application3 with a value and a subkey, for the renames that must change nothing.
void PlantApplication3(HKEY desktop) {
  SetString(desktop, "Application3", "Name", "three");
  SetString(desktop, "Application3\\Sub", "Name", "sub");
}

void ExpectApplication3Unchanged(HKEY desktop) {
  EXPECT_EQ(CountOf(HKEY_CURRENT_USER, kDesktop, false), 1u);
  EXPECT_EQ(CountOf(HKEY_CURRENT_USER, kDesktop, true), 0u);
  EXPECT_EQ(CountOf(desktop, "Application3", false), 1u);
  EXPECT_EQ(CountOf(desktop, "Application3", true), 1u);
  EXPECT_EQ(CountOf(desktop, "Application3\\Sub", false), 0u);
  EXPECT_EQ(CountOf(desktop, "Application3\\Sub", true), 1u);
  EXPECT_EQ(ValueOf(desktop, "Application3", "Name"), std::string("1:three\0", 8));
  EXPECT_EQ(ValueOf(desktop, "Application3\\Sub", "Name"), std::string("1:sub\0", 6));
}

class RegRenameKeyTest : public trilvwa_test::HiveTest {};

TEST_F(RegRenameKeyTest, ValuesOnlyEntryMovesToTheFreeNumber) {
  OpenKey desktop(HKEY_CURRENT_USER, kDesktop);
  SetString(desktop, "Application3", "Conduit", "brndl20.dll");
  SetValue(desktop, "Application3", "Creator", REG_DWORD, std::string("\x44\x43\x42\x41", 4));
  SetValue(desktop, "Application3", "Blob", REG_BINARY, std::string("\x00\xFF\x00", 3));
  SetValue(desktop, "Application3", "Empty", REG_BINARY, "");
  SetString(desktop, "Application3", "", "default");
  SetString(desktop, "Application3", "Name", "caf\xE9");

  EXPECT_EQ(RegRenameKey(desktop, "Application3", desktop, "Application2"), ERROR_SUCCESS);

  EXPECT_FALSE(KeyExists(desktop, "Application3"));
  EXPECT_EQ(CountOf(desktop, "Application2", true), 6u);
  EXPECT_EQ(ValueOf(desktop, "Application2", "Conduit"), std::string("1:brndl20.dll\0", 14));
  EXPECT_EQ(ValueOf(desktop, "Application2", "Creator"), "4:DCBA");
  EXPECT_EQ(ValueOf(desktop, "Application2", "Blob"), std::string("3:\x00\xFF\x00", 5));
  EXPECT_EQ(ValueOf(desktop, "Application2", "Empty"), "3:");
  EXPECT_EQ(ValueOf(desktop, "Application2", ""), std::string("1:default\0", 10));
  EXPECT_EQ(ValueOf(desktop, "Application2", "Name"), std::string("1:caf\xE9\0", 7));
  // The caller's handle is still good.
  SetString(desktop, "Application9", "x", "y");
  EXPECT_TRUE(KeyExists(desktop, "Application9"));
}

TEST_F(RegRenameKeyTest, ExistingDestinationIsMergedInto) {
  OpenKey desktop(HKEY_CURRENT_USER, kDesktop);
  SetString(desktop, "Application1", "Name", "new");
  SetString(desktop, "Application1", "Added", "a");
  SetString(desktop, "Application0", "Name", "old");
  SetString(desktop, "Application0", "Kept", "k");
  SetString(desktop, "Application0\\Sub", "s", "s");

  EXPECT_EQ(RegRenameKey(desktop, "Application1", desktop, "Application0"), ERROR_SUCCESS);

  EXPECT_FALSE(KeyExists(desktop, "Application1"));
  EXPECT_EQ(ValueOf(desktop, "Application0", "Name"), std::string("1:new\0", 6));
  EXPECT_EQ(ValueOf(desktop, "Application0", "Added"), std::string("1:a\0", 4));
  EXPECT_EQ(ValueOf(desktop, "Application0", "Kept"), std::string("1:k\0", 4));
  EXPECT_EQ(ValueOf(desktop, "Application0\\Sub", "s"), std::string("1:s\0", 4));
}

TEST_F(RegRenameKeyTest, MissingSourceCreatesNothing) {
  OpenKey desktop(HKEY_CURRENT_USER, kDesktop);
  EXPECT_EQ(RegRenameKey(desktop, "Application7", desktop, "Application6"),
            ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(KeyExists(desktop, "Application6"));
  EXPECT_EQ(CountOf(HKEY_CURRENT_USER, kDesktop, false), 0u);
}

// A failure before anything moved returns its code and leaves the source as it was.
struct FailureCase {
  const char* situation;
  bool badSourceParent;
  bool badDestParent;
  const char* source;
  const char* dest;
  LONG code;
};

class FailingRename : public trilvwa_test::HiveTest,
                      public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailingRename, ReturnsTheCodeAndKeepsTheSource) {
  const FailureCase& c = GetParam();
  OpenKey desktop(HKEY_CURRENT_USER, kDesktop);
  PlantApplication3(desktop);
  HKEY closed = nullptr;
  ASSERT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "Software", &closed), ERROR_SUCCESS);
  RegCloseKey(closed);

  EXPECT_EQ(RegRenameKey(c.badSourceParent ? closed : static_cast<HKEY>(desktop), c.source,
                         c.badDestParent ? closed : static_cast<HKEY>(desktop), c.dest),
            c.code);

  ExpectApplication3Unchanged(desktop);
}

INSTANTIATE_TEST_SUITE_P(
    RegRenameKey, FailingRename,
    ::testing::Values(
        FailureCase{"closed_source_parent", true, false, "Application3", "Application2",
                    ERROR_INVALID_HANDLE},
        FailureCase{"closed_destination_parent", false, true, "Application3", "Application2",
                    ERROR_INVALID_HANDLE},
        FailureCase{"destination_path_with_an_empty_part", false, false, "Application3",
                    "Application2\\\\x", ERROR_BAD_PATHNAME}),
    [](const auto& param) { return std::string(param.param.situation); });

TEST_F(RegRenameKeyTest, TreeMovesWholeToAnotherParent) {
  OpenKey from(HKEY_CURRENT_USER, "Software\\From");
  OpenKey to(HKEY_CURRENT_USER, "Software\\To");
  SetString(from, "Tree", "top", "0");
  SetString(from, "Tree\\A", "a", "1");
  SetString(from, "Tree\\A\\B", "b", "2");
  SetString(from, "Tree\\A\\B\\C", "c", "3");
  SetString(from, "Tree\\A\\B2", "b2", "4");
  SetString(from, "Tree\\Z", "z", "5");
  SetValue(from, "Tree\\A\\B\\C", "d", REG_DWORD, std::string("\x01\x00\x00\x00", 4));

  EXPECT_EQ(RegRenameKey(from, "Tree", to, "Moved"), ERROR_SUCCESS);

  EXPECT_FALSE(KeyExists(from, "Tree"));
  EXPECT_EQ(CountOf(HKEY_CURRENT_USER, "Software\\From", false), 0u);
  EXPECT_EQ(ValueOf(to, "Moved", "top"), std::string("1:0\0", 4));
  EXPECT_EQ(ValueOf(to, "Moved\\A", "a"), std::string("1:1\0", 4));
  EXPECT_EQ(ValueOf(to, "Moved\\A\\B", "b"), std::string("1:2\0", 4));
  EXPECT_EQ(ValueOf(to, "Moved\\A\\B\\C", "c"), std::string("1:3\0", 4));
  EXPECT_EQ(ValueOf(to, "Moved\\A\\B\\C", "d"), std::string("4:\x01\x00\x00\x00", 6));
  EXPECT_EQ(ValueOf(to, "Moved\\A\\B2", "b2"), std::string("1:4\0", 4));
  EXPECT_EQ(ValueOf(to, "Moved\\Z", "z"), std::string("1:5\0", 4));
  EXPECT_EQ(CountOf(to, "Moved", false), 2u);
  EXPECT_EQ(CountOf(to, "Moved\\A", false), 2u);
  EXPECT_EQ(CountOf(to, "Moved\\A\\B\\C", false), 0u);
}

TEST_F(RegRenameKeyTest, KeyNamesKeepTheirCase) {
  OpenKey root(HKEY_CURRENT_USER, "Software\\Case");
  SetString(root, "Old\\MixedCase", "v", "1");
  EXPECT_EQ(RegRenameKey(root, "Old", root, "New"), ERROR_SUCCESS);
  OpenKey moved(root, "New");
  char name[32] = {};
  ASSERT_EQ(RegEnumKeyA(moved, 0, name, sizeof name), ERROR_SUCCESS);
  EXPECT_STREQ(name, "MixedCase");
}

// Moving a key onto itself or into itself would never end; it is refused.
struct InsideCase {
  const char* source;
  const char* dest;
};

class DestinationInsideSource : public trilvwa_test::HiveTest,
                                public ::testing::WithParamInterface<InsideCase> {};

TEST_P(DestinationInsideSource, IsRefusedAndChangesNothing) {
  OpenKey desktop(HKEY_CURRENT_USER, kDesktop);
  PlantApplication3(desktop);

  EXPECT_EQ(RegRenameKey(desktop, GetParam().source, desktop, GetParam().dest),
            ERROR_INVALID_PARAMETER);

  ExpectApplication3Unchanged(desktop);
}

INSTANTIATE_TEST_SUITE_P(
    RegRenameKey, DestinationInsideSource,
    ::testing::Values(InsideCase{"Application3", "Application3"},
                      InsideCase{"Application3", "APPLICATION3"},
                      InsideCase{"Application3", "Application3\\"},
                      InsideCase{"Application3", "Application3\\New"},
                      InsideCase{"Application3", "application3\\SUB"},
                      InsideCase{"Application3", "Application3\\Sub\\Deeper"},
                      InsideCase{"Application3\\", "Application3\\New"}));

// Names are code-page text, and the registry ignores the case of its accented letters too.
TEST_F(RegRenameKeyTest, AccentedLettersOfAnotherCaseStillNameTheSource) {
  OpenKey root(HKEY_CURRENT_USER, "Software\\Accents");
  SetString(root, "Caf\xE9\\Sub", "v", "1");
  EXPECT_EQ(RegRenameKey(root, "Caf\xE9", root, "CAF\xC9\\x"), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(ValueOf(root, "Caf\xE9\\Sub", "v"), std::string("1:1\0", 4));
  EXPECT_EQ(CountOf(root, "Caf\xE9", false), 1u);
}

// The same through a destination parent handle other than the source's: another handle
// of the same parent, the source itself, or a key inside it. Such handles cannot be told
// apart by name; moving onto itself this way would delete the key with all it held.
struct OtherHandleCase {
  const char* situation;
  const char* parent;  // the destination's parent, under the Pilot Desktop key
  const char* dest;
};

class DestinationInsideSourceThroughOtherHandle
    : public trilvwa_test::HiveTest,
      public ::testing::WithParamInterface<OtherHandleCase> {};

TEST_P(DestinationInsideSourceThroughOtherHandle, IsRefusedAndChangesNothing) {
  OpenKey desktop(HKEY_CURRENT_USER, kDesktop);
  PlantApplication3(desktop);
  OpenKey parent(desktop, GetParam().parent);

  EXPECT_EQ(RegRenameKey(desktop, "Application3", parent, GetParam().dest),
            ERROR_INVALID_PARAMETER);

  ExpectApplication3Unchanged(desktop);
}

INSTANTIATE_TEST_SUITE_P(
    RegRenameKey, DestinationInsideSourceThroughOtherHandle,
    ::testing::Values(OtherHandleCase{"same_key_by_another_handle", "", "application3"},
                      OtherHandleCase{"inside_by_name_under_another_handle", "",
                                      "Application3\\Sub\\New\\Deeper"},
                      OtherHandleCase{"under_the_source_itself", "Application3", "New"},
                      OtherHandleCase{"onto_the_source_itself", "Application3", ""},
                      OtherHandleCase{"onto_a_subkey", "Application3", "Sub"},
                      OtherHandleCase{"under_a_subkey", "Application3\\Sub", "New\\Deeper"}),
    [](const auto& param) { return std::string(param.param.situation); });

TEST_F(RegRenameKeyTest, OtherHandleOutsideTheSourceStillMoves) {
  OpenKey desktop(HKEY_CURRENT_USER, kDesktop);
  SetString(desktop, "Application3\\Sub", "Name", "sub");
  SetString(desktop, "Application3\\Sub\\Leaf", "Name", "leaf");
  OpenKey again(HKEY_CURRENT_USER, kDesktop);
  OpenKey three(desktop, "Application3");

  // A sibling under another handle of the parent, then a subkey onto its own parent.
  EXPECT_EQ(RegRenameKey(desktop, "Application3", again, "Application2"), ERROR_SUCCESS);
  EXPECT_FALSE(KeyExists(desktop, "Application3"));
  OpenKey two(desktop, "Application2");
  EXPECT_EQ(RegRenameKey(two, "Sub", desktop, "Application2"), ERROR_SUCCESS);

  EXPECT_EQ(ValueOf(desktop, "Application2", "Name"), std::string("1:sub\0", 6));
  EXPECT_EQ(ValueOf(desktop, "Application2\\Leaf", "Name"), std::string("1:leaf\0", 7));
  EXPECT_FALSE(KeyExists(desktop, "Application2\\Sub"));
  EXPECT_EQ(CountOf(desktop, "Application2", true), 1u) << "no check value left behind";
  EXPECT_EQ(CountOf(HKEY_CURRENT_USER, kDesktop, true), 0u);
}

TEST_F(RegRenameKeyTest, NameThatOnlyStartsLikeTheSourceIsNotInside) {
  OpenKey desktop(HKEY_CURRENT_USER, kDesktop);
  SetString(desktop, "Application3", "Name", "three");
  EXPECT_EQ(RegRenameKey(desktop, "Application3", desktop, "Application30"), ERROR_SUCCESS);
  EXPECT_EQ(ValueOf(desktop, "Application30", "Name"), std::string("1:three\0", 8));
  EXPECT_FALSE(KeyExists(desktop, "Application3"));
}

}  // namespace

namespace {

// A key whose own subkeys repeat the path from the destination to it: the copy of such a
// subkey would land on the source itself and be deleted with it. Refused before anything
// changes; without such a subkey the move onto an enclosing key goes ahead.
struct EnclosingCase {
  const char* situation;
  const char* source;  // under Software\Enclosing
  const char* dest;
  const char* planted;  // a key under the source, holding the value "v"
  LONG code;
};

class MoveOntoEnclosingKey : public trilvwa_test::HiveTest,
                             public ::testing::WithParamInterface<EnclosingCase> {};

TEST_P(MoveOntoEnclosingKey, RefusesOnlyWhenTheCopyWouldLandInTheSource) {
  const EnclosingCase& c = GetParam();
  OpenKey root(HKEY_CURRENT_USER, "Software\\Enclosing");
  const std::string planted = std::string(c.source) + "\\" + c.planted;
  SetString(root, c.source, "own", "o");
  SetString(root, planted.c_str(), "v", "child");

  EXPECT_EQ(RegRenameKey(root, c.source, root, c.dest), c.code);

  if (c.code == ERROR_INVALID_PARAMETER) {
    EXPECT_EQ(ValueOf(root, c.source, "own"), std::string("1:o\0", 4));
    EXPECT_EQ(ValueOf(root, planted.c_str(), "v"), std::string("1:child\0", 8));
    EXPECT_EQ(CountOf(root, c.dest, true), 0u) << "nothing copied";
    return;
  }
  const std::string moved = std::string(c.dest) + "\\" + c.planted;
  EXPECT_EQ(ValueOf(root, c.dest, "own"), std::string("1:o\0", 4));
  EXPECT_EQ(ValueOf(root, moved.c_str(), "v"), std::string("1:child\0", 8));
  EXPECT_FALSE(KeyExists(root, c.source));
}

INSTANTIATE_TEST_SUITE_P(
    RegRenameKey, MoveOntoEnclosingKey,
    ::testing::Values(
        EnclosingCase{"child_named_like_the_source", "P\\Q", "P", "Q", ERROR_INVALID_PARAMETER},
        EnclosingCase{"same_in_other_case", "P\\Q", "p", "q\\Deeper", ERROR_INVALID_PARAMETER},
        EnclosingCase{"two_levels_repeated", "P\\A\\B", "P", "A\\B", ERROR_INVALID_PARAMETER},
        EnclosingCase{"other_child_name", "P\\Q", "P", "R", ERROR_SUCCESS},
        EnclosingCase{"only_part_of_the_path_repeated", "P\\A\\B", "P", "A\\C",
                      ERROR_SUCCESS}),
    [](const auto& param) { return std::string(param.param.situation); });

using trilvwa_test::kDepth;
using trilvwa_test::PlantChain;
using trilvwa_test::WholeLevels;

TEST_F(RegRenameKeyTest, DeepTreeMovesWhole) {
  OpenKey root(HKEY_CURRENT_USER, "Software\\Deep");
  OpenKey from(root, "From");
  PlantChain(from, kDepth);
  EXPECT_EQ(RegRenameKey(root, "From", root, "To"), ERROR_SUCCESS);
  EXPECT_EQ(WholeLevels(root, "To"), kDepth);
  EXPECT_FALSE(KeyExists(root, "From"));
}

}  // namespace

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dynlib/dynlib.h"
#include "platform/files/files.h"

namespace brindle::dynlib {
namespace {

using IntFn = int (*)();
using SumFn = int (*)(int, int);

int VariantOf(Handle library) {
  auto fn = reinterpret_cast<IntFn>(Bind(library, "Variant"));
  return fn != nullptr ? fn() : -1;
}

// A scratch folder, made current for the test and left again afterwards.
class ScratchCwd {
 public:
  ScratchCwd() : before_(files::CurrentDirectory()) {
    std::string templ =
        (std::filesystem::temp_directory_path() / "brindle-dynlib-XXXXXX").string();
    dir_ = mkdtemp(templ.data());
    EXPECT_TRUE(files::SetCurrentDirectory(dir_).ok());
  }
  ~ScratchCwd() {
    EXPECT_TRUE(files::SetCurrentDirectory(before_).ok());
    std::filesystem::remove_all(dir_);
  }
  ScratchCwd(const ScratchCwd&) = delete;
  ScratchCwd& operator=(const ScratchCwd&) = delete;
  std::string Place(const std::string& name) const {
    const std::string path = dir_ + "/" + name;
    std::filesystem::copy_file(VARIANT_LIBRARY, path);
    return path;
  }
  const std::string& dir() const { return dir_; }

 private:
  std::string before_;
  std::string dir_;
};

TEST(Load, FindsABareNameInTheProgramDirectoryWithoutRegardToCase) {
  for (const char* module : {"testlib.dll", "TESTLIB.DLL", "TestLib.dll"}) {
    const Result<Handle> loaded = Load(module);
    ASSERT_TRUE(loaded.ok()) << module << ": " << loaded.message();
    Handle library = *loaded;
    EXPECT_EQ(VariantOf(library), 1);
    EXPECT_TRUE(Unload(library));
    EXPECT_EQ(Locate(module), files::ProgramDirectory() + "/TestLib.dll");
  }
}

TEST(Load, TheProgramDirectoryComesBeforeTheCurrentOne) {
  ScratchCwd cwd;
  cwd.Place("testlib.DLL");
  cwd.Place("Only-Here.DLL");
  const Result<Handle> first = Load("testlib.dll");
  ASSERT_TRUE(first.ok()) << first.message();
  EXPECT_EQ(VariantOf(*first), 1);
  // Only the current directory has this one.
  const Result<Handle> second = Load("only-here.dll");
  ASSERT_TRUE(second.ok()) << second.message();
  EXPECT_EQ(VariantOf(*second), 2);
  EXPECT_EQ(Locate("ONLY-HERE.dll"), cwd.dir() + "/Only-Here.DLL");
  Unload(*second);
  Unload(*first);
}

// The installed layout's library folder, PROGRAM_DIR/../lib/brindle, made for the test
// and removed again with whatever the test made of it.
class LibraryFolder {
 public:
  LibraryFolder()
      : top_(std::filesystem::path(files::ProgramDirectory()).parent_path() / "lib"),
        made_(!std::filesystem::exists(top_)) {
    std::filesystem::create_directories(top_ / "brindle");
  }
  ~LibraryFolder() {
    std::error_code ec;
    std::filesystem::remove_all(made_ ? top_ : top_ / "brindle", ec);
  }
  LibraryFolder(const LibraryFolder&) = delete;
  LibraryFolder& operator=(const LibraryFolder&) = delete;
  std::string Place(const std::string& name) const {
    const std::string path = (top_ / "brindle" / name).string();
    std::filesystem::copy_file(VARIANT_LIBRARY, path);
    return path;
  }

 private:
  std::filesystem::path top_;
  bool made_;
};

TEST(Load, TheLibraryFolderComesBetweenTheProgramDirectoryAndTheCurrentOne) {
  ScratchCwd cwd;
  LibraryFolder folder;
  folder.Place("TESTLIB.dll");
  const std::string installed = folder.Place("Installed.DLL");
  cwd.Place("installed.dll");
  cwd.Place("CwdOnly.dll");

  EXPECT_EQ(Locate("testlib.dll"), files::ProgramDirectory() + "/TestLib.dll");
  EXPECT_EQ(Locate("INSTALLED.dll"), installed);
  EXPECT_EQ(Locate("cwdonly.dll"), cwd.dir() + "/CwdOnly.dll");
  const Result<Handle> library = Load("installed.dll");
  ASSERT_TRUE(library.ok()) << library.message();
  EXPECT_EQ(VariantOf(*library), 2);
  Unload(*library);
}

TEST(Load, APathResolvesWithoutRegardToCase) {
  ScratchCwd cwd;
  cwd.Place("TrilVwA.dll");
  const Result<Handle> library = Load(cwd.dir() + "/trilvwa.DLL");
  ASSERT_TRUE(library.ok()) << library.message();
  EXPECT_EQ(VariantOf(*library), 2);
  Unload(*library);
  const Result<Handle> relative = Load("./TRILVWA.dll");
  ASSERT_TRUE(relative.ok()) << relative.message();
  Unload(*relative);
}

TEST(Load, FallsBackOnTheSystemSearch) {
  const Result<Handle> library = Load("libm.so.6");
  ASSERT_TRUE(library.ok()) << library.message();
  EXPECT_NE(Bind(*library, "cos"), nullptr);
  EXPECT_NE(Locate("libm.so.6"), "");
  Unload(*library);
}

TEST(Load, AMissingOrBrokenLibraryGivesOneLineNamingIt) {
  ScratchCwd cwd;
  {
    std::ofstream fake(cwd.dir() + "/broken.dll");
    fake << "not a library";
  }
  for (const char* module : {"nosuch.dll", "broken.dll"}) {
    const Result<Handle> library = Load(module);
    EXPECT_FALSE(library.ok()) << module;
    const std::string& error = library.message();
    EXPECT_NE(error.find(std::string("cannot load ") + module), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
  EXPECT_EQ(Locate("nosuch.dll"), "");
}

TEST(Bind, DecoratedNamesBindThePlainSymbol) {
  const Result<Handle> loaded = Load("testlib.dll");
  ASSERT_TRUE(loaded.ok()) << loaded.message();
  Handle library = *loaded;
  struct Row {
    const char* name;
    bool found;
  };
  for (const Row& row : {Row{"Sum2", true}, Row{"_Sum2@8", true}, Row{"_Variant@0", true},
                         Row{"Missing", false}, Row{"_Missing@4", false},
                         Row{"_Sum2@", false}, Row{"_Sum2@8x", false}, Row{"Sum2@8", false},
                         Row{"", false}}) {
    EXPECT_EQ(Bind(library, row.name) != nullptr, row.found) << row.name;
  }
  auto sum = reinterpret_cast<SumFn>(Bind(library, "_Sum2@8"));
  ASSERT_NE(sum, nullptr);
  EXPECT_EQ(sum(40, 2), 42);
  EXPECT_EQ(Bind(nullptr, "Sum2"), nullptr);
  EXPECT_TRUE(Unload(library));
  EXPECT_FALSE(Unload(nullptr));
}

}  // namespace
}  // namespace brindle::dynlib

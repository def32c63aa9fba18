// Shared set-up of LumoView's tests: a temporary folder that holds a hive and the
// user's directory, and databases made with the container's writer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/pdb.h"
#include "test_support/temp_hive.h"

namespace brindle::lumoview::testing {

struct Program {
  std::string body;  // the record body as stored, zero byte included when wanted
  std::uint32_t attributes = 0;
};

// A database of the given programs with a 10-byte application-info block, written by
// the container's writer. gapBytes zero bytes are put between the record list and the
// block (files made by the handheld carry two), so that any rewrite shows.
std::string MakeDatabase(const std::vector<Program>& programs, std::size_t gapBytes = 0);

// Three programs: record 0 (ID 0x00ABCD), record 1 deleted (ID 0x000102), record 2
// (ID 0x1A2B), with LF line ends.
std::vector<Program> ThreePrograms();

// A registry of the test's own in a fresh temporary folder (test_support::TempHive),
// opened.
class Sandbox : public test_support::TempHive {
 public:
  Sandbox();

  // Sets Preferences\LastUserDir to dir.
  void SetLastUserDir(const std::string& dir);
  // The user's directory <dir>/User with the database at LumoView/lumovw.pdb (spelt in
  // the conduit's case; the editor looks for lumoview\lumovw.pdb), registered as
  // LastUserDir. Returns the database's path as the editor names it: in the spelling on
  // disk where the file system tells case apart (files::ResolvePath).
  std::filesystem::path InstallDefaultDatabase(const std::string& bytes);
};

}  // namespace brindle::lumoview::testing

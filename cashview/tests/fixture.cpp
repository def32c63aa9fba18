/*
 * Builds what the tests run on: database bytes, a users file and a temporary registry with a Pilot
 * folder. The database and users builders return bytes, so a test can damage them before writing.
 * A Sandbox writes to the registry and to its own folder, and a test fills it before it loads a
 * form, which reads the user list from there.
 */
#include "cashview/tests/fixture.h"

#include <gtest/gtest.h>

#include "common/layout.h"
#include "platform/winreg/hive.h"
#include "test_support/file_bytes.h"

namespace brindle::cashview::testing {

std::vector<MoneyRecordSpec> SampleRecords() {
  // Tests refer to these records by position, so inserting one in the middle would shift their
  // expectations. Whole and hundredths each carry the sign: -12 and -50 make -12.50.
  return {
      {.attributes = 0, .flags = 1, .checkNo = 101, .whole = -12, .hundredths = -50,
       .balanceWhole = 987, .balanceHundredths = 50, .hour = 9, .minute = 5, .day = 5,
       .month = 1, .year = 1997, .repeat = 3, .type = 1, .desc = "Groceries",
       .notes = "Weekly\nshopping"},
      {.attributes = 1, .whole = 100, .balanceWhole = 1100, .day = 25, .month = 12,
       .year = 2001, .desc = "Interest"},
      {.attributes = 0x80, .desc = "Gone"},
      {.whole = 100, .day = 6, .month = 1, .desc = "Say \"hi\", Bob", .notes = "   "},
      {.flags = 0, .checkNo = 70000, .whole = 1234567, .hundredths = 50, .balanceWhole = -3,
       .day = 7, .month = 1, .repeat = 7, .receipt = 1, .type = 25,
       .desc = "ABCDEFGHIJKLMNOPQRS", .notes = "a\nb\n\nc"},
  };
}

std::string MakeDatabase(const std::vector<MoneyRecordSpec>& records) {
  // The index is the account number. Entries not set stay empty, which leaves account 2, and
  // likewise type 0 below, without a name.
  std::array<std::string, kCategoryCount> categories;
  categories[0] = "Checking";
  categories[1] = "Savings";
  categories[3] = "Cash ";
  std::array<std::string, kTypeCount> types;
  types[1] = "Food";
  types[2] = "Rent";
  types[3] = " Fuel ";
  return BuildMoneyDatabase(categories, types, records);
}

std::string SampleDatabase() { return MakeDatabase(SampleRecords()); }

// The user Demo with folder DemoUser takes 31 bytes: the count, 16 bytes of filler, a length and 4
// letters, a length and 8 letters. The count and the lengths are single bytes, so none may exceed
// 255.
std::string UsersFile(const std::vector<std::pair<std::string, std::string>>& users) {
  std::string out(1, static_cast<char>(users.size()));
  for (const auto& [name, dir] : users) {
    out.append(16, 'x');
    out += static_cast<char>(name.size());
    out += name;
    out += static_cast<char>(dir.size());
    out += dir;
  }
  return out;
}

Sandbox::Sandbox() {
  if (Dir().empty()) ADD_FAILURE() << "cannot make a temporary folder";
  std::filesystem::create_directories(PilotDir());
  EXPECT_EQ(hive::Open(), Status());
  // The form takes this path in place of its default directory, which keeps its searches inside
  // the temporary folder.
  SetValues(std::string(layout::kCoreKey),
            {{std::string(layout::kPath), RegValue(PilotDir().string())}});
}

void Sandbox::SetValues(const std::string& key,
                        const std::vector<std::pair<std::string, RegValue>>& values) {
  // The qualifier is needed: without it the call would find this method again and recurse.
  TempHive::SetValues(layout::KeyPath(key), values);
}

void Sandbox::SetMoneyEntry(int n, const std::string& directory, const std::string& file) {
  SetValues("Application" + std::to_string(n), {{"Creator", RegValue(std::int32_t{0x436F696E})},
                                                {"Directory", RegValue(directory)},
                                                {"File0", RegValue(file)}});
}

void Sandbox::WriteUsers(const std::vector<std::pair<std::string, std::string>>& users) {
  test_support::WriteBytes(PilotDir() / "users.dat", UsersFile(users));
}

}  // namespace brindle::cashview::testing

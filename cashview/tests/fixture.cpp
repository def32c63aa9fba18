#include "cashview/tests/fixture.h"

#include <gtest/gtest.h>

#include "common/layout.h"
#include "platform/winreg/hive.h"
#include "test_support/file_bytes.h"

namespace brindle::cashview::testing {

std::vector<MoneyRecordSpec> SampleRecords() {
  std::vector<MoneyRecordSpec> r(5);
  r[0].attributes = 0;
  r[0].flags = 1;
  r[0].checkNo = 101;
  r[0].whole = -12;
  r[0].hundredths = -50;
  r[0].balanceWhole = 987;
  r[0].balanceHundredths = 50;
  r[0].hour = 9;
  r[0].minute = 5;
  r[0].day = 5;
  r[0].month = 1;
  r[0].year = 1997;
  r[0].repeat = 3;
  r[0].type = 1;
  r[0].desc = "Groceries";
  r[0].notes = "Weekly\nshopping";

  r[1].attributes = 1;
  r[1].whole = 100;
  r[1].balanceWhole = 1100;
  r[1].day = 25;
  r[1].month = 12;
  r[1].year = 2001;
  r[1].desc = "Interest";

  r[2].attributes = 0x80;
  r[2].desc = "Gone";

  r[3].whole = 100;
  r[3].day = 6;
  r[3].month = 1;
  r[3].desc = "Say \"hi\", Bob";
  r[3].notes = "   ";

  r[4].flags = 0;
  r[4].checkNo = 70000;
  r[4].whole = 1234567;
  r[4].hundredths = 50;
  r[4].balanceWhole = -3;
  r[4].type = 25;
  r[4].repeat = 7;
  r[4].receipt = 1;
  r[4].day = 7;
  r[4].month = 1;
  r[4].desc = "ABCDEFGHIJKLMNOPQRS";
  r[4].notes = "a\nb\n\nc";
  return r;
}

std::string MakeDatabase(const std::vector<MoneyRecordSpec>& records) {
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
  SetValues(std::string(layout::kCoreKey),
            {{std::string(layout::kPath), RegValue(PilotDir().string())}});
}

void Sandbox::SetValues(const std::string& key,
                        const std::vector<std::pair<std::string, RegValue>>& values) {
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

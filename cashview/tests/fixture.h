// Shared set-up of CashView's tests: a temporary folder with its own hive that stands
// for the Pilot Desktop directory, users.dat and conduit entries, and a small money
// database made with the builder.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "cashview/money_builder.h"
#include "common/registry.h"
#include "test_support/temp_hive.h"

namespace brindle::cashview::testing {

// Accounts 0 "Checking", 1 "Savings", 3 "Cash " (a trailing blank); types 1 "Food",
// 2 "Rent", 3 " Fuel ". Records, by index:
//   0  Checking: cleared, check 101, -12.50, balance 987.50, 9:05:00 on 1/5/97, every
//      month, Food, "Groceries", notes "Weekly\nshopping"
//   1  Savings: 100.00, balance 1100, 12/25/2001, "Interest"
//   2  Checking, deleted: "Gone"
//   3  Checking: 100, no check, type 0, 'Say "hi", Bob', notes of blanks only
//   4  Checking: 1234567.50, check 70000, type 25, repeat 7, receipt, a 19-character
//      description, notes "a\nb\n\nc"
std::vector<MoneyRecordSpec> SampleRecords();
std::string SampleDatabase();
std::string MakeDatabase(const std::vector<MoneyRecordSpec>& records);

// users.dat with these (name, directory) pairs.
std::string UsersFile(const std::vector<std::pair<std::string, std::string>>& users);

// A registry of the test's own in a fresh temporary folder (test_support::TempHive),
// opened. The folder "pilot" is the Pilot Desktop directory named by Core\Path.
class Sandbox : public test_support::TempHive {
 public:
  Sandbox();

  std::filesystem::path PilotDir() const { return Dir() / "pilot"; }
  // Stores values in Software\Palm Computing\Pilot Desktop\<key>.
  void SetValues(const std::string& key,
                 const std::vector<std::pair<std::string, RegValue>>& values);
  // The money conduit's entry Application<n> with Creator Coin, Directory and File0.
  void SetMoneyEntry(int n, const std::string& directory = "PCash",
                     const std::string& file = "pcash.pdb");
  void WriteUsers(const std::vector<std::pair<std::string, std::string>>& users);
};

}  // namespace brindle::cashview::testing

// A temporary hive and a Form1 driven through the scripted desktop, for the manager's
// tests. Each test gets a fresh hive file; messages the form shows must be expected.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/registry.h"
#include "forms/testing/scripted.h"
#include "manager/form1.h"
#include "test_support/temp_hive.h"

namespace brindle::manager::testing {

using Values = std::vector<std::pair<std::string, RegValue>>;

// Form1 whose gap check a test can script.
class TestForm1 : public Form1 {
 public:
  using Form1::Form1;
  std::function<std::int16_t()> gapCheck;
  int gapChecks = 0;
  std::int16_t CheckAndScrubApplicationNumbers() override {
    ++gapChecks;
    return gapCheck ? gapCheck() : Form1::CheckAndScrubApplicationNumbers();
  }
};

class ManagerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Registry set-up and inspection, key names relative to the Pilot Desktop root.
  void Put(const std::string& key, const std::string& name, const RegValue& value);
  void PutEntry(const std::string& key, const Values& values);
  void PutRaw(const std::string& key, const std::string& name, std::uint32_t type,
              const std::string& bytes);
  void CreateKey(const std::string& key);
  // Deletes the values names of key, which must exist.
  void Remove(const std::string& key, const std::vector<std::string>& names);
  RegValue Get(const std::string& key, const std::string& name);
  bool HasValue(const std::string& key, const std::string& name);
  bool KeyExists(const std::string& key);

  // A complete Brindle entry in DDE mode.
  void PutBrindle(const std::string& key, const std::string& name);
  // A complete entry of another conduit library (loads without warnings).
  void PutOther(const std::string& key, const std::string& name);

  // Builds the form and runs its load handler.
  TestForm1& Start();
  // Builds the form without loading it, for a test that puts in its own parts first.
  TestForm1& Build();
  // Every value of a key as "Name=text" or "Name=#number", sorted: two entries compare
  // equal when they hold the same values. Empty for a missing key.
  std::vector<std::string> Dump(const std::string& key);
  // A new folder under the test's temporary folder.
  std::string MakeDir(const std::string& name);
  std::vector<std::string> Lines() const;
  // What the editor shows in txtData(index).
  std::string Field(int index) const;

  forms::testing::ScriptedMessages& messages() { return desktop_.messages; }

  std::optional<test_support::TempHive> hive_;  // made in SetUp, removed in TearDown
  std::filesystem::path dir_;                   // the hive's folder
  std::filesystem::path cwd_;                   // restored after the test
  forms::testing::TestDesktop desktop_;
  std::unique_ptr<TestForm1> form_;
};

// The four internal-error messages as the user reads them.
std::string ProgramBugText(int number);

}  // namespace brindle::manager::testing

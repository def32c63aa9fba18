#include "manager/tests/manager_fixture.h"

#include <algorithm>
#include <cstdlib>

#include "brindle_config.h"
#include "forms/testing/list_items.h"
#include "manager/entries.h"
#include "platform/files/files.h"
#include "platform/winreg/hive.h"
#include "platform/winreg/winreg.h"

namespace brindle::manager::testing {
namespace {

HKEY OpenOrCreate(const std::string& key) {
  HKEY h = nullptr;
  DWORD disposition = 0;
  EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, EntryPath(key).c_str(), 0, nullptr,
                            REG_OPTION_NON_VOLATILE, 0x3F, nullptr, &h, &disposition),
            ERROR_SUCCESS);
  return h;
}

}  // namespace

std::string ProgramBugText(int number) {
  return "Program bug " + std::to_string(number) +
         ": the BrindleConduit Manager program has an internal problem. It is not safe to "
         "save the information that you modified. Please contact the author at " BRINDLE_CONTACT;
}

void ManagerTest::SetUp() {
  hive_.emplace();
  dir_ = hive_->Dir();
  cwd_ = std::filesystem::current_path();
  ASSERT_EQ(hive::Open(), Status());
}

void ManagerTest::TearDown() {
  messages().Verify();
  form_.reset();
  std::error_code ignored;
  std::filesystem::current_path(cwd_, ignored);
  hive_.reset();
}

void ManagerTest::Put(const std::string& key, const std::string& name, const RegValue& value) {
  HKEY h = OpenOrCreate(key);
  const std::int32_t type = std::holds_alternative<std::string>(value) ? REG_SZ : REG_DWORD;
  EXPECT_EQ(SetValueEx(h, name, type, value), 0) << key << "\\" << name;
  RegCloseKey(h);
}

void ManagerTest::PutEntry(const std::string& key, const Values& values) {
  CreateKey(key);
  for (const auto& [name, value] : values) Put(key, name, value);
}

void ManagerTest::Remove(const std::string& key, const std::vector<std::string>& names) {
  HKEY h = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, EntryPath(key).c_str(), 0, 0x3F, &h), ERROR_SUCCESS)
      << key;
  for (const std::string& name : names) RegDeleteValueA(h, name.c_str());
  RegCloseKey(h);
}

void ManagerTest::PutRaw(const std::string& key, const std::string& name, std::uint32_t type,
                         const std::string& bytes) {
  HKEY h = OpenOrCreate(key);
  EXPECT_EQ(RegSetValueExA(h, name.c_str(), 0, type,
                           reinterpret_cast<const BYTE*>(bytes.data()),
                           static_cast<DWORD>(bytes.size())),
            ERROR_SUCCESS);
  RegCloseKey(h);
}

void ManagerTest::CreateKey(const std::string& key) { RegCloseKey(OpenOrCreate(key)); }

RegValue ManagerTest::Get(const std::string& key, const std::string& name) {
  return ReadKeyValue(EntryPath(key), name);
}

bool ManagerTest::HasValue(const std::string& key, const std::string& name) {
  return !IsNothing(Get(key, name));
}

bool ManagerTest::KeyExists(const std::string& key) {
  HKEY h = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, EntryPath(key).c_str(), 0, 0x19, &h) != ERROR_SUCCESS) {
    return false;
  }
  RegCloseKey(h);
  return true;
}

void ManagerTest::PutBrindle(const std::string& key, const std::string& name) {
  PutEntry(key, {{"Name", name},
                 {"Conduit", std::string("brndl20.dll")},
                 {"Module", std::string("brndl20.dll")},
                 {"Creator", std::int32_t{0x6C554D4F}},  // lUMO
                 {"Remote0", std::string("lumoDB")},
                 {"Directory", std::string("LumoView")},
                 {"File0", std::string("lumovw.pdb")},
                 {"Backups", std::int32_t{5}},
                 {"SyncDirection", std::int32_t{0}},
                 {"NextSyncDirection", std::int32_t{2}},
                 {"NotifyAppService", std::string("LumoView")},
                 {"NotifyAppTopic", std::string("notify")},
                 {"Disabled", std::int32_t{0}},
                 {"Integrate", std::int32_t{0}}});
}

void ManagerTest::PutOther(const std::string& key, const std::string& name) {
  PutEntry(key, {{"Name", name},
                 {"Conduit", std::string("memo20.dll")},
                 {"Module", std::string("memo20.dll")},
                 {"Creator", std::int32_t{0x6D656D6F}},  // memo
                 {"Remote0", std::string("MemoDB")},
                 {"Directory", std::string("memo")},
                 {"File0", std::string("memo.dat")}});
}

TestForm1& ManagerTest::Start() {
  Build().Load();
  return *form_;
}

TestForm1& ManagerTest::Build() {
  form_ = std::make_unique<TestForm1>(desktop_.services);
  return *form_;
}

std::vector<std::string> ManagerTest::Dump(const std::string& key) {
  std::vector<std::string> out;
  HKEY h = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, EntryPath(key).c_str(), 0, 0x3F, &h) != ERROR_SUCCESS) {
    return out;
  }
  for (DWORD i = 0;; ++i) {
    char name[256];
    DWORD size = sizeof name;
    if (RegEnumValueA(h, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
      break;
    }
    RegValue value;
    QueryValueEx(h, name, value);
    const auto* number = std::get_if<std::int32_t>(&value);
    out.push_back(std::string(name) + "=" +
                  (number ? "#" + std::to_string(*number) : ValueText(value)));
  }
  RegCloseKey(h);
  std::sort(out.begin(), out.end());
  return out;
}

std::string ManagerTest::MakeDir(const std::string& name) {
  const std::filesystem::path path = dir_ / name;
  std::filesystem::create_directories(path);
  return path.string();
}

std::vector<std::string> ManagerTest::Lines() const {
  return forms::testing::ListItems(form_->ListMain);
}

std::string ManagerTest::Field(int index) const { return form_->txtData[index].Text(); }

}  // namespace brindle::manager::testing

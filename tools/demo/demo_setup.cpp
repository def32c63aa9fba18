#include "tools/demo/demo_setup.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

#include "common/layout.h"
#include "common/pdb.h"
#include "common/registry.h"
#include "platform/files/files.h"
#include "platform/winreg/hive.h"
#include "platform/winreg/winreg.h"
#include "tools/demo/demo_money.h"

namespace brindle::demo {
namespace {

using Values = std::vector<std::pair<std::string_view, RegValue>>;

using layout::KeyPath;

// Creates (or opens) one key under the root and stores its values; stops at the first
// failure.
Status WriteKey(std::string_view key, const Values& values) {
  HKEY h = nullptr;
  DWORD disposition = 0;
  const LONG created = RegCreateKeyExA(HKEY_CURRENT_USER, KeyPath(key).c_str(), 0, nullptr,
                                       REG_OPTION_NON_VOLATILE, layout::kKeyAccess, nullptr,
                                       &h, &disposition);
  if (created != ERROR_SUCCESS) {
    return Status::Error("cannot create the key " + KeyPath(key) + " (error " +
                         std::to_string(created) + ")");
  }
  Status stored;
  for (const auto& [name, value] : values) {
    const std::int32_t type = std::holds_alternative<std::string>(value) ? REG_SZ : REG_DWORD;
    if (const std::int32_t status = SetValueEx(h, std::string(name), type, value); status != 0) {
      stored = Status::Error("cannot store " + KeyPath(key) + "\\" + std::string(name) +
                             " (error " + std::to_string(status) + ")");
      break;
    }
  }
  RegCloseKey(h);
  return stored;
}

// A small database of BASIC programs where the LumoView entry puts it, so that the
// editor has something to show. Bodies are Pilot text: LF line ends and a zero byte.
Status WriteDemoPrograms(const std::string& path) {
  static constexpr std::string_view kPrograms[] = {
      "10 REM Hello\n20 PRINT \"Hello from the Pilot\"\n30 END\n",
      "10 REM Count to ten\n20 FOR I = 1 TO 10\n30 PRINT I\n40 NEXT I\n",
      "10 REM Squares\n20 INPUT \"Number\"; N\n30 PRINT N; \" squared is \"; N * N\n",
  };
  PdbDatabase db;
  constexpr std::string_view kName = "LumoPadDB";
  std::copy(kName.begin(), kName.end(), db.header.name.begin());
  db.header.type = 0x44415441;     // DATA
  db.header.creator = 0x6C554D4F;  // lUMO, as the entry's Creator
  db.header.appInfoOffset = 1;     // any non-zero offset: the writer places the block
  db.appInfo = std::string(4, '\0');
  std::uint32_t id = 0x1000;
  for (std::string_view program : kPrograms) {
    db.entries.push_back({0, id++});
    std::string body(program);
    body.push_back('\0');
    db.records.push_back(body);
  }
  return files::ReplaceFile(path, [&](files::Sink& sink) { return WritePdb(db, sink); });
}

RegValue Text(std::string text) { return text; }
RegValue Number(std::int32_t n) { return n; }

// One key of the set-up under the root, its values, and the line that reports it.
struct DemoKey {
  std::string_view name;
  Values values;
  std::string says;
};

// The set-up's registry entries, in the order they are written and reported.
std::vector<DemoKey> DemoKeys(const std::string& pilotDir, const std::string& userDir) {
  return {
      {layout::kCoreKey, {{layout::kPath, Text(pilotDir)}}, "Core\\Path = " + pilotDir},
      {layout::kPreferencesKey,
       {{layout::kLastUserDir, Text(userDir)}},
       "Preferences\\LastUserDir = " + userDir},
      {"Component0", {{layout::kConduit, Text("datebook.dll")}}, "Component0: datebook.dll"},
      {"Component1", {{layout::kConduit, Text("address.dll")}}, "Component1: address.dll"},
      {"Component2", {{layout::kConduit, Text("memopad.dll")}}, "Component2: memopad.dll"},
      {"Application0",
       {{layout::kName, Text("Expense")},
        {layout::kConduit, Text("expense.dll")},
        {layout::kModule, Text("expense.dll")},
        {layout::kCreator, Number(0x65787073)},  // exps
        {layout::kRemote0, Text("ExpenseDB")},
        {layout::kDirectory, Text("expense")},
        {layout::kFile0, Text("expense.dat")},
        {layout::kSyncDirection, Number(0)}},
       "Application0: Expense (conduit expense.dll, with a sync direction)"},
      {"Application1",
       {{layout::kName, Text("LumoView")},
        {layout::kConduit, Text(std::string(layout::kBrindleConduitDll))},
        {layout::kModule, Text(std::string(layout::kBrindleConduitDll))},
        {layout::kCreator, Number(0x6C554D4F)},  // lUMO
        {layout::kRemote0, Text("lumoDB")},
        {layout::kDirectory, Text("LumoView")},
        {layout::kFile0, Text("lumovw.pdb")},
        {layout::kBackups, Number(layout::kDefaultBackups)},
        {layout::kSyncDirection, Number(0)},
        {layout::kNextSyncDirection, Number(2)},
        {layout::kNotifyAppService, Text("LumoView")},
        {layout::kNotifyAppTopic, Text(std::string(layout::kNotifyTopic))},
        {layout::kDisabled, Number(0)},
        {layout::kIntegrate, Number(0)}},
       "Application1: LumoView (Brindle conduit brndl20.dll, notifies LumoView on topic notify)"},
      {kMoneyEntryKey, MoneyEntryValues(), MoneyEntryReport()},
  };
}

// Writes every key in one hive transaction: on failure none of them is stored.
Status StoreKeys(const std::vector<DemoKey>& keys) {
  return hive::InTransaction([&] {
    for (const DemoKey& key : keys) {
      if (Status written = WriteKey(key.name, key.values); !written.ok()) return written;
    }
    return Status();
  });
}

// The BASIC programs (unless the user directory holds some already) and the money
// files. Neither is needed for the set-up to work, so a failure is only reported.
void WriteDemoFiles(const std::string& pilotDir, const std::string& lumoDir,
                    std::vector<std::string>* report) {
  const std::string programs = files::JoinPath(lumoDir, "lumovw.pdb");
  if (!files::FileExists(programs)) {
    if (const Status written = WriteDemoPrograms(programs); written.ok()) {
      report->push_back("BASIC programs for LumoView in " + programs);
    } else {
      report->push_back("no BASIC programs for LumoView: " + written.message());
    }
  }
  WriteDemoMoneyFiles(pilotDir, kUserDirectory, report);
}

}  // namespace

std::string DefaultDirectory() {
  const char* data = std::getenv("XDG_DATA_HOME");
  // Windows' folder for a user's local data; Wine passes HOME on as well.
  const char* local = std::getenv("LOCALAPPDATA");
  std::filesystem::path base;
  if (data && *data) {
    base = data;
  } else if (local && *local) {
    base = local;
  } else {
    const char* home = std::getenv("HOME");
    base = std::filesystem::path(home && *home ? home : ".") / ".local" / "share";
  }
  return (base / "brindle" / "pilot").string();
}

bool SetupExists() {
  HKEY h = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, KeyPath("").c_str(), 0, layout::kKeyExistsAccess, &h) !=
      ERROR_SUCCESS) {
    return false;
  }
  RegCloseKey(h);
  return true;
}

Status CreateDemoSetup(const std::string& pilotDir, std::vector<std::string>* report) {
  if (SetupExists()) {
    return Status::Error("the hive holds a Pilot Desktop set-up already; it is left as it is");
  }
  const std::string userDir = files::JoinPath(pilotDir, kUserDirectory);
  const std::string lumoDir = files::JoinPath(userDir, "LumoView");
  std::error_code ec;
  std::filesystem::create_directories(lumoDir, ec);
  if (ec) return Status::Error("cannot create " + lumoDir + ": " + ec.message());

  const std::vector<DemoKey> keys = DemoKeys(pilotDir, userDir);
  if (Status stored = StoreKeys(keys); !stored.ok()) return stored;
  report->push_back("directory " + pilotDir + " with the user directory " + userDir);
  WriteDemoFiles(pilotDir, lumoDir, report);
  for (const DemoKey& key : keys) report->push_back("registry " + key.says);
  return {};
}

}  // namespace brindle::demo

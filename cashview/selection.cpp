// Finding the Pilot Desktop directory, its users and a user's money database, and
// choosing a database by hand.
#include <exception>
#include <filesystem>
#include <utility>

#include "cashview/form1.h"
#include "cashview/texts.h"
#include "cashview/users.h"
#include "common/layout.h"
#include "platform/codepage/codepage.h"

namespace brindle::cashview {
namespace {

// The text value name of an open key, or nothing when it is missing or not a text.
bool ReadText(HKEY hKey, std::string_view name, std::string* out) {
  RegValue value;
  if (Form1::QueryValueEx(hKey, std::string(name), value) != 0) return false;
  if (!std::holds_alternative<std::string>(value)) return false;
  *out = std::get<std::string>(value);
  return true;
}

HKEY OpenKey(const std::string& subKey) {
  const std::string path = layout::KeyPath(subKey);
  HKEY hKey = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, layout::kKeyAccess, &hKey) !=
      ERROR_SUCCESS) {
    return nullptr;
  }
  return hKey;
}

}  // namespace

void Form1::FillUserSelectionBox() {
  sPilotDir = files::DefaultPilotDirectory();
  if (HKEY hKey = OpenKey(std::string(layout::kCoreKey))) {
    std::string path;
    if (ReadText(hKey, layout::kPath, &path)) sPilotDir = path;
    RegCloseKey(hKey);
  }

  // A missing or damaged user list leaves the selector with the users read whole; the
  // user can still browse for a database.
  const Result<std::string> bytes =
      files::ReadFile(files::ResolvePath(files::JoinPath(sPilotDir, std::string(kUsersFile))));
  if (!bytes.ok()) return;
  const UsersReadResult read = ReadUsers(*bytes);
  asUserDir.clear();
  for (std::size_t i = 0; i < read.users.size(); ++i) {
    ComboUsers.AddItem(codepage::ToUtf8(read.users[i].name));
    ComboUsers.SetItemData(ComboUsers.NewIndex(), static_cast<std::int32_t>(i));
    asUserDir.push_back(codepage::ToUtf8(read.users[i].directory));
  }
}

std::string Form1::FindDatabaseFile(const std::string& userDir) {
  const std::string userPath = files::JoinPath(sPilotDir, userDir);
  for (int n = 0; n <= kLastApplicationSearched; ++n) {
    HKEY hKey = OpenKey(std::string(layout::kApplicationPrefix) + std::to_string(n));
    if (hKey == nullptr) continue;
    RegValue creator;
    std::string directory;
    std::string file;
    // A Creator stored as text never matches; an entry without Directory or File0 is
    // passed over.
    const bool found =
        QueryValueEx(hKey, std::string(layout::kCreator), creator) == 0 &&
        std::holds_alternative<std::int32_t>(creator) &&
        static_cast<std::uint32_t>(std::get<std::int32_t>(creator)) == kMoneyCreator &&
        ReadText(hKey, layout::kDirectory, &directory) && ReadText(hKey, layout::kFile0, &file);
    RegCloseKey(hKey);
    if (found)
      return files::ResolvePath(files::JoinPath(files::JoinPath(userPath, directory), file));
  }
  return files::ResolvePath(files::JoinPath(userPath, std::string(kBackupDatabase)));
}

void Form1::ComboUsers_Click() {
  if (bRestoringUser) return;
  const int chosen = ComboUsers.ListIndex();
  if (chosen < 0) return;
  const auto position = static_cast<std::size_t>(ComboUsers.ItemData(chosen));
  if (position >= asUserDir.size()) return;
  const bool shown = ListMain.Enabled();
  if (OpenDatabase(FindDatabaseFile(asUserDir[position])) || !shown) {
    // With nothing shown before, the chosen user's file is the one a sync reads.
    nShownUser = chosen;
    return;
  }
  // The window keeps what it showed, and the selector names whose it is.
  bRestoringUser = true;
  ComboUsers.SetListIndex(nShownUser);
  bRestoringUser = false;
}

void Form1::btnOpen_Click() {
  CommonDialog1.CancelError = true;
  CommonDialog1.Filter = std::string(kOpenFilter);
  CommonDialog1.FilterIndex = 1;
  CommonDialog1.DialogTitle = std::string(kOpenTitle);
  CommonDialog1.Flags = kOpenFlags;
  try {
    if (!CommonDialog1.ShowOpen(Caption())) return;
  } catch (const std::exception&) {
    return;  // cancelled, or the dialog failed: nothing changes
  }
  if (OpenDatabase(CommonDialog1.FileName)) nShownUser = -1;
}

void Form1::OpenAtLoad(std::string path) {
  if (!path.empty() && !std::filesystem::path(path).is_absolute()) {
    path = files::JoinPath(files::CurrentDirectory(), path);
  }
  sStartFile = std::move(path);
}

bool Form1::OpenDatabase(std::string path) {
  // While a database is shown, a refused one does not become the file that the end of a
  // HotSync reads again.
  const std::string shown = sDbFile;
  sDbFile = std::move(path);
  const bool loaded = LoadDatabase();
  if (!loaded && ListMain.Enabled()) sDbFile = shown;
  return loaded;
}

}  // namespace brindle::cashview

// Which folder holds the user's data: Preferences LastUserDir, or the user named on the
// command line, by name through the Pilot Desktop's users.dat or by folder.
#include <filesystem>
#include <string>
#include <system_error>

#include "common/layout.h"
#include "common/registry.h"
#include "platform/codepage/codepage.h"
#include "platform/files/files.h"
#include "tools/hotsync/hotsync.h"

namespace brindle::hotsync {
namespace {

std::string KeyPath(std::string_view key) {
  return std::string(layout::kRoot) + "\\" + std::string(key);
}

std::string PilotDirectory() {
  const RegValue path = ReadKeyValue(KeyPath(layout::kCoreKey), std::string(layout::kPath));
  if (const auto* text = std::get_if<std::string>(&path); text != nullptr && !text->empty()) {
    return *text;
  }
  return files::DefaultPilotDirectory();
}

// users.dat: a count, then per user 16 bytes, a counted name and a counted folder name
// (code-page texts). The folder of the user whose name matches, without regard to case.
bool FolderOfUser(const std::string& bytes, const std::string& name, std::string* folder) {
  const std::string wanted = codepage::Current().UpperUtf8(codepage::FromUtf8(name));
  std::size_t at = 1;
  const std::size_t users = bytes.empty() ? 0 : static_cast<unsigned char>(bytes[0]);
  for (std::size_t i = 0; i < users; ++i) {
    at += 16;
    if (at >= bytes.size()) return false;
    const std::size_t nameSize = static_cast<unsigned char>(bytes[at++]);
    if (at + nameSize >= bytes.size()) return false;
    const std::string userName = bytes.substr(at, nameSize);
    at += nameSize;
    const std::size_t folderSize = static_cast<unsigned char>(bytes[at++]);
    if (at + folderSize > bytes.size()) return false;
    if (codepage::Current().UpperUtf8(userName) == wanted) {
      *folder = codepage::ToUtf8(bytes.substr(at, folderSize));
      return true;
    }
    at += folderSize;
  }
  return false;
}

bool IsDirectory(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_directory(path, ec);
}

}  // namespace

bool FindUserDirectory(const std::string& user, std::string* dir, std::string* error) {
  if (user.empty()) {
    const RegValue last =
        ReadKeyValue(KeyPath(layout::kPreferencesKey), std::string(layout::kLastUserDir));
    const auto* text = std::get_if<std::string>(&last);
    if (text == nullptr || text->empty()) {
      *error =
          "no user: Preferences\\LastUserDir is not set in the registry; name one with "
          "--user NAME|DIR";
      return false;
    }
    *dir = files::ResolvePath(*text);
    return true;
  }
  if (user.find('/') != std::string::npos || user.find('\\') != std::string::npos) {
    *dir = files::ResolvePath(user);
    return true;
  }
  const std::string pilot = PilotDirectory();
  std::string bytes, folder;
  if (files::ReadFile(files::ResolvePath(files::JoinPath(pilot, "users.dat")), &bytes) &&
      FolderOfUser(bytes, user, &folder)) {
    *dir = files::ResolvePath(files::JoinPath(pilot, folder));
    return true;
  }
  const std::string byFolder = files::ResolvePath(files::JoinPath(pilot, user));
  if (IsDirectory(byFolder)) {
    *dir = byFolder;
    return true;
  }
  if (IsDirectory(user)) {
    *dir = files::ResolvePath(user);
    return true;
  }
  *error = "no user " + user + " in " + files::JoinPath(pilot, "users.dat") +
           " and no such folder there";
  return false;
}

}  // namespace brindle::hotsync

// Which folder holds the user's data: Preferences LastUserDir, or the user named on the
// command line, by name through the Pilot Desktop's users.dat or by folder.
#include <filesystem>
#include <string>
#include <system_error>

#include "cashview/users.h"
#include "common/layout.h"
#include "common/registry.h"
#include "platform/codepage/codepage.h"
#include "platform/files/files.h"
#include "tools/hotsync/hotsync.h"

namespace brindle::hotsync {
namespace {

using layout::KeyPath;

std::string PilotDirectory() {
  const RegValue path = ReadKeyValue(KeyPath(layout::kCoreKey), std::string(layout::kPath));
  if (const auto* text = std::get_if<std::string>(&path); text != nullptr && !text->empty()) {
    return *text;
  }
  return files::DefaultPilotDirectory();
}

// The folder of the first user in users.dat whose name matches, without regard to case;
// an entry cut short ends the search.
bool FolderOfUser(const std::string& bytes, const std::string& name, std::string* folder) {
  const std::string wanted = codepage::Current().UpperUtf8(codepage::FromUtf8(name));
  for (const cashview::PilotUser& user : cashview::ReadUsers(bytes).users) {
    if (codepage::Current().UpperUtf8(user.name) == wanted) {
      *folder = codepage::ToUtf8(user.directory);
      return true;
    }
  }
  return false;
}

bool IsDirectory(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_directory(path, ec);
}

}  // namespace

Result<std::string> FindUserDirectory(const std::string& user) {
  if (user.empty()) {
    const RegValue last =
        ReadKeyValue(KeyPath(layout::kPreferencesKey), std::string(layout::kLastUserDir));
    const auto* text = std::get_if<std::string>(&last);
    if (text == nullptr || text->empty()) {
      return Status::Error(
          "no user: Preferences\\LastUserDir is not set in the registry; name one with "
          "--user NAME|DIR");
    }
    return files::ResolvePath(*text);
  }
  if (user.find('/') != std::string::npos || user.find('\\') != std::string::npos) {
    return files::ResolvePath(user);
  }
  const std::string pilot = PilotDirectory();
  const Result<std::string> bytes =
      files::ReadFile(files::ResolvePath(files::JoinPath(pilot, "users.dat")));
  std::string folder;
  if (bytes.ok() && FolderOfUser(*bytes, user, &folder)) {
    return files::ResolvePath(files::JoinPath(pilot, folder));
  }
  std::string byFolder = files::ResolvePath(files::JoinPath(pilot, user));
  if (IsDirectory(byFolder)) return byFolder;
  if (IsDirectory(user)) return files::ResolvePath(user);
  return Status::Error("no user " + user + " in " + files::JoinPath(pilot, "users.dat") +
                       " and no such folder there");
}

}  // namespace brindle::hotsync

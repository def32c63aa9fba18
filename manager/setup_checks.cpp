// The checks before an install: a HotSync 1.0 set-up is refused, the version-1 system is
// removed on request, and before the first Brindle entry brndl20.dll is copied into the
// Pilot Desktop directory and test-loaded there.
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "common/layout.h"
#include "common/registry.h"
#include "manager/entries.h"
#include "manager/form1.h"
#include "manager/texts.h"
#include "platform/codepage/codepage.h"
#include "platform/codepage/utf8.h"
#include "platform/dynlib/dynlib.h"
#include "platform/files/files.h"
#include "platform/winreg/winreg.h"

namespace brindle::manager {
namespace {

// Whole texts compared letter by letter through their capitals; a separator at the end
// of one of them makes them differ.
bool SameTextNoCase(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    const std::size_t startA = i;
    const std::size_t startB = j;
    const char32_t ca = codepage::utf8::Next(a, &i);
    const char32_t cb = codepage::utf8::Next(b, &j);
    if (ca == codepage::utf8::kMalformed || cb == codepage::utf8::kMalformed) {
      if (a.substr(startA, i - startA) != b.substr(startB, j - startB)) return false;
    } else if (codepage::ToUpper(ca) != codepage::ToUpper(cb)) {
      return false;
    }
  }
  return i == a.size() && j == b.size();
}

// True when both paths name one existing file, however they are spelt.
bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  return std::filesystem::equivalent(files::ResolvePath(a), files::ResolvePath(b), ec) && !ec;
}

bool HasText(const RegValue& value, std::string_view text) {
  const auto* stored = std::get_if<std::string>(&value);
  return stored != nullptr && *stored == text;
}

}  // namespace

bool Form1::CheckCanInstall() {
  if (bHotSyncV1) {
    MsgBox(std::string(texts::kHotSyncV1));
    return false;
  }
  bool result = true;
  // Declining keeps the install from going on, but the file steps below still run.
  if (bOldManagerFound) {
    // Yes deletes entries: Enter must not give that answer.
    if (AskYesNo(std::string(texts::kOldManagerFound), forms::Answer::kNo)) {
      UninstallCM1();
    } else {
      result = false;
    }
  }
  if (bBrindleInUse) return result;  // the library is taken to be in place
  if (!AskYesNo(std::string(texts::kFilesNeeded))) return false;

  const RegValue path = ReadKeyValue(EntryPath(layout::kCoreKey), std::string(layout::kPath));
  const auto* pilotDir = std::get_if<std::string>(&path);
  // Without a Pilot Desktop directory there is nowhere the library may go.
  if (pilotDir == nullptr || pilotDir->empty()) {
    MsgBox(std::string(texts::kNoPilotDirectory));
    return false;
  }
  // Started from the Pilot Desktop directory: the library is there already.
  if (SameTextNoCase(*pilotDir, files::CurrentDirectory())) return result;
  return PlaceConduitLibrary(*pilotDir) && result;
}

bool Form1::PlaceConduitLibrary(const std::string& pilotDir) {
  const std::string library(layout::kBrindleConduitDll);
  const std::string here = files::CurrentDirectory();
  const std::string source = files::JoinPath(here, library);
  const std::string target = files::JoinPath(pilotDir, library);
  // The copy goes to a temporary file beside the target that replaces it only when
  // complete. The same file under another spelling (a link, other letter case) stays.
  if (!SameFile(source, target) && !files::CopyFile(source, target).ok()) {
    MsgBox(std::string(texts::kLibraryNotCopied));
    return false;
  }

  // The copy itself is loaded, by its path: the loader would find a bare name beside
  // the program first. With the Pilot Desktop directory current, what the library needs
  // is looked for from there.
  const Status changed = files::SetCurrentDirectory(files::JoinPath(pilotDir, ""));
  Result<dynlib::Handle> handle =
      changed.ok() ? dynlib::Load(files::JoinPath(".", library)) : Result<dynlib::Handle>(changed);
  (void)files::SetCurrentDirectory(here);
  if (!handle.ok()) {
    MsgBox(std::string(texts::kLibraryNotLoaded) + "\n\n" + handle.message());
    return false;
  }
  dynlib::Unload(*handle);
  return true;
}

void Form1::UninstallCM1() {
  for (int n = 0; n <= layout::kLastListedApplication; ++n) {
    const std::string path = EntryPath(NumberedKey(layout::kApplicationPrefix, n));
    if (HasText(ReadKeyValue(path, std::string(layout::kConduit)), layout::kOldConduitDll)) {
      RegDeleteKeyA(HKEY_CURRENT_USER, path.c_str());
      break;
    }
  }
  // ApplicationBC itself holds the global backup settings and stays.
  for (int n = 0; n <= layout::kLastOldBackupKey; ++n) {
    RegDeleteKeyA(HKEY_CURRENT_USER,
                  EntryPath(NumberedKey(layout::kGlobalBackupKey, n)).c_str());
  }
}

}  // namespace brindle::manager

// The desktop services through the system: MessageBoxA, the common file dialog
// (GetOpenFileNameA, GetSaveFileNameA) and ShellExecuteA. The owner of each is the
// thread's active window, the form's.
#include "forms/win32/desktop.h"

#include <windows.h>

#include <commdlg.h>
#include <shellapi.h>

#include <algorithm>
#include <string>
#include <vector>

#include "forms/win32/bindings.h"

namespace brindle::forms::win32 {

namespace {

// The file dialog's buffer for the chosen path.
constexpr std::size_t kPathBuffer = 32768;

UINT MessageBoxStyle(Buttons buttons) {
  switch (buttons) {
    case Buttons::kYesNo: return MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON1;
    case Buttons::kYesNoDefaultNo: return MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2;
    case Buttons::kOk: break;
  }
  return MB_OK | MB_ICONINFORMATION;
}

// "Text files|*.txt|All files|*.*" as the dialog takes it: pairs ended by a zero byte
// each, and the whole by one more.
std::string DialogFilter(const std::string& filter) {
  if (filter.empty()) return {};
  std::string out = ToAnsi(filter);
  std::replace(out.begin(), out.end(), '|', '\0');
  out.push_back('\0');
  out.push_back('\0');
  return out;
}

bool IsFolder(const std::string& ansiPath) {
  const DWORD attributes = GetFileAttributesA(ansiPath.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

Answer SystemMessages::Show(const std::string& text, const std::string& title, Buttons buttons) {
  const int pressed = MessageBoxA(GetActiveWindow(), ToAnsi(text).c_str(), ToAnsi(title).c_str(),
                                  MessageBoxStyle(buttons));
  if (!IsQuestion(buttons)) return Answer::kOk;
  // A question has two answers only: the box offers no close box and no Escape.
  return pressed == IDYES ? Answer::kYes : Answer::kNo;
}

FileDialogResult SystemFileDialog::Run(const FileDialogRequest& request) {
  const std::string filter = DialogFilter(request.filter);
  const std::string title = ToAnsi(request.title);
  std::string initial = ToAnsi(request.fileName);
  std::string folder;
  if (!initial.empty() && IsFolder(initial)) {
    folder = initial;
    initial.clear();
  }
  std::vector<char> path(kPathBuffer, '\0');
  std::copy_n(initial.begin(), std::min(initial.size(), path.size() - 1), path.begin());

  OPENFILENAMEA dialog = {};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = GetActiveWindow();
  dialog.lpstrFilter = filter.empty() ? nullptr : filter.c_str();
  dialog.nFilterIndex = static_cast<DWORD>(std::max(1, request.filterIndex));
  dialog.lpstrFile = path.data();
  dialog.nMaxFile = static_cast<DWORD>(path.size());
  dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  dialog.lpstrTitle = title.empty() ? nullptr : title.c_str();
  // The model's flags are the dialog's own; the explorer look goes with them.
  dialog.Flags = static_cast<DWORD>(request.flags) | OFN_EXPLORER;

  FileDialogResult result;
  const BOOL chosen = request.save ? GetSaveFileNameA(&dialog) : GetOpenFileNameA(&dialog);
  if (!chosen) return result;
  result.accepted = true;
  result.fileName = FromAnsi(path.data());
  result.filterIndex = static_cast<int>(dialog.nFilterIndex);
  result.readOnly = (dialog.Flags & OFN_READONLY) != 0;
  return result;
}

Status SystemOpener::Open(const std::string& path) {
  const std::string file = ToAnsi(path);
  const auto started = reinterpret_cast<INT_PTR>(
      ShellExecuteA(GetActiveWindow(), "open", file.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (started > 32) return Status();
  return Status::Error(started == SE_ERR_FNF || started == SE_ERR_PNF
                           ? "File not found: " + path
                           : "No program could be started to open " + path);
}

}  // namespace brindle::forms::win32

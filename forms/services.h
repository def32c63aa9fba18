// The services a form uses that belong to the desktop: message boxes, the common file
// dialog and opening a document. forms/qt implements them with Qt; forms/testing has
// scripted doubles.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "common/status.h"

namespace brindle::forms {

// kYesNo has Yes as the default button (the one Enter presses); kYesNoDefaultNo has No,
// for a question whose Yes throws data away or deletes something.
enum class Buttons { kOk, kYesNo, kYesNoDefaultNo };
enum class Answer { kOk, kYes, kNo };

inline constexpr bool IsQuestion(Buttons buttons) { return buttons != Buttons::kOk; }

class MessageBoxService {
 public:
  virtual ~MessageBoxService() = default;
  // Shows text with title and waits for the user.
  virtual Answer Show(const std::string& text, const std::string& title, Buttons buttons) = 0;
};

// Flags of the file dialog that the programs use.
inline constexpr std::int32_t kOfnReadOnly = 0x1;         // the read-only box starts ticked
inline constexpr std::int32_t kOfnOverwritePrompt = 0x2;  // ask before replacing a file
inline constexpr std::int32_t kOfnHideReadOnly = 0x4;     // no read-only box
inline constexpr std::int32_t kOfnPathMustExist = 0x800;
inline constexpr std::int32_t kOfnFileMustExist = 0x1000;
inline constexpr std::int32_t kOfnCreatePrompt = 0x2000;  // ask before creating a file

struct FileDialogRequest {
  bool save = false;
  std::string title;        // DialogTitle; empty: the dialog's own ("Open", "Save As")
  std::string filter;       // "description|pattern|description|pattern", patterns split by ';'
  int filterIndex = 1;      // 1-based
  std::int32_t flags = 0;
  std::string fileName;     // initial name or path
  std::string ownerCaption; // caption of the form that shows the dialog
};

struct FileDialogResult {
  bool accepted = false;  // false: the user cancelled
  std::string fileName;   // the chosen path
  int filterIndex = 1;
  bool readOnly = false;  // state of the read-only box
};

class FileDialogService {
 public:
  virtual ~FileDialogService() = default;
  virtual FileDialogResult Run(const FileDialogRequest& request) = 0;
};

class DocumentOpener {
 public:
  virtual ~DocumentOpener() = default;
  // Opens a document with the desktop's associated program, without waiting. Fails
  // (one line) when it cannot be started.
  virtual Status Open(const std::string& path) = 0;
};

// What a form gets from the desktop. The services outlive the form.
struct Services {
  MessageBoxService& messages;
  FileDialogService& fileDialog;
  DocumentOpener& opener;
};

// Thrown by CommonDialog::ShowOpen/ShowSave when the user cancels and CancelError is
// set; the handler catches it, as it would catch the cancel error.
class DialogCancelled : public std::runtime_error {
 public:
  DialogCancelled() : std::runtime_error("Cancel was selected.") {}
};

// The common dialog control of a form: properties, then ShowOpen or ShowSave.
class CommonDialog {
 public:
  explicit CommonDialog(FileDialogService& service) : service_(service) {}

  bool CancelError = false;
  std::string Filter;
  int FilterIndex = 1;
  std::string DialogTitle;
  std::int32_t Flags = 0;
  std::string FileName;

  // Show the dialog. On OK, FileName (and FilterIndex, and the read-only bit of Flags)
  // hold the user's answer and the result is true. On cancel: DialogCancelled when
  // CancelError is set, otherwise false with FileName unchanged.
  bool ShowOpen(const std::string& ownerCaption = {});
  bool ShowSave(const std::string& ownerCaption = {});

 private:
  bool Show(bool save, const std::string& ownerCaption);
  FileDialogService& service_;
};

}  // namespace brindle::forms

// The desktop services through Qt: message boxes, the file dialog, opening documents.
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QUrl>

#include "forms/qt/bindings.h"
#include "forms/qt/file_filter.h"
#include "forms/qt/view.h"

namespace brindle::forms::qt {

namespace {

// A question has two answers only. Qt takes Escape and the close box as No, which
// would let a key pressed in passing drop the user's edits; here they do nothing and
// the box stays until Yes or No is chosen.
class QuestionBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->matches(QKeySequence::Cancel)) {
      event->accept();
      return;
    }
    QMessageBox::keyPressEvent(event);
  }
  void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

// A screen reader announces a box by its title (the program's caption); the text goes
// with it as the box's description. Qt presents message boxes in the alert role.
void Announce(QMessageBox& box, const QString& text) { box.setAccessibleDescription(text); }

// Asks until Yes or No is chosen: should the box's loop end some other way, it asks
// again; only when the application is shutting down and every loop ends at once does
// that come to No. Enter presses the default button, which also has the focus.
bool AskYes(QWidget* parent, const QString& title, const QString& text, bool defaultYes = true) {
  constexpr int kMaxAsks = 100;
  QuestionBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
  box.setTextFormat(Qt::PlainText);
  Announce(box, text);
  box.setDefaultButton(defaultYes ? QMessageBox::Yes : QMessageBox::No);
  for (int tries = 0; tries < kMaxAsks; ++tries) {
    box.exec();
    if (box.clickedButton() == box.button(QMessageBox::Yes)) return true;
    if (box.clickedButton() == box.button(QMessageBox::No)) return false;
  }
  return false;
}

class QtMessages : public MessageBoxService {
 public:
  Answer Show(const std::string& text, const std::string& title, Buttons buttons) override {
    if (IsQuestion(buttons)) {
      return AskYes(QApplication::activeWindow(), ToQt(title), ToQt(text),
                    buttons == Buttons::kYesNo)
                 ? Answer::kYes
                 : Answer::kNo;
    }
    QMessageBox box(QMessageBox::Information, ToQt(title), ToQt(text), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    Announce(box, ToQt(text));
    box.exec();
    return Answer::kOk;
  }
};

// What Qt's dialog cannot do: it has no read-only box (kOfnReadOnly comes back as it
// went in, kOfnHideReadOnly has nothing to hide), and it always checks that the folder
// exists (kOfnPathMustExist holds whether set or not).
class QtFileDialog : public FileDialogService {
 public:
  FileDialogResult Run(const FileDialogRequest& request) override {
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(!request.title.empty() ? ToQt(request.title)
                          : request.save         ? QStringLiteral("Save As")
                                                 : QStringLiteral("Open"));
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(!request.save && (request.flags & kOfnFileMustExist) != 0
                           ? QFileDialog::ExistingFile
                           : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite,
                     (request.flags & kOfnOverwritePrompt) == 0);
    QStringList filters;
    for (const std::string& filter : QtNameFilters(request.filter)) filters << ToQt(filter);
    if (!filters.isEmpty()) {
      dialog.setNameFilters(filters);
      const int index = request.filterIndex >= 1 && request.filterIndex <= filters.size()
                            ? request.filterIndex - 1
                            : 0;
      dialog.selectNameFilter(filters[index]);
    }
    if (!request.fileName.empty()) {
      const QFileInfo initial(ToQt(request.fileName));
      if (initial.isDir()) {
        dialog.setDirectory(initial.absoluteFilePath());
      } else {
        if (!initial.path().isEmpty() && initial.dir().exists()) dialog.setDirectory(initial.dir());
        dialog.selectFile(initial.fileName());
      }
    }
    FileDialogResult result;
    while (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
      const QString chosen = dialog.selectedFiles().first();
      if ((request.flags & kOfnCreatePrompt) != 0 && !QFileInfo::exists(chosen)) {
        if (!AskYes(&dialog, dialog.windowTitle(),
                    QStringLiteral("%1 does not exist.\nDo you want to create it?")
                        .arg(QFileInfo(chosen).fileName()))) {
          continue;
        }
      }
      result.accepted = true;
      result.fileName = FromQt(QDir::toNativeSeparators(chosen));
      result.filterIndex = std::max(1, static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1);
      result.readOnly = (request.flags & kOfnReadOnly) != 0;
      break;
    }
    return result;
  }
};

class QtOpener : public DocumentOpener {
 public:
  Status Open(const std::string& path) override {
    const QFileInfo file(ToQt(path));
    if (!file.exists()) return Status::Error("File not found: " + path);
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath()))) {
      return Status::Error("No program could be started to open " + path);
    }
    return {};
  }
};

}  // namespace

struct QtDesktop::Impl {
  QtMessages messages;
  QtFileDialog files;
  QtOpener opener;
  Services services{messages, files, opener};
};

QtDesktop::QtDesktop() : impl_(std::make_unique<Impl>()) {}
QtDesktop::~QtDesktop() = default;
Services& QtDesktop::services() { return impl_->services; }

}  // namespace brindle::forms::qt

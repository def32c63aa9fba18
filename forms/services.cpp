#include "forms/services.h"

namespace brindle::forms {

bool CommonDialog::ShowOpen(const std::string& ownerCaption) { return Show(false, ownerCaption); }

bool CommonDialog::ShowSave(const std::string& ownerCaption) { return Show(true, ownerCaption); }

bool CommonDialog::Show(bool save, const std::string& ownerCaption) {
  FileDialogRequest request;
  request.save = save;
  request.title = DialogTitle;
  request.filter = Filter;
  request.filterIndex = FilterIndex;
  request.flags = Flags;
  request.fileName = FileName;
  request.ownerCaption = ownerCaption;
  const FileDialogResult result = service_.Run(request);
  if (!result.accepted) {
    if (CancelError) throw DialogCancelled();
    return false;
  }
  FileName = result.fileName;
  FilterIndex = result.filterIndex;
  Flags = result.readOnly ? (Flags | kOfnReadOnly) : (Flags & ~kOfnReadOnly);
  return true;
}

}  // namespace brindle::forms

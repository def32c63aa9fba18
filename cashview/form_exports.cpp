// The two export buttons: the selected lines of the list, in list order, as a QIF or a
// CSV file.
#include <exception>

#include "cashview/form1.h"
#include "cashview/qif_csv.h"
#include "cashview/texts.h"

namespace brindle::cashview {

std::vector<int> Form1::SelectedTransactions() const {
  std::vector<int> indices;
  for (int i = 0; i < ListMain.ListCount(); ++i) {
    if (ListMain.Selected(i)) indices.push_back(ListMain.ItemData(i));
  }
  return indices;
}

void Form1::Export(bool qif) {
  CommonDialog1.CancelError = true;
  CommonDialog1.Filter = std::string(qif ? kQifFilter : kCsvFilter);
  CommonDialog1.FilterIndex = 1;
  CommonDialog1.DialogTitle = std::string(kSaveTitle);
  CommonDialog1.Flags = kSaveFlags;
  try {
    if (!CommonDialog1.ShowSave(Caption())) return;
  } catch (const std::exception&) {
    return;  // cancelled, or the dialog failed: no file is touched
  }
  const std::string target = CommonDialog1.FileName;
  const std::vector<int> indices = SelectedTransactions();
  const std::string bytes =
      qif ? QifBytes(tDb, indices, sDecimal) : CsvBytes(tDb, nCurCat, indices, sDecimal);
  if (const Status written =
          replaceFile(target, [&bytes](files::Sink& sink) { return sink.Write(bytes); });
      !written.ok()) {
    MsgBox(ExportFailed(target, written.message()));
  }
}

void Form1::btnQIF_Click() { Export(true); }
void Form1::btnCsv_Click() { Export(false); }

}  // namespace brindle::cashview

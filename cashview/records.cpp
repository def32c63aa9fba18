// Loading the chosen database and showing it: the account selector, the transaction
// list of the current account and the detail of one transaction.
#include <memory>
#include <string>
#include <utility>

#include "cashview/form1.h"
#include "cashview/numbers.h"
#include "cashview/texts.h"
#include "cashview/transaction_lines.h"
#include "platform/codepage/codepage.h"

namespace brindle::cashview {

bool Form1::LoadDatabase() {
  // Everything is read and decoded before the window changes.
  Result<std::string> bytes = files::ReadFile(sDbFile);
  if (!bytes.ok()) {
    MsgBox(LoadFailed(sDbFile, bytes.message()));
    return false;
  }
  Result<MoneyDatabase> read = ReadMoneyDatabase(std::move(*bytes), sDecimal);
  if (!read.ok()) {
    MsgBox(LoadFailed(sDbFile, read.message()));
    return false;
  }
  ShowDatabase(std::move(*read));
  return true;
}

void Form1::ShowDatabase(MoneyDatabase db) {
  TextDesc.SetText({});
  Text2.SetText({});
  Text3.SetText({});
  Text4.SetText({});
  TextDate.SetText({});
  TextTime.SetText({});
  ListMain.Clear();
  ComboCat.Clear();
  Combo3.Clear();

  tLines.reset();
  tDb = std::move(db);
  tLines = std::make_shared<TransactionLines>(tDb);
  for (int i = 0; i < kCategoryCount; ++i) {
    if (tDb.asCatName[i].empty()) continue;
    ComboCat.AddItem(codepage::ToUtf8(tDb.asCatName[i]));
    ComboCat.SetItemData(ComboCat.NewIndex(), i);
  }
  for (int i = 0; i < kTypeCount; ++i) {
    Combo3.AddItem(codepage::ToUtf8(tDb.asTypeName[i]));
    Combo3.SetItemData(Combo3.NewIndex(), i);
  }

  // The current account is kept across loads while the database names it.
  nCurCat = static_cast<std::int16_t>(tDb.ShownAccount(nCurCat));
  int item = -1;
  for (int i = 0; i < ComboCat.ListCount(); ++i) {
    if (ComboCat.ItemData(i) == nCurCat) item = i;
  }
  if (item >= 0) {
    ComboCat.SetListIndex(item);  // lists the account, as a click does
  } else {
    ShowRecords();
  }

  nCurRec = 0;
  if (ListMain.ListCount() > 0) ListMain.SetListIndex(0);
  ListMain.SetEnabled(true);
  Frame1.SetEnabled(true);
  ComboCat.SetEnabled(true);
  Frame1.SetVisible(true);
  // The detail frame takes the idle panel's place; a frame of the view is not opaque.
  Frame3.SetVisible(false);
  ComboCat.SetVisible(true);
  btnQIF.SetVisible(true);
  btnCsv.SetVisible(true);
}

void Form1::ShowRecords() {
  ListMain.Clear();
  // The list holds the record positions of the account; each line is made when it is
  // first read (a window shows a few dozen) and kept for the load, so listing an account
  // again makes none of its lines twice.
  if (tLines) ListMain.AddItems(tLines, tDb.Listed(nCurCat));
}

void Form1::ComboCat_Click() {
  const int chosen = ComboCat.ListIndex();
  if (chosen < 0) return;
  nCurCat = static_cast<std::int16_t>(ComboCat.ItemData(chosen));
  ShowRecords();
}

void Form1::ListMain_Click() {
  const int line = ListMain.ListIndex();
  if (line < 0) return;
  const auto record = static_cast<std::size_t>(ListMain.ItemData(line));
  if (record >= tDb.Count()) return;
  nCurRec = static_cast<std::int32_t>(record);
  const Transaction t = tDb.Trans(record);
  TextDesc.SetText(Shown(t.Desc()));
  Text2.SetText(std::to_string(t.nCheckNo));
  Text3.SetText(codepage::ToUtf8(GeneralNumber(t.fAmount, sDecimal)));
  Text4.SetText(Shown(t.Notes()));
  TextDate.SetText(t.Date());
  TextTime.SetText(t.Time());
  Check1.SetValue(t.bFlags & 1);
  Check4.SetValue(t.bReceipt & 1);
  Combo3.SetText(codepage::ToUtf8(tDb.TypeName(t.bType)));
  TextRepeat.SetText(t.bRepeat < kRepeatDetail.size() ? std::string(kRepeatDetail[t.bRepeat])
                                                      : std::string());
  Frame1.SetVisible(true);
}

}  // namespace brindle::cashview

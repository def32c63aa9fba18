// Loading the chosen database and showing it: the account selector, the transaction
// list of the current account and the detail of one transaction.
#include <cstring>

#include "cashview/form1.h"
#include "cashview/numbers.h"
#include "cashview/texts.h"
#include "platform/codepage/codepage.h"

namespace brindle::cashview {
namespace {

bool IsAscii(std::string_view text) {
  // Eight bytes at a time: a list line takes a few steps.
  std::uint64_t high = 0;
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, sizeof word);
    high |= word;
  }
  for (; i < text.size(); ++i) high |= static_cast<unsigned char>(text[i]);
  return (high & 0x8080808080808080u) == 0;
}

// Code-page text in UTF-8, as the window shows it. Where the code page keeps ASCII as it
// is, a text of ASCII bytes needs no conversion.
std::string Shown(std::string_view text) {
  static const bool asciiKept = [] {
    const codepage::CodePage& page = codepage::Current();
    for (unsigned char b = 0; b < 0x80; ++b) {
      if (page.Decode(b) != b) return false;
    }
    return true;
  }();
  return asciiKept && IsAscii(text) ? std::string(text) : codepage::ToUtf8(text);
}

}  // namespace

bool Form1::LoadDatabase() {
  // Everything is read and decoded before the window changes.
  std::string bytes;
  std::string error;
  if (!files::ReadFile(sDbFile, &bytes, &error)) {
    MsgBox(LoadFailed(sDbFile, error));
    return false;
  }
  MoneyReadResult read = ReadMoneyDatabase(std::move(bytes), sDecimal);
  if (!read.Complete()) {
    MsgBox(LoadFailed(sDbFile, read.Describe()));
    return false;
  }
  ShowDatabase(std::move(read.database));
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

  tDb = std::move(db);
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
  // A record is decoded and its line made when its account is listed: a load waits for
  // no other account's lines.
  std::string line(Transaction::LineCapacity(tDb.sDecimal), '\0');
  for (const int i : tDb.Listed(nCurCat)) {
    const char* end = tDb.Trans(static_cast<std::size_t>(i)).WriteLine(line.data(), tDb.sDecimal);
    const auto size = static_cast<std::size_t>(end - line.data());
    ListMain.AddItem(Shown(std::string_view(line.data(), size)));
    ListMain.SetItemData(ListMain.NewIndex(), i);
  }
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

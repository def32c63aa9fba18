// Loading the chosen database and showing it: the account selector, the transaction
// list of the current account and the detail of one transaction.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cashview/form1.h"
#include "cashview/numbers.h"
#include "cashview/texts.h"
#include "platform/codepage/codepage.h"

namespace brindle::cashview {
namespace {

// Whether the code page keeps ASCII as it is: a text of ASCII bytes then needs no
// conversion to be shown in UTF-8.
bool AsciiKept() {
  static const bool kept = [] {
    const codepage::CodePage& page = codepage::Current();
    for (unsigned char b = 0; b < 0x80; ++b) {
      if (page.Decode(b) != b) return false;
    }
    return true;
  }();
  return kept;
}

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Whether a code-page text must be converted to be shown in UTF-8.
bool NeedsConversion(std::string_view text) { return !AsciiKept() || !IsAscii(text); }

// Code-page text in UTF-8, as the window shows it.
std::string Shown(std::string_view text) {
  return NeedsConversion(text) ? codepage::ToUtf8(text) : std::string(text);
}

// The room first set aside for a list line: a plain date, description and amounts take
// 48 bytes; wider lines make the buffer grow.
constexpr std::size_t kUsualLineSize = 56;

// The text of many list lines, written one behind the other. Its bytes are not cleared
// first (every byte a line covers is written), and it moves to a larger block when a
// line does not fit, so the lines are told by their ends until it is done.
class LineBuffer {
 public:
  explicit LineBuffer(std::size_t size) : text_(std::make_shared<Text>(size)) {}

  // Room for size more bytes behind End().
  void Reserve(std::size_t size) {
    if (used_ + size <= text_->size) return;
    auto larger = std::make_shared<Text>(2 * (used_ + size));
    std::memcpy(larger->bytes.get(), text_->bytes.get(), used_);
    text_ = std::move(larger);
  }
  char* End() { return text_->bytes.get() + used_; }
  void Advance(std::size_t size) { used_ += size; }
  std::size_t Size() const { return used_; }
  std::string_view View(std::size_t begin, std::size_t size) const {
    return {text_->bytes.get() + begin, size};
  }
  // The owner for the list; the buffer is not used after it.
  std::shared_ptr<const void> Release() { return std::move(text_); }

 private:
  struct Text {
    explicit Text(std::size_t n) : bytes(std::make_unique_for_overwrite<char[]>(n)), size(n) {}
    std::unique_ptr<char[]> bytes;
    std::size_t size;
  };
  std::shared_ptr<Text> text_;
  std::size_t used_ = 0;
};

}  // namespace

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
  // no other account's lines. The lines are written one behind the other into one buffer
  // that the list keeps, rather than a string of their own each.
  const std::vector<int> listed = tDb.Listed(nCurCat);
  if (listed.empty()) return;
  const std::size_t capacity = Transaction::LineCapacity(tDb.sDecimal);
  LineBuffer buffer(listed.size() * kUsualLineSize + capacity);
  std::vector<std::size_t> ends;
  ends.reserve(listed.size());
  for (const int i : listed) {
    buffer.Reserve(capacity);
    char* const start = buffer.End();
    bool ascii = false;
    const char* end = tDb.WriteLine(static_cast<std::size_t>(i), start, &ascii);
    const std::string_view line(start, static_cast<std::size_t>(end - start));
    if (!(ascii && AsciiKept()) && NeedsConversion(line)) {
      const std::string utf8 = codepage::ToUtf8(line);
      buffer.Reserve(utf8.size());
      std::memcpy(buffer.End(), utf8.data(), utf8.size());
      buffer.Advance(utf8.size());
    } else {
      buffer.Advance(line.size());
    }
    ends.push_back(buffer.Size());
  }
  std::vector<forms::ListBox::SharedLine> lines;
  lines.reserve(listed.size());
  std::size_t begin = 0;
  for (std::size_t k = 0; k < listed.size(); ++k) {
    lines.push_back({buffer.View(begin, ends[k] - begin), listed[k]});
    begin = ends[k];
  }
  ListMain.AddItems(buffer.Release(), lines);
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

// The Move buttons and the repair of gaps in the numbering of the entries. Keys change
// their number only through RegRenameKey of the support library, and every rename's
// result is looked at: a move or a repair never leaves two entries merged in one key.
#include <string>

#include "common/layout.h"
#include "manager/constants.h"
#include "manager/entries.h"
#include "manager/form1.h"
#include "manager/texts.h"
#include "platform/winreg/winreg.h"

namespace brindle::manager {
namespace {

std::string AppKey(int number) { return NumberedKey(layout::kApplicationPrefix, number); }

bool OpenRoot(HKEY* root) {
  return RegOpenKeyExA(HKEY_CURRENT_USER, std::string(layout::kRoot).c_str(), 0,
                       layout::kKeyAccess, root) == ERROR_SUCCESS;
}

// An entry exists when its key opens, whether or not it has a Name.
bool Exists(HKEY root, const std::string& keyName) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, keyName.c_str(), 0, layout::kKeyExistsAccess, &key) != ERROR_SUCCESS) {
    return false;
  }
  RegCloseKey(key);
  return true;
}

// After a rename from -> to was cut short, `to` holds part of `from`'s values and `from`
// the rest: moving `to` back makes the entry whole again. True when nothing is left over.
bool PutBack(KeyRenamer& renamer, HKEY root, const std::string& to, const std::string& from) {
  return !Exists(root, to) || renamer.Rename(root, to, from) == ERROR_SUCCESS;
}

}  // namespace

void Form1::btnMove_Click(int index) {
  const std::string line = ListMain.List(ListMain.ListIndex());  // "" with no selection
  if (StartsWith(line, layout::kComponentPrefix)) {
    MsgBox(std::string(texts::kCannotChangeComponent));
    return;
  }
  const int n = ApplicationNumber(line);
  if (n < 0) {
    ProgramBug(30);
    return;
  }
  int k = 0;
  if (index == kMoveDown) {
    if (nNextAppNumber == n + 1) return;  // the highest-numbered entry
    k = n + 1;
  } else {
    if (n == 0) return;  // Application0 is always the first line
    k = n - 1;
  }

  HKEY root = nullptr;
  if (!OpenRoot(&root)) {
    ProgramBug(31);
    return;
  }
  const bool bound = BindKeyRenamer();
  const bool moved = bound && SwapEntries(root, n, k);
  RegCloseKey(root);
  if (!bound) return;

  CheckAndScrubApplicationNumbers();
  FillConduitList();
  // A move that was refused or put back leaves the entry where it was, and selected.
  if (moved && k < ListMain.ListCount()) ListMain.SetListIndex(k);
}

bool Form1::SwapEntries(HKEY root, int n, int k) {
  const std::string entry = AppKey(n);
  const std::string neighbour = AppKey(k);
  const std::string parked = neighbour + "x";
  if (Exists(root, parked)) {
    MsgBox(texts::MoveLeftover(parked));
    return false;
  }

  const LONG first = renamer_->Rename(root, neighbour, parked);
  const bool neighbourParked = first == ERROR_SUCCESS;
  // A neighbour that does not exist (a gap left open) lets the entry move into its number.
  if (!neighbourParked && !(first == ERROR_FILE_NOT_FOUND && !Exists(root, neighbour))) {
    const bool undone = PutBack(*renamer_, root, parked, neighbour);
    MsgBox(undone ? texts::MoveFailed(neighbour, parked, first)
                  : texts::MoveNotUndone(neighbour, parked, first, ""));
    return false;
  }

  const LONG second = renamer_->Rename(root, entry, neighbour);
  if (second != ERROR_SUCCESS) {
    // The neighbour goes back only once its number holds nothing of the entry's.
    const bool undone = PutBack(*renamer_, root, neighbour, entry) &&
                        (!neighbourParked || PutBack(*renamer_, root, parked, neighbour));
    MsgBox(undone ? texts::MoveFailed(entry, neighbour, second)
                  : texts::MoveNotUndone(entry, neighbour, second, parked));
    // Not put back, part of the entry stands under the number k: that is shown.
    return !undone;
  }
  if (!neighbourParked) return true;

  const LONG third = renamer_->Rename(root, parked, entry);
  if (third != ERROR_SUCCESS) {
    // Keep the neighbour's values together under the parked name, as the message says.
    PutBack(*renamer_, root, entry, parked);
    MsgBox(texts::MoveHalfDone(parked, entry, third));
  }
  return true;
}

std::int16_t Form1::CheckAndScrubApplicationNumbers() {
  HKEY root = nullptr;
  if (!OpenRoot(&root)) return 0;
  std::int16_t result = 0;
  for (;;) {
    // g: the lowest missing number; h: the lowest existing number above it.
    int g = -1;
    int h = -1;
    for (int m = 0; m <= layout::kLastGapScanned; ++m) {
      if (!Exists(root, AppKey(m))) {
        if (g == -1) g = m;
      } else if (g != -1) {
        h = m;
        break;
      }
    }
    if (h == -1) break;
    if (!AskYesNo(std::string(texts::kGapDetected))) break;
    // Without the routine no repair can succeed; asking again would only repeat this.
    if (!BindKeyRenamer()) break;
    ShiftEntriesDown(root, g, h);
    result = -1;
  }
  RegCloseKey(root);
  return result;
}

// The run goes on past the scanned numbers for as long as its keys exist.
void Form1::ShiftEntriesDown(HKEY root, int g, int h) {
  do {
    if (renamer_->Rename(root, AppKey(h), AppKey(g)) != ERROR_SUCCESS) {
      // A rename cut short must not leave the entry split across two numbers.
      PutBack(*renamer_, root, AppKey(g), AppKey(h));
      ProgramBug(32);
      return;
    }
    ++g;
    ++h;
  } while (Exists(root, AppKey(h)));
}

bool Form1::BindKeyRenamer() {
  const Status bound = renamer_->Bind();
  if (bound.ok()) return true;
  MsgBox(texts::RenameUnavailable(renamer_->Library(), renamer_->ExportName(), bound.message()));
  return false;
}

}  // namespace brindle::manager

// The list and combo boxes of the Win32 view: lines that many forms fill by the thousand,
// and selections that stay the model's.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "forms/win32/bindings.h"

namespace brindle::forms::win32 {

namespace {

// A list line is one row: its CR and LF show as spaces, one character wide each, so that
// the columns of a fixed-pitch line stay where they are.
std::string OneRow(std::string_view utf8) {
  std::string row = ToAnsi(std::string(utf8));
  std::replace_if(row.begin(), row.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
  return row;
}

// The window is always a list of many selected lines, so that the model may change its
// mode at any time; a single-selection list shows its one line selected.
void PushSelection(HWND widget, const ListBox& list) {
  const int current = list.ListIndex();
  if (list.SelectionMode() == MultiSelect::kNone) {
    Send(widget, LB_SETSEL, FALSE, static_cast<LPARAM>(-1));
    if (current >= 0 && list.Selected(current)) Send(widget, LB_SETSEL, TRUE, current);
  } else {
    const int count = list.ListCount();
    for (int i = 0; i < count; ++i) {
      const bool selected = list.Selected(i);
      if ((Send(widget, LB_GETSEL, static_cast<WPARAM>(i)) > 0) != selected) {
        Send(widget, LB_SETSEL, selected, i);
      }
    }
  }
  // Also brings the line into view.
  if (current >= 0) Send(widget, LB_SETCARETINDEX, static_cast<WPARAM>(current), FALSE);
}

// The line a key moves the current line to, or -1 for a key the list leaves alone.
int LineForKey(const ListBox& list, WPARAM key, int pageLines) {
  const int last = list.ListCount() - 1;
  const int current = list.ListIndex();
  int to = -1;
  switch (key) {
    case VK_UP: to = current - 1; break;
    case VK_DOWN: to = current + 1; break;
    case VK_PRIOR: to = current - pageLines; break;
    case VK_NEXT: to = current + pageLines; break;
    case VK_HOME: to = 0; break;
    case VK_END: to = last; break;
    default: return -1;
  }
  return last < 0 ? -1 : std::clamp(to, 0, last);
}

}  // namespace

void BindList(ControlBinding& b, ListBox& list, const BindContext& context) {
  // The list's own selection logic stays out: every click and cursor key goes to the
  // model, whose selection is then pushed back (PushSelection).
  const DWORD style = WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | LBS_EXTENDEDSEL;
  b.window = CreateControl("LISTBOX", style, WS_EX_CLIENTEDGE, context, list);
  HWND widget = b.window;
  b.message = [&list, &b, widget](UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) {
      SetFocus(widget);
      const LRESULT hit = Send(widget, LB_ITEMFROMPOINT, 0, lParam);
      if (HIWORD(hit) == 0) list.UserClickLine(LOWORD(hit), ShiftMask(wParam) & ~kAltMask);
      b.push();
      return true;
    }
    if (message == WM_KEYDOWN) {
      RECT client;
      GetClientRect(widget, &client);
      const int row = std::max<int>(1, static_cast<int>(Send(widget, LB_GETITEMHEIGHT, 0)));
      const int to = LineForKey(list, wParam, std::max<int>(1, (client.bottom - client.top) / row));
      if (to < 0) return false;
      const int shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0 ? kShiftMask : 0;
      list.UserClickLine(to, shift);
      b.push();
      return true;
    }
    return false;
  };
  // What else moves the list's own selection (a typed first letter) is a click on the line
  // it moved to in single mode, and undone in extended mode.
  b.command = [&list, &b, widget](WORD code) {
    if (code != LBN_SELCHANGE) return;
    // The line with the focus rectangle, in a list of many selected lines.
    const auto line = static_cast<int>(Send(widget, LB_GETCARETINDEX));
    if (list.SelectionMode() == MultiSelect::kNone && line >= 0 && line != list.ListIndex()) {
      list.UserClickLine(line, 0);
    }
    b.push();
  };
  b.push = [&list, widget, synced = std::optional<std::uint64_t>()]() mutable {
    const int count = list.ListCount();
    if (synced != list.LinesRevision() ||
        static_cast<int>(Send(widget, LB_GETCOUNT)) != count) {
      Send(widget, WM_SETREDRAW, FALSE);
      Send(widget, LB_RESETCONTENT);
      Send(widget, LB_INITSTORAGE, static_cast<WPARAM>(count), static_cast<LPARAM>(count) * 32);
      for (int i = 0; i < count; ++i) {
        const std::string row = OneRow(list.Line(i));
        Send(widget, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
      }
      Send(widget, WM_SETREDRAW, TRUE);
      synced = list.LinesRevision();
    }
    PushSelection(widget, list);
    InvalidateRect(widget, nullptr, TRUE);
  };
  b.pushLine = [&list, widget](int line) {
    if (line < 0 || line >= list.ListCount() || line >= Send(widget, LB_GETCOUNT)) return;
    const std::string row = OneRow(list.Line(line));
    Send(widget, LB_DELETESTRING, static_cast<WPARAM>(line));
    Send(widget, LB_INSERTSTRING, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(row.c_str()));
    PushSelection(widget, list);
  };
}

void BindCombo(ControlBinding& b, ComboBox& combo, const BindContext& context) {
  // The style is the one the form gave before the window was made.
  const bool editable = combo.Style() == ComboStyle::kDropDownCombo;
  b.window = CreateControl("COMBOBOX",
                    WS_TABSTOP | WS_VSCROLL | CBS_AUTOHSCROLL |
                        (editable ? CBS_DROPDOWN : CBS_DROPDOWNLIST),
                    0, context, combo);
  HWND widget = b.window;
  b.command = [&combo, &b, widget](WORD code) {
    if (code == CBN_SELCHANGE) {
      combo.UserChoose(static_cast<int>(Send(widget, CB_GETCURSEL)));
      b.push();
    } else if (code == CBN_EDITCHANGE) {
      if (!combo.UserType(WindowText(widget))) b.push();
    }
  };
  b.push = [&combo, widget, editable] {
    const int count = combo.ListCount();
    bool same = static_cast<int>(Send(widget, CB_GETCOUNT)) == count;
    std::vector<char> buffer;
    for (int i = 0; same && i < count; ++i) {
      buffer.assign(static_cast<size_t>(std::max<LRESULT>(0, Send(widget, CB_GETLBTEXTLEN, i))) + 1, 0);
      Send(widget, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(buffer.data()));
      same = FromAnsi(buffer.data()) == combo.List(i);
    }
    if (!same) {
      Send(widget, CB_RESETCONTENT);
      for (int i = 0; i < count; ++i) {
        const std::string text = ToAnsi(combo.List(i));
        Send(widget, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
      }
    }
    if (Send(widget, CB_GETCURSEL) != combo.ListIndex()) Send(widget, CB_SETCURSEL, combo.ListIndex());
    if (editable && WindowText(widget) != combo.Text()) SetWindowTextUtf8(widget, combo.Text());
  };
}

}  // namespace brindle::forms::win32

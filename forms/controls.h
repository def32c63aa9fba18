// The controls of a form model. See control.h for the rules every control follows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "forms/control.h"

namespace brindle::forms {

// Shift-key mask of mouse events.
inline constexpr int kShiftMask = 1;
inline constexpr int kCtrlMask = 2;
inline constexpr int kAltMask = 4;
// Mouse buttons.
inline constexpr int kLeftButton = 1;
inline constexpr int kRightButton = 2;
inline constexpr int kMiddleButton = 4;

class TextBox : public Control {
 public:
  TextBox(Form& form, std::string name, int index = -1);

  const std::string& Text() const { return text_; }
  // Runs OnChange when the text differs from the current one.
  void SetText(std::string text);
  bool Locked() const { return locked_; }
  void SetLocked(bool locked);
  bool MultiLine() const { return multiLine_; }
  void SetMultiLine(bool multiLine);
  // The name a screen reader announces for a box that no label names (one that fills
  // its own part of the window, such as an editor); a label that names the box still
  // comes first. Empty: none, the box goes by its label or its frame.
  const std::string& OwnAccessibleName() const { return ownAccessibleName_; }
  void SetAccessibleName(std::string name);

  // The user edited the field so that it now holds text. Not taken when the box takes
  // no input or is locked.
  bool UserType(std::string text);
  // The user moves the focus away (Tab, a click elsewhere): runs OnLostFocus.
  bool UserLeave();

  std::function<void()> OnChange;

 private:
  std::string text_;
  bool locked_ = false;
  bool multiLine_ = false;
  std::string ownAccessibleName_;
};

enum class Alignment { kLeft, kRight, kCenter };

class Label : public Control {
 public:
  Label(Form& form, std::string name, int index = -1);

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);
  Alignment TextAlign() const { return align_; }
  void SetAlignment(Alignment align);
  // The field this label names for assistive technology, where the layout alone leaves
  // it unclear (see accessible_names.h); null leaves it to the layout. The field must
  // belong to the same form.
  Control* Buddy() const { return buddy_; }
  void SetBuddy(Control* field);

  // A mouse button went down on the label; shift is the Shift/Ctrl/Alt mask.
  bool UserMouseDown(int button, int shift);
  std::function<void(int button, int shift)> OnMouseDown;

  // The text colour, 0x00BBGGRR as for Frame::BackColor; any negative value stands for
  // the system's colour of window text.
  std::int32_t ForeColor() const { return foreColor_; }
  void SetForeColor(std::int32_t color);

 private:
  std::int32_t foreColor_ = -1;
  std::string caption_;
  Alignment align_ = Alignment::kLeft;
  Control* buddy_ = nullptr;
};

class CommandButton : public Control {
 public:
  CommandButton(Form& form, std::string name, int index = -1);

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);
  // The button that Enter presses.
  bool Default() const { return default_; }
  void SetDefault(bool isDefault);

  // Runs OnClick from code (whatever the enabled state), as setting Value does.
  void Click();
  bool UserClick();
  std::function<void()> OnClick;

 private:
  std::string caption_;
  bool default_ = false;
};

class CheckBox : public Control {
 public:
  CheckBox(Form& form, std::string name, int index = -1);

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);
  // 0 clear, 1 checked (any other value counts as 1). Runs OnClick when the value
  // changes.
  int Value() const { return value_; }
  void SetValue(int value);
  // Toggles the value.
  bool UserClick();
  std::function<void()> OnClick;

 private:
  std::string caption_;
  int value_ = 0;
};

// Option buttons with the same container (frame, or the form) form one group.
class OptionButton : public Control {
 public:
  OptionButton(Form& form, std::string name, int index = -1);

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);
  bool Value() const { return value_; }
  // Setting true clears the other buttons of the group (their handlers do not run) and
  // runs OnClick of this one; setting false only clears it. Equal value: nothing.
  void SetValue(bool value);
  bool UserClick();
  std::function<void()> OnClick;

 private:
  std::string caption_;
  bool value_ = false;
};

enum class MultiSelect { kNone, kExtended };

class ListBox : public Control {
 public:
  ListBox(Form& form, std::string name, int index = -1);

  // Adds a line at index (-1 or past the end: at the end); item data 0. A selection at
  // or behind the new line moves down with its line. Runs no handler.
  void AddItem(std::string text, int index = -1);
  // A line that is a part of a text held by many lines (see AddItems).
  struct SharedLine {
    std::string_view text;  // lies inside the owner's buffer
    std::int32_t data = 0;
  };
  // Adds lines at the end that view parts of one buffer, which the list keeps (through
  // owner) until Clear: a list of thousands of lines then holds one buffer rather than a
  // copy of each line. NewIndex becomes the last line added; runs no handler.
  void AddItems(std::shared_ptr<const void> owner, const std::vector<SharedLine>& lines);
  // Where the lines of AddItems(texts, keys) take their texts from: a line's text is
  // asked for when something first reads it (List, Line, a view drawing its row), not
  // when the line is added, so that a list of thousands of lines of which few are
  // looked at makes only those few.
  class LineTexts {
   public:
    virtual ~LineTexts() = default;
    // The text of the line added with key: the same text each time, valid as long as
    // the source lives.
    virtual std::string_view Text(std::int32_t key) const = 0;
  };
  // Adds a line at the end for each key, its item data that key, its text taken from
  // texts (which the list keeps until Clear) when first read. Apart from when the text
  // is made, such a line behaves as any other. NewIndex becomes the last line added;
  // runs no handler.
  void AddItems(std::shared_ptr<const LineTexts> texts, const std::vector<std::int32_t>& keys);
  // Removes a line (an index out of range removes nothing). Removing the selected line
  // leaves no selection (ListIndex -1); runs no handler.
  void RemoveItem(int index);
  // Removes every line; ListIndex becomes -1; runs no handler.
  void Clear();

  // Out of range, List reads "" and ItemData 0, and the setters change nothing.
  int ListCount() const { return static_cast<int>(items_.size()); }
  const std::string& List(int index) const;
  // The same text without a copy; valid until the line changes or is removed.
  std::string_view Line(int index) const;
  // Changes one line's text; a view told through SetLineObserver updates that line alone.
  void SetList(int index, std::string text);
  std::int32_t ItemData(int index) const;
  void SetItemData(int index, std::int32_t data);
  // Changes whenever a line is added, removed or given another text: a view whose lines
  // were brought in line at one revision need not compare them again.
  std::uint64_t LinesRevision() const { return linesRevision_; }
  // Index of the line added last, -1 before any; it follows its line when lines
  // before it are removed, and is -1 once that line is removed.
  int NewIndex() const { return newIndex_; }

  // The current line (-1 none). Setting it selects that one line alone and runs
  // OnClick when it changes; -1 or an index out of range selects nothing.
  int ListIndex() const { return listIndex_; }
  void SetListIndex(int index);

  MultiSelect SelectionMode() const { return mode_; }
  void SetMultiSelect(MultiSelect mode);
  bool Selected(int index) const;
  // Extended mode: adds or removes one line from the selection and runs OnClick;
  // single mode: same as SetListIndex(index) or SetListIndex(-1).
  void SetSelected(int index, bool selected);
  int SelCount() const;

  // A click on a line. Plain: that line alone. Extended mode: Shift selects the range
  // from the anchor, Ctrl toggles the line. Runs OnClick once when anything changed.
  bool UserClickLine(int index, int shift = 0);
  std::function<void()> OnClick;

  // The view's hook for a change of one line's text alone (SetList): called with the
  // line's index in place of the control's observer, so that a view of many lines can
  // update that one. Without it SetList notifies the control's observer.
  void SetLineObserver(std::function<void(int line)> observer) {
    lineObserver_ = std::move(observer);
  }

 private:
  struct Item {
    // A line added by AddItems views its text in shared until List asks for a string;
    // one of a LineTexts asks source for it (by key) at the first read.
    mutable std::string text;
    mutable std::string_view shared;
    std::int32_t data = 0;
    std::int32_t key = 0;
    // 1 + the index of the source in sources_ while the text is still to be asked for.
    mutable std::uint32_t source = 0;
    mutable bool isShared = false;
    bool selected = false;
  };
  // The item's text read from its source, once.
  void Resolve(const Item& item) const;
  std::function<void(int line)> lineObserver_;
  std::vector<Item> items_;
  std::vector<std::shared_ptr<const void>> sharedTexts_;
  std::vector<const LineTexts*> sources_;  // held in sharedTexts_
  std::uint64_t linesRevision_ = 0;
  int listIndex_ = -1;
  int anchor_ = -1;
  int newIndex_ = -1;
  MultiSelect mode_ = MultiSelect::kNone;
};

enum class ComboStyle { kDropDownCombo, kDropDownList };

class ComboBox : public Control {
 public:
  ComboBox(Form& form, std::string name, int index = -1);

  ComboStyle Style() const { return style_; }
  void SetStyle(ComboStyle style);

  void AddItem(std::string text, int index = -1);
  // Removes every item and the choice; the text of a drop-down combo becomes empty.
  void Clear();
  int ListCount() const { return static_cast<int>(items_.size()); }
  const std::string& List(int index) const;
  std::int32_t ItemData(int index) const;
  void SetItemData(int index, std::int32_t data);
  int NewIndex() const { return newIndex_; }

  // The chosen item (-1 none). Setting it changes the text to that item's and runs
  // OnClick when the choice changes.
  int ListIndex() const { return listIndex_; }
  void SetListIndex(int index);

  // Drop-down list: the chosen item's text, or empty. Drop-down combo: the edit text.
  const std::string& Text() const { return text_; }
  // Drop-down combo: sets the edit text and runs OnChange when it differs; the choice
  // becomes the item with exactly that text, or none (without OnClick). Drop-down
  // list: chooses the item with that text (as SetListIndex), otherwise nothing.
  void SetText(std::string text);

  bool UserChoose(int index);
  // Drop-down combo only: the user typed so that the edit part holds text.
  bool UserType(std::string text);

  std::function<void()> OnClick;
  std::function<void()> OnChange;

 private:
  struct Item {
    std::string text;
    std::int32_t data = 0;
  };
  std::vector<Item> items_;
  std::string text_;
  int listIndex_ = -1;
  int newIndex_ = -1;
  ComboStyle style_ = ComboStyle::kDropDownCombo;
};

// A container. Its Enabled and Visible apply to everything inside it.
class Frame : public Control {
 public:
  Frame(Form& form, std::string name, int index = -1);

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);
  // A colour as the programs write it: 0x00BBGGRR, red in the low byte (0xFFCCCC is a
  // light blue). Any negative value (-1, or a system colour such as 0x8000000F) stands
  // for the system's colour of button faces.
  std::int32_t BackColor() const { return backColor_; }
  void SetBackColor(std::int32_t color);

 private:
  std::string caption_;
  std::int32_t backColor_ = -1;
};

// A straight line; its geometry is the box from (X1, Y1) to (X2, Y2).
class Line : public Control {
 public:
  Line(Form& form, std::string name, int index = -1);
  void SetPoints(int x1, int y1, int x2, int y2);
  int X1() const { return x1_; }
  int Y1() const { return y1_; }
  int X2() const { return x2_; }
  int Y2() const { return y2_; }

 private:
  int x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
};

class Image : public Control {
 public:
  Image(Form& form, std::string name, int index = -1);
  // A picture file (PNG, BMP, ...) or empty for none.
  const std::string& Picture() const { return picture_; }
  void SetPicture(std::string path);
  bool Stretch() const { return stretch_; }
  void SetStretch(bool stretch);

 private:
  std::string picture_;
  bool stretch_ = false;
};

// A timer: while enabled with an interval above 0, the view calls Tick every Interval
// milliseconds.
class Timer : public Control {
 public:
  Timer(Form& form, std::string name, int index = -1);
  int Interval() const { return interval_; }
  void SetInterval(int milliseconds);
  // Runs OnTimer when enabled and the interval is above 0; returns whether it ran. A
  // tick while an event of the form runs waits for it (one waiting tick per timer, as
  // the ticks of a busy window pile up into one) and returns false.
  bool Tick();
  std::function<void()> OnTimer;

 private:
  int interval_ = 0;
};

}  // namespace brindle::forms

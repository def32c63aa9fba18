// The Qt view, offscreen: a screenshot of every control kind, model changes reaching
// the widgets without running handlers again, and user input reaching the model.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "forms/qt/form_window.h"
#include "forms/qt/testing/form_test.h"
#include "forms/qt/view.h"
#include "test_support/temp_dir.h"

namespace brindle::forms::qt {
namespace {

// A small form with one of every kind of control, laid out like a settings window.
struct SampleForm : Form {
  // The controls below are members with initializers, so they all exist before this body sets them
  // up.
  explicit SampleForm(Services& services) : Form(services) {
    SetCaption("Sample Settings");
    SetClientSize(420, 300);
    SetFixedBorder(true);
    MenuItem& file = AddMenu("mnuFile", "&File");
    // Menu items are not members of the form. The pointer to this one is kept so that tests can
    // reach it.
    mnuSave = &file.AddItem("mnuSave", "&Save");
    file.AddItem("mnuSep", "-");
    file.AddItem("mnuExit", "E&xit");
    AddMenu("mnuHelp", "&Help").AddItem("mnuAbout", "&About...");

    lblName.SetCaption("&Name:");
    lblName.Move(12, 14, 60, 16);
    txtName.Move(76, 10, 150, 22);
    txtName.SetText("Lumo");
    txtNotes.SetMultiLine(true);
    txtNotes.SetFixedFont(true);
    txtNotes.Move(76, 38, 150, 60);
    txtNotes.SetText("10 PRINT \"HI\"\r\n20 GOTO 10");
    ListMain.Move(240, 10, 168, 120);
    ListMain.SetMultiSelect(MultiSelect::kExtended);
    for (const char* line : {"Application0", "Application1", "Application2", "Application3"}) {
      ListMain.AddItem(line);
    }
    // In an extended-selection list the current line is also the selected one, which later tests
    // use as the anchor of a range.
    ListMain.SetListIndex(1);
    fraMode.SetCaption("Sync action");
    fraMode.Move(12, 108, 214, 96);
    for (int i : {0, 1, 2}) {
      OptionButton& option = optMode.Add(i);
      option.SetContainer(&fraMode);
      // Positions are relative to the frame: the three options sit at y 20, 44 and 68 inside its
      // height of 96.
      option.Move(10, 20 + 24 * i, 190, 20);
    }
    optMode[0].SetCaption("&Synchronize");
    optMode[1].SetCaption("&PC overwrites handheld");
    optMode[2].SetCaption("&Do nothing");
    optMode[0].SetValue(true);
    chkBackup.SetCaption("Make &backups");
    chkBackup.Move(240, 140, 168, 20);
    chkBackup.SetValue(1);
    cboList.SetStyle(ComboStyle::kDropDownList);
    for (const char* item : {"Daily", "Weekly"}) cboList.AddItem(item);
    cboList.SetListIndex(0);
    cboList.Move(240, 166, 168, 22);
    cboEdit.AddItem("brndl20.dll");
    // Differs from the only item in the list, so the box must show free text and not a chosen row.
    cboEdit.SetText("custom.dll");
    cboEdit.Move(240, 194, 168, 22);
    linSep.SetPoints(12, 226, 408, 226);
    imgLogo.Move(12, 236, 48, 48);
    btnOk.SetCaption("OK");
    btnOk.SetDefault(true);
    btnOk.Move(246, 262, 78, 26);
    btnCancel.SetCaption("Cancel");
    btnCancel.Move(330, 262, 78, 26);
    // With an interval set, the timer is already running when a window is built. One second is
    // long enough that it seldom ticks in a short test.
    tmrPoll.SetInterval(1000);
  }

  MenuItem* mnuSave = nullptr;
  Label lblName{*this, "lblName"};
  TextBox txtName{*this, "txtName"};
  TextBox txtNotes{*this, "txtNotes"};
  ListBox ListMain{*this, "ListMain"};
  Frame fraMode{*this, "fraMode"};
  ControlArray<OptionButton> optMode{*this, "optMode"};
  CheckBox chkBackup{*this, "chkBackup"};
  ComboBox cboList{*this, "cboList"};
  ComboBox cboEdit{*this, "cboEdit"};
  Line linSep{*this, "linSep"};
  Image imgLogo{*this, "imgLogo"};
  CommandButton btnOk{*this, "btnOk"};
  CommandButton btnCancel{*this, "btnCancel"};
  Timer tmrPoll{*this, "tmrPoll"};
};

// Adds to the form fixture typed access to widgets and list rows. The row helpers go through the
// item model, because a QListView has no items of its own.
class ViewTest : public testing::FormTest<SampleForm> {
 protected:
  template <class W>
  W* Widget(FormWindow& window, const Control& control) {
    auto* widget = qobject_cast<W*>(window.WidgetFor(control));
    // A wrong widget type is recorded here with the control's name. EXPECT is used because ASSERT
    // cannot stand in a function that returns a value.
    EXPECT_NE(widget, nullptr) << control.Name();
    return widget;
  }

  // A list widget's rows as the view reads them, through its model.
  static int Rows(const QListView* list) { return list->model()->rowCount(); }
  static QString RowText(const QListView* list, int row) {
    return list->model()->index(row, 0).data().toString();
  }
  static bool RowSelected(const QListView* list, int row) {
    return list->selectionModel()->isSelected(list->model()->index(row, 0));
  }
  // In viewport coordinates, so it fits presses sent to the viewport. The list needs its layout
  // first, which is why callers show the window and process events.
  static QRect RowRect(const QListView* list, int row) {
    return list->visualRect(list->model()->index(row, 0));
  }

  static void Press(QWidget* target, QPoint at, Qt::KeyboardModifiers modifiers,
                    Qt::MouseButton button = Qt::LeftButton) {
    // Only the press is sent, with no release after it, so the tests that use this see what the
    // press alone does.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), target->mapToGlobal(QPointF(at)),
                      button, button, modifiers);
    QApplication::sendEvent(target, &press);
  }
};


// Renders the form to a file and judges the picture by its size, its number of colours and one
// known colour, so it does not depend on the exact look of a style or font.
TEST_F(ViewTest, ScreenshotShowsEveryControlKind) {
  const test_support::TempDir dir;
  const std::string logo = dir.File("logo.png");
  QImage picture(48, 48, QImage::Format_RGB32);
  // One flat colour, saved as PNG without loss, can be looked for exactly in the screenshot.
  picture.fill(QColor(30, 90, 200));
  ASSERT_TRUE(picture.save(QString::fromStdString(logo)));
  form.imgLogo.SetPicture(logo);

  const std::string png = dir.File("sample.png");
  const Status saved = SaveScreenshot(form, png);
  ASSERT_TRUE(saved.ok()) << saved.message();
  QImage shot(QString::fromStdString(png));
  ASSERT_FALSE(shot.isNull());

  // Built only to learn the scale: Px turns the form's units into the pixels that the screenshot
  // is measured in.
  FormWindow window(form);
  EXPECT_GE(shot.width(), window.Px(form.ClientWidth()));
  EXPECT_GT(shot.height(), window.Px(form.ClientHeight())) << "the menu bar sits on top";
  // Leaves up to 80 pixels for the menu bar above the client area.
  EXPECT_LT(shot.height(), window.Px(form.ClientHeight()) + 80);
  std::set<QRgb> colours;
  for (int y = 0; y < shot.height(); y += 2) {
    // Every second pixel in both directions is enough: at scale 1 the 48 by 48 logo still gives
    // 576 samples.
    for (int x = 0; x < shot.width(); x += 2) colours.insert(shot.pixel(x, y));
  }
  EXPECT_GE(colours.size(), 8u) << "a blank or one-colour window";
  // The picture itself is on it.
  EXPECT_NE(colours.count(qRgb(30, 90, 200)), 0u);
}

// No Flush is called here: a new window must show the model's state as soon as it is built.
TEST_F(ViewTest, WidgetsStartWithTheModelsState) {
  FormWindow window(form);
  EXPECT_EQ(window.windowTitle(), "Sample Settings");
  EXPECT_EQ(Widget<QLineEdit>(window, form.txtName)->text(), "Lumo");
  EXPECT_EQ(Widget<QPlainTextEdit>(window, form.txtNotes)->toPlainText(),
            "10 PRINT \"HI\"\n20 GOTO 10");
  // The font may ask for a fixed pitch itself, or the family found for it may turn out to have
  // one; either will do.
  EXPECT_TRUE(Widget<QPlainTextEdit>(window, form.txtNotes)->font().fixedPitch() ||
              QFontInfo(Widget<QPlainTextEdit>(window, form.txtNotes)->font()).fixedPitch());
  // The ampersand of the caption "&Name:" is taken out of the label's text.
  EXPECT_EQ(Widget<QLabel>(window, form.lblName)->text(), "Name:");
  auto* list = Widget<QListView>(window, form.ListMain);
  EXPECT_EQ(Rows(list), 4);
  EXPECT_EQ(RowText(list, 3), "Application3");
  EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);
  EXPECT_TRUE(RowSelected(list, 1));
  EXPECT_EQ(Widget<QRadioButton>(window, form.optMode[0])->parentWidget(),
            window.WidgetFor(form.fraMode)) << "frame children live in the group box";
  EXPECT_TRUE(Widget<QRadioButton>(window, form.optMode[0])->isChecked());
  EXPECT_TRUE(Widget<QCheckBox>(window, form.chkBackup)->isChecked());
  EXPECT_FALSE(Widget<QComboBox>(window, form.cboList)->isEditable());
  EXPECT_TRUE(Widget<QComboBox>(window, form.cboEdit)->isEditable());
  EXPECT_EQ(Widget<QComboBox>(window, form.cboEdit)->currentText(), "custom.dll");
  EXPECT_TRUE(Widget<QPushButton>(window, form.btnOk)->isDefault());
  ASSERT_NE(window.TimerFor(form.tmrPoll), nullptr);
  EXPECT_TRUE(window.TimerFor(form.tmrPoll)->isActive());
  // Both position and size go through Px, so this holds at any scale of the view.
  EXPECT_EQ(window.WidgetFor(form.btnOk)->geometry(),
            QRect(window.Px(246), window.Px(262), window.Px(78), window.Px(26)));
}

// Rows of a list widget that a change touched, by what the widget's model reports.
struct RowCounter {
  // Counts from its creation on, so a test builds it after the setup whose signals should not
  // count. The lambdas hold this, so the counter must stay where it was built.
  explicit RowCounter(QAbstractItemModel* model) {
    QObject::connect(model, &QAbstractItemModel::dataChanged, model,
                     [this](const QModelIndex& from, const QModelIndex& to) {
                       // The reported range includes both ends; a single changed row has from
                       // equal to to.
                       for (int r = from.row(); r <= to.row(); ++r) changed.push_back(r);
                     });
    auto structural = [this](const QModelIndex&, int first, int last) {
      // The last row is included: first 2 and last 4 are three rows.
      inserted += last - first + 1;
    };
    QObject::connect(model, &QAbstractItemModel::rowsInserted, model, structural);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, model, structural);
    // A reset names no rows, so it adds one, which is enough to make a check for zero fail.
    QObject::connect(model, &QAbstractItemModel::modelReset, model, [this] { inserted += 1; });
  }
  // Rows in the order reported, with repeats: two changes of row 321 give two entries.
  std::vector<int> changed;
  int inserted = 0;  // rows inserted or removed, and resets
};

// CR and LF each show as one space, so a text of several lines stays one row of normal height,
// while the model keeps the original bytes.
TEST_F(ViewTest, ListLineWithLineEndsTakesOneRow) {
  form.ListMain.AddItem("10 PRINT \"HI\"\r\n20 GOTO 10\r\n");
  form.ListMain.AddItem("5 REM\ncaf\xC3\xA9\r");
  FormWindow window(form);
  window.show();
  QCoreApplication::processEvents();
  auto* list = Widget<QListView>(window, form.ListMain);
  // The four lines of the sample form and the two added here, which are rows 4 and 5.
  ASSERT_EQ(Rows(list), 6);
  EXPECT_EQ(RowText(list, 4), QStringLiteral("10 PRINT \"HI\"  20 GOTO 10  "));
  EXPECT_EQ(RowText(list, 5), QString::fromUtf8("5 REM caf\xC3\xA9 "));
  const int row = RowRect(list, 0).height();
  EXPECT_EQ(RowRect(list, 4).height(), row);
  // Far wider than the list, so a scroll bar would appear if long lines were not cut off.
  form.ListMain.AddItem(std::string(200, 'W'));
  window.Flush();
  QCoreApplication::processEvents();
  EXPECT_FALSE(list->horizontalScrollBar()->isVisible()) << "a long line is cut off";
  // The model keeps the text as it was given, and a later push leaves the rows alone.
  EXPECT_EQ(form.ListMain.List(4), "10 PRINT \"HI\"\r\n20 GOTO 10\r\n");
  RowCounter rows(list->model());
  // Only the selection changes, so the rows should be neither rewritten nor rebuilt.
  form.ListMain.SetListIndex(4);
  window.Flush();
  EXPECT_EQ(rows.inserted, 0);
  EXPECT_TRUE(rows.changed.empty());
  EXPECT_TRUE(RowSelected(list, 4));
}

// Guards the cost of typing: one key in the editor must update one row and not fill the list of
// 504 rows again.
TEST_F(ViewTest, KeystrokeInTheEditorPushesTheOneListRowItChanged) {
  for (int i = 0; i < 500; ++i) form.ListMain.AddItem("line " + std::to_string(i));
  form.ListMain.SetMultiSelect(MultiSelect::kNone);
  form.ListMain.SetListIndex(321);
  // As an editor of many programs does: the current line follows the text.
  form.txtNotes.OnChange = [&] {
    form.ListMain.SetList(form.ListMain.ListIndex(), form.txtNotes.Text());
  };
  FormWindow window(form);
  window.show();
  QCoreApplication::processEvents();
  auto* list = Widget<QListView>(window, form.ListMain);
  // Lets the view measure one row and use its height for all, which matters in long lists.
  EXPECT_TRUE(list->uniformItemSizes());
  auto* edit = Widget<QPlainTextEdit>(window, form.txtNotes);
  edit->setFocus();
  edit->moveCursor(QTextCursor::End);
  RowCounter rows(list->model());
  for (const QChar key : {u'X', u'Y'}) {
    // For capital letters the character code and the Qt key code are the same, so the character
    // serves as the key as well.
    QKeyEvent press(QEvent::KeyPress, key.unicode(), Qt::NoModifier, QString(key));
    QApplication::sendEvent(edit, &press);
    // Flushed after each key, so that two separate pushes are counted and not one joined update.
    window.Flush();
  }
  EXPECT_EQ(rows.changed, (std::vector<int>{321, 321}));
  EXPECT_EQ(rows.inserted, 0);
  // The editor's whole text with both keys at its end; its CR LF shows as two spaces.
  EXPECT_EQ(RowText(list, 321), QStringLiteral("10 PRINT \"HI\"  20 GOTO 10XY"));
  EXPECT_EQ(RowText(list, 320), QStringLiteral("line 316"));
}

// Line texts made on demand, with a record of which were asked for.
struct CountingTexts : ListBox::LineTexts {
  // Called by the list when it needs a line. Text is const in the base class, hence the mutable
  // members that record and store.
  std::string_view Text(std::int32_t key) const override {
    asked.insert(key);
    // A key asked for again gets its stored text. Map nodes do not move when others are added, so
    // views returned earlier stay valid.
    auto [it, added] = texts.try_emplace(key, "program " + std::to_string(key));
    return it->second;
  }
  mutable std::set<std::int32_t> asked;
  mutable std::map<std::int32_t, std::string> texts;
};

// Gives the list 20000 lines whose texts are made on demand and counts the texts asked for. The
// count must follow the rows on screen and not the length of the list.
TEST_F(ViewTest, ManyLinesMakeOnlyTheTextsOfTheRowsShown) {
  constexpr int kLines = 20000;
  auto texts = std::make_shared<CountingTexts>();
  std::vector<std::int32_t> keys(kLines);
  // Key and row number are the same, so the recorded keys can be compared with rows directly.
  for (int i = 0; i < kLines; ++i) keys[i] = i;
  form.ListMain.Clear();
  form.ListMain.SetMultiSelect(MultiSelect::kNone);
  form.ListMain.AddItems(texts, keys);
  FormWindow window(form);
  window.show();
  QCoreApplication::processEvents();
  auto* list = Widget<QListView>(window, form.ListMain);
  ASSERT_EQ(Rows(list), kLines);
  (void)window.grab();
  // The extra one is for a row cut off at the bottom. The max keeps a row height of zero from
  // dividing.
  const int screenful = list->viewport()->height() / std::max(1, RowRect(list, 0).height()) + 1;
  ASSERT_GT(screenful, 2);
  // Two more are allowed than fit on the screen, still far from 20000.
  EXPECT_LE(static_cast<int>(texts->asked.size()), screenful + 2) << "the window drew them all";
  EXPECT_TRUE(texts->asked.count(screenful - 1)) << "the last row on screen was drawn";

  // The current line far down scrolls into view and is drawn, and still no more.
  form.ListMain.SetListIndex(15000);
  window.Flush();
  (void)window.grab();
  EXPECT_TRUE(texts->asked.count(15000));
  // Room for the first screenful, the one around row 15000 and one to spare.
  EXPECT_LE(static_cast<int>(texts->asked.size()), 3 * screenful + 4);
  EXPECT_TRUE(list->viewport()->rect().contains(RowRect(list, 15000)));

  // A line given a new text shows it; its neighbours keep theirs.
  form.ListMain.SetList(15000, "10 PRINT \"NEW\"");
  window.Flush();
  (void)window.grab();
  // A single line can get its own text although the rest are made on demand; row 14999 still comes
  // from the provider.
  EXPECT_EQ(RowText(list, 15000), QStringLiteral("10 PRINT \"NEW\""));
  EXPECT_EQ(RowText(list, 14999), QStringLiteral("program 14999"));
  EXPECT_LE(static_cast<int>(texts->asked.size()), 3 * screenful + 4);

  // Rows the view still has for lines that went before its next push read as nothing.
  form.ListMain.Clear();
  // The model is already empty but no Flush has run, so the widget may still ask for its old rows.
  // It must get an invalid value, and the grab that follows must be able to draw.
  EXPECT_FALSE(list->model()->index(15000, 0).data().isValid());
  (void)window.grab();
  window.Flush();
  EXPECT_EQ(Rows(list), 0);
}

// A push of added or removed rows must not jump back to the top or to the current line.
TEST_F(ViewTest, ListChangingShapeStaysWhereTheUserScrolled) {
  for (int i = 0; i < 3000; ++i) form.ListMain.AddItem("line " + std::to_string(i));
  // Without a current line there is nothing for the view to scroll to.
  form.ListMain.SetListIndex(-1);
  FormWindow window(form);
  window.show();
  QCoreApplication::processEvents();
  auto* list = Widget<QListView>(window, form.ListMain);
  // Set after the window is shown, since the scroll bar has no range before the list is laid out.
  list->verticalScrollBar()->setValue(1500);
  for (const auto& reshape : std::vector<std::function<void()>>{
           [&] { form.ListMain.AddItem("more"); },
           [&] { form.ListMain.RemoveItem(10); },
       }) {
    reshape();
    window.Flush();
    QCoreApplication::processEvents();
    // Holds both for a line added at the end and for one removed above the rows on screen.
    EXPECT_EQ(list->verticalScrollBar()->value(), 1500);
  }
}

// A changed line waits for the next Flush, and the lines may move in the meantime. If the list
// remembered only row 2, an insert at 0 would put the update on the wrong row, because "changed"
// is then row 3.
TEST_F(ViewTest, LineChangedBeforeTheListChangedShapeStillShowsTheModel) {
  struct Case {
    const char* name;
    std::function<void(ListBox&)> reshape;
  };
  const std::vector<Case> cases = {
      {"insert before", [](ListBox& l) { l.AddItem("new", 0); }},
      {"remove before", [](ListBox& l) { l.RemoveItem(0); }},
      {"remove the line", [](ListBox& l) { l.RemoveItem(2); }},
      {"clear and refill", [](ListBox& l) { l.Clear(); l.AddItem("only"); }},
      {"refill from one shared text",
       [](ListBox& l) {
         // The views point into this one string, so it is handed to the list together with them.
         // They cut it into "one", "two" and "three".
         auto text = std::make_shared<const std::string>("onetwothree");
         const std::string_view all(*text);
         l.Clear();
         l.AddItems(text, {{all.substr(0, 3), 1}, {all.substr(3, 3), 2}, {all.substr(6), 3}});
       }},
  };
  for (const Case& c : cases) {
    // A fresh form and window for each case, because every case leaves the list in another shape.
    SampleForm model(desktop.services);
    FormWindow window(model);
    // The change made before the reshaping. No Flush follows, so both reach the widget in one
    // push.
    model.ListMain.SetList(2, "changed");
    c.reshape(model.ListMain);
    // Another change after the reshaping, to the last line: after "clear and refill" that is row
    // 0.
    model.ListMain.SetList(model.ListMain.ListCount() - 1, "last");
    window.Flush();
    auto* list = Widget<QListView>(window, model.ListMain);
    // An ASSERT, as the loop below reads model lines by the widget's row count.
    ASSERT_EQ(Rows(list), model.ListMain.ListCount()) << c.name;
    for (int i = 0; i < Rows(list); ++i) {
      EXPECT_EQ(FromQt(RowText(list, i)), model.ListMain.List(i)) << c.name << " " << i;
    }
  }
}

// A width or height of zero means the widget's own size hint, judged for each side on its own: the
// label takes both from it, the combo box only its height.
TEST_F(ViewTest, SidesLeftAtZeroTakeTheNaturalSize) {
  form.lblName.Move(8, 8, 0, 0);              // a heading placed by its corner only
  form.cboList.Move(240, 166, 168, 0);        // a combo box given its width only
  FormWindow window(form);
  QWidget* label = window.WidgetFor(form.lblName);
  QWidget* combo = window.WidgetFor(form.cboList);
  EXPECT_EQ(label->geometry(), QRect(QPoint(window.Px(8), window.Px(8)), label->sizeHint()));
  // Guards against a hint that is itself nearly zero, which the comparison above would accept.
  EXPECT_GT(label->width(), 20) << "the caption fits";
  EXPECT_EQ(combo->width(), window.Px(168));
  EXPECT_EQ(combo->height(), combo->sizeHint().height());
  EXPECT_GT(combo->height(), 10);
}

TEST_F(ViewTest, OneRowMultiLineBoxShowsItsLineWithoutScrolling) {
  form.txtNotes.SetFixedFont(false);
  form.txtNotes.Move(76, 38, 185, 19);  // a description field one row high
  form.txtNotes.SetText("Groceries at the market");
  FormWindow window(form);
  window.show();
  QCoreApplication::processEvents();
  auto* edit = Widget<QPlainTextEdit>(window, form.txtNotes);
  EXPECT_FALSE(edit->verticalScrollBar()->isVisible());
  // A maximum of zero means there is nothing to scroll, even for a scroll bar that is hidden.
  EXPECT_EQ(edit->verticalScrollBar()->maximum(), 0) << "the whole line is in view";
}

// Sizes are in points and may be fractions. A fixed-pitch font may come out slightly smaller than
// asked, so it is held to a range above 8 and up to 9.
TEST_F(ViewTest, FontSizeAppliesToNormalAndFixedFonts) {
  form.lblName.SetFontSize(13.5);
  form.txtNotes.SetFontSize(9);
  FormWindow window(form);
  EXPECT_DOUBLE_EQ(Widget<QLabel>(window, form.lblName)->font().pointSizeF(), 13.5);
  const QFont notes = Widget<QPlainTextEdit>(window, form.txtNotes)->font();
  // The fixed-pitch font keeps to the columns of 9 points at 96 dpi: 9 points, or a
  // little less where its glyphs are wider.
  EXPECT_LE(notes.pointSizeF(), 9);
  EXPECT_GT(notes.pointSizeF(), 8);
  EXPECT_TRUE(QFontInfo(notes).fixedPitch());
  // The size of txtName was never set, so it shows the size that lblName should fall back to.
  const double dialog = Widget<QLineEdit>(window, form.txtName)->font().pointSizeF();
  form.lblName.SetFontSize(-1);  // back to the form's font
  window.Flush();
  EXPECT_DOUBLE_EQ(Widget<QLabel>(window, form.lblName)->font().pointSizeF(), dialog);
}

// Colours are packed as blue, green, red from the high byte to the low one, the reverse of the
// usual RGB order.
TEST_F(ViewTest, FrameBackColorHasRedInTheLowByte) {
  FormWindow window(form);
  auto* frame = Widget<QGroupBox>(window, form.fraMode);
  const QColor system = frame->palette().color(QPalette::Window);
  // The low byte 0xCC is red and the high byte 0xFF is blue. Read the other way round it would be
  // a light red.
  form.fraMode.SetBackColor(0xFFCCCC);  // light blue: red 0xCC, green 0xCC, blue 0xFF
  window.Flush();
  EXPECT_EQ(frame->palette().color(QPalette::Window), QColor(0xCC, 0xCC, 0xFF));
  // The style shades its panel a little; what counts is that blue, not red, is strong.
  const QColor shown =
      frame->grab().toImage().pixelColor(frame->width() - 4, frame->height() / 2);
  // The sampled point is 4 pixels from the right edge. At scale 1 that is x 210, clear of the
  // option buttons, which end at 200.
  EXPECT_GT(shown.blue(), shown.red() + 32) << shown.name().toStdString();
  form.fraMode.SetBackColor(static_cast<std::int32_t>(0x8000000F));  // button face
  window.Flush();
  // A system colour gives the widget its original palette back and turns the background fill off
  // again.
  EXPECT_EQ(frame->palette().color(QPalette::Window), system);
  EXPECT_FALSE(frame->autoFillBackground());
}

TEST_F(ViewTest, LabelForeColorHasRedInTheLowByte) {
  FormWindow window(form);
  auto* label = Widget<QLabel>(window, form.lblName);
  const QColor system = label->palette().color(QPalette::WindowText);
  // Only the low byte is set, so swapped bytes would show as pure blue.
  form.lblName.SetForeColor(0x0000FF);  // red
  window.Flush();
  EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0xFF, 0, 0));
  // As with the font size, -1 takes the setting back.
  form.lblName.SetForeColor(-1);
  window.Flush();
  EXPECT_EQ(label->palette().color(QPalette::WindowText), system);
}

// A setter runs the handler itself. When Flush then changes the widget, Qt emits signals as if the
// user had acted, and these must not reach the handlers a second time.
TEST_F(ViewTest, ModelChangesReachTheWidgetsWithoutRunningHandlersAgain) {
  FormWindow window(form);
  int changes = 0, listClicks = 0, comboClicks = 0, checkClicks = 0, optionClicks = 0;
  form.txtName.OnChange = [&] { ++changes; };
  form.ListMain.OnClick = [&] { ++listClicks; };
  form.cboList.OnClick = [&] { ++comboClicks; };
  form.chkBackup.OnClick = [&] { ++checkClicks; };
  // All three options share one counter, so an extra call from any of them would show.
  for (int i : form.optMode.Indices()) form.optMode[i].OnClick = [&] { ++optionClicks; };

  form.txtName.SetText("Cash");
  form.ListMain.SetListIndex(3);
  form.ListMain.AddItem("Application4");
  form.cboList.SetListIndex(1);
  form.chkBackup.SetValue(0);
  form.optMode[2].SetValue(true);
  // Clearing the option runs no handler. Qt refuses to uncheck the chosen button of an exclusive
  // group, so the view has to get round that to show an empty group.
  form.optMode[2].SetValue(false);  // nothing chosen in the group
  form.btnCancel.SetEnabled(false);
  form.SetCaption("Sample Settings (syncing)");
  window.Flush();
  QCoreApplication::processEvents();

  EXPECT_EQ(Widget<QLineEdit>(window, form.txtName)->text(), "Cash");
  auto* list = Widget<QListView>(window, form.ListMain);
  EXPECT_EQ(Rows(list), 5);
  EXPECT_EQ(list->currentIndex().row(), 3);
  // The list allows several selected rows, so this checks that the old row 1 was let go when row 3
  // became current.
  EXPECT_EQ(list->selectionModel()->selectedIndexes().size(), 1);
  EXPECT_EQ(Widget<QComboBox>(window, form.cboList)->currentIndex(), 1);
  EXPECT_FALSE(Widget<QCheckBox>(window, form.chkBackup)->isChecked());
  for (int i : form.optMode.Indices()) {
    EXPECT_FALSE(Widget<QRadioButton>(window, form.optMode[i])->isChecked()) << i;
  }
  EXPECT_FALSE(window.WidgetFor(form.btnCancel)->isEnabled());
  EXPECT_EQ(window.windowTitle(), "Sample Settings (syncing)");
  // Each handler ran once, inside its setter, and never again from the widget.
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(listClicks, 1);
  EXPECT_EQ(comboClicks, 1);
  EXPECT_EQ(checkClicks, 1);
  // One call for choosing option 2, none for option 0 losing its choice and none for the clearing.
  EXPECT_EQ(optionClicks, 1);
}

// Acts on each widget as a user would and records the handlers in one list, so that order, count
// and the values seen inside the handlers are checked together.
TEST_F(ViewTest, UserInputOnWidgetsRunsTheModelsHandlers) {
  FormWindow window(form);
  std::vector<std::string> events;
  form.btnOk.OnClick = [&] { events.push_back("ok"); };
  // Reads the value inside the handler: the box started at 1, so the click must already have
  // stored 0.
  form.chkBackup.OnClick = [&] { events.push_back("check " + std::to_string(form.chkBackup.Value())); };
  form.optMode[1].OnClick = [&] { events.push_back("option 1"); };
  form.txtName.OnChange = [&] { events.push_back("change " + form.txtName.Text()); };
  form.cboList.OnClick = [&] { events.push_back("combo " + form.cboList.Text()); };
  form.lblName.OnMouseDown = [&](int button, int shift) {
    events.push_back("label " + std::to_string(button) + " " + std::to_string(shift));
  };
  form.ListMain.OnClick = [&] { events.push_back("list " + std::to_string(form.ListMain.SelCount())); };

  Widget<QPushButton>(window, form.btnOk)->click();
  Widget<QCheckBox>(window, form.chkBackup)->click();
  Widget<QRadioButton>(window, form.optMode[1])->click();
  QKeyEvent key(QEvent::KeyPress, Qt::Key_S, Qt::NoModifier, QStringLiteral("s"));
  auto* edit = Widget<QLineEdit>(window, form.txtName);
  // Behind the last letter of "Lumo", so the typed s makes "Lumos".
  edit->setCursorPosition(4);
  QApplication::sendEvent(edit, &key);
  // Qt emits activated for a user's choice only, not when code sets the index, so the signal is
  // sent by hand. Row 1 is "Weekly".
  emit Widget<QComboBox>(window, form.cboList)->activated(1);
  // The handler gets the right button as 2 and the keys as a sum, Shift 1 and Ctrl 2, hence "label
  // 2 3".
  Press(window.WidgetFor(form.lblName), QPoint(2, 2), Qt::ControlModifier | Qt::ShiftModifier,
        Qt::RightButton);
  auto* list = Widget<QListView>(window, form.ListMain);
  window.show();
  QCoreApplication::processEvents();
  // The current line is 1, so a Shift press on row 3 selects rows 1 to 3, and SelCount is 3.
  Press(list->viewport(), RowRect(list, 3).center(), Qt::ShiftModifier);

  EXPECT_EQ(events, (std::vector<std::string>{"ok", "check 0", "option 1", "change Lumos",
                                              "combo Weekly", "label 2 3", "list 3"}));
  // Choosing option 1 took the choice away from option 0 in the model too.
  EXPECT_FALSE(form.optMode[0].Value());
  window.Flush();
  EXPECT_EQ(list->selectionModel()->selectedIndexes().size(), 3)
      << "the widget shows the model's range";
}

TEST_F(ViewTest, DisabledFormDisablesTheWindowAndItsMenus) {
  FormWindow window(form);
  int saves = 0;
  form.mnuSave->OnClick = [&] { ++saves; };
  // Shows that the action works while the form is enabled, so the unchanged count later means a
  // refusal.
  window.ActionFor(*form.mnuSave)->trigger();
  EXPECT_EQ(saves, 1);
  form.SetEnabled(false);
  window.Flush();
  EXPECT_FALSE(window.isEnabled());
  EXPECT_FALSE(window.menuBar()->isEnabled());
  window.ActionFor(*form.mnuSave)->trigger();
  EXPECT_EQ(saves, 1) << "the model refuses even when the action fires";
  form.mnuSave->SetCaption("&Save now");
  form.mnuSave->SetEnabled(false);
  // Read without a Flush: changes to a menu item reach its action at once.
  EXPECT_EQ(window.ActionFor(*form.mnuSave)->text(), "&Save now");
  EXPECT_FALSE(window.ActionFor(*form.mnuSave)->isEnabled());
}

// The close box goes through the form's OnQueryUnload. A nonzero value left in its first argument
// keeps the window open and the form loaded.
TEST_F(ViewTest, CloseBoxAsksTheFormAndStaysOpenWhenCancelled) {
  FormWindow window(form);
  bool finished = false;
  window.onFinished = [&] { finished = true; };
  int cancel = 1;
  form.OnQueryUnload = [&](int& c, int mode) {
    EXPECT_EQ(mode, kUnloadFormControlMenu);
    // The argument is a reference, so this assignment is the handler's answer. The test changes
    // cancel between the two attempts.
    c = cancel;
  };
  window.show();
  EXPECT_FALSE(window.close());
  EXPECT_FALSE(finished);
  EXPECT_FALSE(form.Closed());
  cancel = 0;
  EXPECT_TRUE(window.close());
  // onFinished runs on the close that succeeds; the refused one before it left the flag false.
  EXPECT_TRUE(finished);
  EXPECT_TRUE(form.Closed());
}

// End is called while the button's click is still being handled. The checks follow a pass of the
// event loop, so the window need not be finished before the handler returns.
TEST_F(ViewTest, EndFromAHandlerFinishesTheWindow) {
  FormWindow window(form);
  bool finished = false;
  window.onFinished = [&] { finished = true; };
  form.btnCancel.OnClick = [&] { form.End(); };
  window.show();
  Widget<QPushButton>(window, form.btnCancel)->click();
  QCoreApplication::processEvents();
  EXPECT_TRUE(finished);
  EXPECT_FALSE(window.isVisible());
}

TEST_F(ViewTest, TimerTicksThroughTheModel) {
  FormWindow window(form);
  int ticks = 0;
  form.tmrPoll.OnTimer = [&] { ++ticks; };
  // Replaces the form's interval of one second. The running QTimer gets the new one at Flush.
  form.tmrPoll.SetInterval(1);
  window.Flush();
  QElapsedTimer waited;
  waited.start();
  while (ticks == 0 && waited.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  // The wait ends at the first tick or after five seconds, so a timer that never fires fails here
  // and does not hang the test.
  EXPECT_GT(ticks, 0);
  form.tmrPoll.SetEnabled(false);
  window.Flush();
  EXPECT_FALSE(window.TimerFor(form.tmrPoll)->isActive());
}

TEST_F(ViewTest, FocusMovesBetweenModelAndWidgets) {
  FormWindow window(form);
  window.show();
  window.activateWindow();
  // A widget has the focus only while its window is the active one, and offscreen no user brings
  // the window to the front.
  QApplication::setActiveWindow(&window);
  QCoreApplication::processEvents();
  std::vector<std::string> events;
  form.txtName.OnLostFocus = [&] { events.push_back("name lost"); };
  form.txtNotes.OnGotFocus = [&] { events.push_back("notes got"); };
  form.txtNotes.OnLostFocus = [&] { events.push_back("notes lost"); };
  form.txtName.SetFocus();
  window.Flush();
  EXPECT_TRUE(window.WidgetFor(form.txtName)->hasFocus());
  // Drops what the first placing of the focus reported, so only the two moves below are compared.
  events.clear();
  // The user moves on: the model hears it as it would from a click.
  window.WidgetFor(form.txtNotes)->setFocus(Qt::TabFocusReason);
  // The model follows at once, with no Flush: that is needed only in the other direction.
  EXPECT_EQ(form.ActiveControl(), &form.txtNotes);
  // And code moves the focus back, the widget follows.
  form.txtName.SetFocus();
  window.Flush();
  EXPECT_TRUE(window.WidgetFor(form.txtName)->hasFocus());
  // The first two come from the user's move and the last from the move back. No handler is set for
  // txtName getting the focus, so that leaves no entry.
  EXPECT_EQ(events, (std::vector<std::string>{"name lost", "notes got", "notes lost"}));
}

// The key goes to the window and not to the button, so the click can come only from btnOk being
// the default.
TEST_F(ViewTest, EnterPressesTheDefaultButton) {
  FormWindow window(form);
  int oks = 0;
  form.btnOk.OnClick = [&] { ++oks; };
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(&window, &enter);
  EXPECT_EQ(oks, 1);
  form.btnOk.SetEnabled(false);
  // No Flush stands between disabling and pressing, and the press must already do nothing.
  QApplication::sendEvent(&window, &enter);
  EXPECT_EQ(oks, 1);
}

// Moves an option out of the frame and onto the form. Its radio button has to change both parent
// and button group, or choosing it would still clear the choice in the frame.
TEST_F(ViewTest, ControlMovedIntoAFrameFollowsWithItsOptionGroup) {
  FormWindow window(form);
  OptionButton& moved = form.optMode[2];
  // A null container means the form itself.
  moved.SetContainer(nullptr);
  window.Flush();
  auto* radio = Widget<QRadioButton>(window, moved);
  EXPECT_NE(radio->parentWidget(), window.WidgetFor(form.fraMode));
  EXPECT_NE(radio->group(), Widget<QRadioButton>(window, form.optMode[0])->group());
  // Now in a group of its own on the form: choosing it leaves the frame's choice alone.
  EXPECT_TRUE(moved.UserClick());
  EXPECT_TRUE(form.optMode[0].Value());
  window.Flush();
  EXPECT_TRUE(radio->isChecked());
  // Two buttons are checked at once, which Qt allows only because they are in different groups.
  EXPECT_TRUE(Widget<QRadioButton>(window, form.optMode[0])->isChecked());
}

// Run blocks in the event loop until the form closes, so the closing has to be arranged before
// that, from OnLoad.
TEST_F(ViewTest, RunLoadsShowsAndReturnsWhenTheFormCloses) {
  int loads = 0;
  form.OnLoad = [&] {
    ++loads;
    // Once the window is up, the user presses the close box.
    QTimer::singleShot(0, [] {
      for (QWidget* top : QApplication::topLevelWidgets()) {
        // Other top-level widgets are passed over; only a visible FormWindow is closed.
        if (top->isVisible() && dynamic_cast<FormWindow*>(top) != nullptr) top->close();
      }
    });
  };
  EXPECT_EQ(forms::Run(form), 0);
  EXPECT_EQ(loads, 1);
  EXPECT_TRUE(form.Closed());
}

// Nothing here would close a window, so a Run that entered its event loop after End would never
// return.
TEST_F(ViewTest, RunReturnsAtOnceWhenLoadEndsTheProgram) {
  form.OnLoad = [&] { form.End(); };
  EXPECT_EQ(forms::Run(form), 0);
  EXPECT_TRUE(form.Ended());
}

}  // namespace
}  // namespace brindle::forms::qt

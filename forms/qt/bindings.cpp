#include "forms/qt/bindings.h"

#include <algorithm>
#include <cstdint>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStringList>
#include <QTextDocument>
#include <QTimer>

#include "forms/accessible_names.h"
#include "forms/qt/editor_text.h"
#include "forms/qt/fonts.h"
#include "forms/qt/list_lines.h"
#include "forms/qt/widgets.h"

namespace brindle::forms::qt {

QString ToQt(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string FromQt(const QString& text) { return text.toUtf8().toStdString(); }

int ShiftMask(Qt::KeyboardModifiers modifiers) {
  int mask = 0;
  if (modifiers & Qt::ShiftModifier) mask |= kShiftMask;
  if (modifiers & Qt::ControlModifier) mask |= kCtrlMask;
  if (modifiers & Qt::AltModifier) mask |= kAltMask;
  return mask;
}

int ButtonNumber(Qt::MouseButton button) {
  switch (button) {
    case Qt::RightButton:
      return kRightButton;
    case Qt::MiddleButton:
      return kMiddleButton;
    default:
      return kLeftButton;
  }
}

QString WithoutAccessKeys(const QString& caption) {
  return ToQt(forms::WithoutAccessKeys(FromQt(caption)));
}

namespace {

// Brings a combo box's lines in line with the model's, each shown as show(i) gives it;
// an unchanged head stays, so a list that grows line by line is not rebuilt each time.
template <class Show>
void SyncLines(QComboBox* widget, int want, const Show& show) {
  int keep = 0;
  const int have = widget->count();
  while (keep < want && keep < have && widget->itemText(keep) == show(keep)) ++keep;
  for (int i = have - 1; i >= keep; --i) widget->removeItem(i);
  // The new tail goes in as one insertion rather than a layout per line.
  QStringList tail;
  tail.reserve(want - keep);
  for (int i = keep; i < want; ++i) tail << show(i);
  if (!tail.isEmpty()) widget->addItems(tail);
}

void BindTextBox(ControlBinding& b, TextBox& box, const BindContext& context) {
  if (box.MultiLine()) {
    auto* edit = new QPlainTextEdit(context.parent);
    edit->setTabChangesFocus(true);
    // The forms leave a pixel inside the frame; Qt's wider default margin would push the
    // line of a box one row high out of view.
    edit->document()->setDocumentMargin(1);
    b.widget = edit;
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [&box, edit, push = &b.push] {
      if (!box.UserType(FromEditor(*edit))) (*push)();
    });
    b.push = [&box, edit] {
      const QSignalBlocker block(edit);
      if (FromEditor(*edit) != box.Text()) edit->setPlainText(ToEditor(box.Text()));
      edit->setReadOnly(box.Locked());
    };
    return;
  }
  auto* edit = new QLineEdit(context.parent);
  b.widget = edit;
  QObject::connect(edit, &QLineEdit::textEdited, edit, [&box, push = &b.push](const QString& text) {
    if (!box.UserType(FromQt(text))) (*push)();
  });
  b.push = [&box, edit] {
    const QSignalBlocker block(edit);
    if (FromQt(edit->text()) != box.Text()) edit->setText(ToQt(box.Text()));
    edit->setReadOnly(box.Locked());
  };
}

// The field a label names hears of the label's new caption at once (its own push runs
// only when the field changes). QLabel's buddy makes the pair known to Qt as well; a
// caption with an "&" left in it would turn into a shortcut, so that one goes without.
void NameField(const Label& label, QLabel& widget,
               const std::function<QWidget*(const Control&)>& widgetFor) {
  const Control* field = LabelledField(label);
  QWidget* fieldWidget = field != nullptr && widgetFor ? widgetFor(*field) : nullptr;
  widget.setBuddy(widget.text().contains(u'&') ? nullptr : fieldWidget);
  if (fieldWidget == nullptr) return;
  const QString name = ToQt(AccessibleName(*field));
  if (fieldWidget->accessibleName() != name) fieldWidget->setAccessibleName(name);
}

void BindLabel(ControlBinding& b, Label& label, const BindContext& context) {
  auto* widget = new ClickLabel(context.parent);
  widget->setWordWrap(true);
  widget->setTextFormat(Qt::PlainText);
  widget->onPress = [&label](QMouseEvent* event) {
    label.UserMouseDown(ButtonNumber(event->button()), ShiftMask(event->modifiers()));
  };
  b.widget = widget;
  b.push = [&label, widget, widgetFor = context.widgetFor] {
    const QString caption = WithoutAccessKeys(ToQt(label.Caption()));
    widget->setText(caption);
    NameField(label, *widget, widgetFor);
    Qt::Alignment align = Qt::AlignTop;
    switch (label.TextAlign()) {
      case Alignment::kLeft: align |= Qt::AlignLeft; break;
      case Alignment::kRight: align |= Qt::AlignRight; break;
      case Alignment::kCenter: align |= Qt::AlignHCenter; break;
    }
    widget->setAlignment(align);
    QPalette palette;  // empty: the colours of the container
    if (const std::int32_t color = label.ForeColor(); color >= 0) {
      palette.setColor(QPalette::WindowText,
                       QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF));
    }
    widget->setPalette(palette);
  };
}

void BindButton(ControlBinding& b, CommandButton& button, const BindContext& context) {
  auto* widget = new QPushButton(context.parent);
  widget->setAutoDefault(false);
  QObject::connect(widget, &QPushButton::clicked, widget, [&button] { button.UserClick(); });
  b.widget = widget;
  b.push = [&button, widget] {
    widget->setText(ToQt(button.Caption()));
    widget->setDefault(button.Default());
  };
}

void BindCheckBox(ControlBinding& b, CheckBox& box, const BindContext& context) {
  auto* widget = new QCheckBox(context.parent);
  QObject::connect(widget, &QCheckBox::clicked, widget, [&box, push = &b.push] {
    box.UserClick();
    (*push)();
  });
  b.widget = widget;
  b.push = [&box, widget] {
    const QSignalBlocker block(widget);
    widget->setText(ToQt(box.Caption()));
    widget->setChecked(box.Value() != 0);
  };
}

void BindOption(ControlBinding& b, OptionButton& option, const BindContext& context) {
  auto* widget = new QRadioButton(context.parent);
  QObject::connect(widget, &QRadioButton::clicked, widget, [&option, push = &b.push] {
    option.UserClick();
    (*push)();
  });
  b.widget = widget;
  b.push = [&option, widget, groupFor = context.groupFor] {
    const QSignalBlocker block(widget);
    widget->setText(ToQt(option.Caption()));
    // A button moved to another container joins that container's group.
    QButtonGroup* group = groupFor(option.Container());
    if (widget->group() != group) {
      if (widget->group() != nullptr) widget->group()->removeButton(widget);
      group->addButton(widget);
    }
    if (widget->isChecked() != option.Value()) {
      // An exclusive group will not let its checked button go; the model may hold a
      // group with nothing chosen.
      group->setExclusive(false);
      widget->setChecked(option.Value());
      group->setExclusive(true);
    }
  };
}

// Extended mode: the lines the model has selected become the widget's selection, in
// runs of neighbouring lines rather than one range per line.
void SyncExtendedSelection(const ListBox& list, const ListLines& rows,
                           QItemSelectionModel& selection) {
  QItemSelection want;
  const int count = std::min(rows.rowCount(), list.ListCount());
  for (int i = 0; i < count; ++i) {
    if (!list.Selected(i)) continue;
    int last = i;
    while (last + 1 < count && list.Selected(last + 1)) ++last;
    want.select(rows.index(i), rows.index(last));
    i = last;
  }
  if (selection.selection() != want) selection.select(want, QItemSelectionModel::ClearAndSelect);
}

void BindList(ControlBinding& b, ListBox& list, const BindContext& context) {
  auto* widget = new ModelList(context.parent);
  auto* rows = new ListLines(list, widget);
  widget->setModel(rows);
  // The list boxes the forms were laid out for cut long lines off at the right edge.
  widget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Every line is one row (OneRow), so the view sizes every row from the first one: a
  // list of thousands of programs lays out in the time of a few, and only the rows it
  // draws have their texts made.
  widget->setUniformItemSizes(true);
  widget->onClickLine = [&list, push = &b.push](int row, int shift) {
    list.UserClickLine(row, shift);
    (*push)();
  };
  b.widget = widget;
  b.push = [&list, widget, rows] {
    const QSignalBlocker block(widget);
    QItemSelectionModel* selection = widget->selectionModel();
    const QSignalBlocker blockModel(selection);
    widget->setSelectionMode(list.SelectionMode() == MultiSelect::kExtended
                                 ? QAbstractItemView::ExtendedSelection
                                 : QAbstractItemView::SingleSelection);
    // A push for a new selection or state of a list of thousands reads none of its lines.
    rows->Sync();
    const int current = list.ListIndex();
    if (list.SelectionMode() == MultiSelect::kNone) {
      // At most the current line is selected: no need to visit every row.
      const QModelIndex want =
          current >= 0 && list.Selected(current) ? rows->index(current) : QModelIndex();
      const QModelIndexList have = selection->selectedIndexes();
      if (!want.isValid() && !have.isEmpty()) selection->clearSelection();
      if (want.isValid() && (have.size() != 1 || have.front() != want)) {
        selection->select(want, QItemSelectionModel::ClearAndSelect);
      }
    } else {
      SyncExtendedSelection(list, *rows, *selection);
    }
    if (current >= 0) {
      selection->setCurrentIndex(rows->index(current), QItemSelectionModel::NoUpdate);
      widget->scrollTo(rows->index(current));
    } else {
      selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    widget->viewport()->update();
  };
  b.pushLine = [rows](int line) { rows->LineChanged(line); };
}

void BindCombo(ControlBinding& b, ComboBox& combo, const BindContext& context) {
  auto* widget = new QComboBox(context.parent);
  widget->setInsertPolicy(QComboBox::NoInsert);
  QObject::connect(widget, &QComboBox::activated, widget, [&combo, push = &b.push](int index) {
    combo.UserChoose(index);
    (*push)();
  });
  b.widget = widget;
  b.push = [&combo, widget, push = &b.push] {
    const QSignalBlocker block(widget);
    const bool editable = combo.Style() == ComboStyle::kDropDownCombo;
    if (widget->isEditable() != editable) {
      widget->setEditable(editable);
      if (editable) {
        widget->setCompleter(nullptr);
        QObject::connect(widget->lineEdit(), &QLineEdit::textEdited, widget,
                         [&combo, push](const QString& text) {
                           if (!combo.UserType(FromQt(text))) (*push)();
                         });
      }
    }
    SyncLines(widget, combo.ListCount(), [&combo](int i) { return ToQt(combo.List(i)); });
    if (widget->currentIndex() != combo.ListIndex()) widget->setCurrentIndex(combo.ListIndex());
    if (editable) {
      const QSignalBlocker blockEdit(widget->lineEdit());
      if (FromQt(widget->currentText()) != combo.Text()) widget->setEditText(ToQt(combo.Text()));
    }
  };
}

void BindFrame(ControlBinding& b, Frame& frame, const BindContext& context) {
  auto* widget = new QGroupBox(context.parent);
  b.widget = widget;
  b.push = [&frame, widget] {
    widget->setTitle(ToQt(frame.Caption()));
    if (frame.BackColor() >= 0) {
      QPalette palette = widget->palette();
      const std::int32_t color = frame.BackColor();
      palette.setColor(QPalette::Window,
                       QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF));
      widget->setPalette(palette);
      widget->setAutoFillBackground(true);
    } else {
      widget->setPalette(QPalette());
      widget->setAutoFillBackground(false);
    }
  };
}

void BindImage(ControlBinding& b, Image& image, const BindContext& context) {
  auto* widget = new QLabel(context.parent);
  widget->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  b.widget = widget;
  b.push = [&image, widget] {
    widget->setScaledContents(image.Stretch());
    if (image.Picture().empty()) {
      widget->clear();
    } else {
      widget->setPixmap(QPixmap(ToQt(image.Picture())));
    }
  };
}

// Where a field was, and the name of its own it had, when its label was last looked for.
struct Placement {
  const Frame* container = nullptr;
  Rect rect{-1, -1, -1, -1};
  std::string own;
  bool operator!=(const Placement& o) const {
    return container != o.container || rect.left != o.rect.left || rect.top != o.rect.top ||
           rect.width != o.rect.width || rect.height != o.rect.height || own != o.own;
  }
};

std::string OwnName(const Control& control) {
  return control.Kind() == ControlKind::kTextBox
             ? static_cast<const TextBox&>(control).OwnAccessibleName()
             : std::string();
}

void BindTimer(ControlBinding& b, Timer& timer, const BindContext& context) {
  auto* qtimer = new QTimer(context.owner);
  QObject::connect(qtimer, &QTimer::timeout, qtimer, [&timer] { timer.Tick(); });
  b.timer = qtimer;
  b.push = [&timer, qtimer] {
    const bool run = timer.Enabled() && timer.Interval() > 0;
    if (!run) {
      qtimer->stop();
    } else if (!qtimer->isActive() || qtimer->interval() != timer.Interval()) {
      qtimer->start(timer.Interval());
    }
  };
}

}  // namespace

std::unique_ptr<ControlBinding> Bind(Control& control, const BindContext& context) {
  auto b = std::make_unique<ControlBinding>();
  b->control = &control;
  switch (control.Kind()) {
    case ControlKind::kTextBox: BindTextBox(*b, static_cast<TextBox&>(control), context); break;
    case ControlKind::kLabel: BindLabel(*b, static_cast<Label&>(control), context); break;
    case ControlKind::kCommandButton:
      BindButton(*b, static_cast<CommandButton&>(control), context);
      break;
    case ControlKind::kCheckBox: BindCheckBox(*b, static_cast<CheckBox&>(control), context); break;
    case ControlKind::kOptionButton:
      BindOption(*b, static_cast<OptionButton&>(control), context);
      break;
    case ControlKind::kListBox: BindList(*b, static_cast<ListBox&>(control), context); break;
    case ControlKind::kComboBox: BindCombo(*b, static_cast<ComboBox&>(control), context); break;
    case ControlKind::kFrame: BindFrame(*b, static_cast<Frame&>(control), context); break;
    case ControlKind::kLine:
      b->widget = new LineWidget(static_cast<Line&>(control), context.px, context.parent);
      b->push = [] {};
      break;
    case ControlKind::kImage: BindImage(*b, static_cast<Image&>(control), context); break;
    case ControlKind::kTimer: BindTimer(*b, static_cast<Timer&>(control), context); break;
  }
  if (b->widget == nullptr) return b;
  // Every widget: container and font, its own properties, then place and state.
  QWidget* widget = b->widget;
  std::function<void()> own = std::move(b->push);
  const QFont normal = widget->font();
  b->push = [&control, widget, own = std::move(own), px = context.px, scale = context.scale,
             parentFor = context.parentFor, normal, placed = Placement{}]() mutable {
    if (QWidget* parent = parentFor(control); parent != widget->parentWidget()) {
      widget->setParent(parent);
    }
    const double points = control.FontSize() > 0 ? control.FontSize() : normal.pointSizeF();
    QFont font = normal;
    if (control.FixedFont()) {
      font = FixedPitchFont(points, scale);
    } else if (control.FontSize() > 0) {
      font.setPointSizeF(points);
    }
    // Most widgets keep the font they inherit; setting it again would only send them
    // through a font change each.
    if (widget->font() != font) widget->setFont(font);
    own();
    const Rect& r = control.Geometry();
    // A field's label is looked for again only when the field has moved or its own name
    // changed; the label itself passes on a new caption (NameField).
    if (Placement now{control.Container(), r, OwnName(control)};
        !IsLabelledKind(control.Kind()) || placed != now) {
      placed = std::move(now);
      const QString name = ToQt(AccessibleName(control));
      if (widget->accessibleName() != name) widget->setAccessibleName(name);
    }
    // A side that the model leaves open takes the widget's natural size, which needs the
    // caption and font in place first.
    const QSize natural = r.width > 0 && r.height > 0
                              ? QSize(1, 1)
                              : widget->sizeHint().expandedTo(QSize(1, 1));
    widget->setGeometry(px(r.left), px(r.top),
                        r.width > 0 ? std::max(1, px(r.width)) : natural.width(),
                        r.height > 0 ? std::max(1, px(r.height)) : natural.height());
    widget->setEnabled(control.Enabled());
    widget->setVisible(control.Visible());
  };
  return b;
}

}  // namespace brindle::forms::qt

#include "forms/qt/form_window.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace brindle::forms::qtview {

FormWindow::FormWindow(Form& form, QWidget* parent) : QMainWindow(parent), form_(form) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen != nullptr && screen->logicalDotsPerInch() > 0) {
    scale_ = screen->logicalDotsPerInch() / 96.0;
  }
  // The forms were laid out for an 8-point dialog font; the point size follows the
  // screen's dpi as the geometry does.
  QFont font = QApplication::font();
  font.setPointSizeF(8.25);
  setFont(font);

  client_ = new QWidget(this);
  client_->setObjectName(QStringLiteral("client"));
  setCentralWidget(client_);
  menuBar()->setNativeMenuBar(false);

  BuildControls();
  BuildMenus();

  const QSize client(Px(form_.ClientWidth()), Px(form_.ClientHeight()));
  if (form_.FixedBorder()) {
    client_->setFixedSize(client);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
  } else {
    client_->setMinimumSize(client);
  }
  if (form_.Left() != 0 || form_.Top() != 0) move(Px(form_.Left()), Px(form_.Top()));

  form_.SetObserver([this] {
    formPending_ = true;
    Schedule(nullptr);
  });
  connect(qApp, &QApplication::focusChanged, this, &FormWindow::OnFocusChanged);

  PushAll();
  PushForm();
  PushFocus();
}

FormWindow::~FormWindow() {
  disconnect(qApp, &QApplication::focusChanged, this, &FormWindow::OnFocusChanged);
  form_.SetObserver(nullptr);
  for (auto& binding : bindings_) {
    binding->control->SetObserver(nullptr);
    if (binding->control->Kind() == ControlKind::kListBox) {
      static_cast<ListBox*>(binding->control)->SetLineObserver(nullptr);
    }
  }
  for (auto& [item, action] : actions_) const_cast<MenuItem*>(item)->SetObserver(nullptr);
  // The widgets go before the bindings that their signal handlers point into.
  delete client_;
  client_ = nullptr;
}

int FormWindow::Px(int pixels96) const {
  return static_cast<int>(std::lround(pixels96 * scale_));
}

QWidget* FormWindow::WidgetFor(const Control& control) const {
  auto it = byControl_.find(&control);
  return it == byControl_.end() ? nullptr : it->second->widget;
}

QTimer* FormWindow::TimerFor(const Control& control) const {
  auto it = byControl_.find(&control);
  return it == byControl_.end() ? nullptr : it->second->timer;
}

QAction* FormWindow::ActionFor(const MenuItem& item) const {
  auto it = actions_.find(&item);
  return it == actions_.end() ? nullptr : it->second.data();
}

QMenu* FormWindow::MenuFor(const MenuItem& item) const {
  auto it = menus_.find(&item);
  return it == menus_.end() ? nullptr : it->second.data();
}

QButtonGroup* FormWindow::GroupFor(const Frame* container) {
  QButtonGroup*& group = groups_[container];
  if (group == nullptr) {
    group = new QButtonGroup(this);
    group->setExclusive(true);
  }
  return group;
}

QWidget* FormWindow::ParentFor(const Control& control) const {
  if (control.Container() != nullptr) {
    if (QWidget* frame = WidgetFor(*control.Container())) return frame;
  }
  return client_;
}

void FormWindow::BuildControls() {
  // Frames first, so that every control is created inside its container and the
  // creation order (the tab order) holds among siblings.
  std::vector<Control*> order;
  for (Control* control : form_.Controls()) {
    if (control->Kind() == ControlKind::kFrame) order.push_back(control);
  }
  for (Control* control : form_.Controls()) {
    if (control->Kind() != ControlKind::kFrame) order.push_back(control);
  }
  for (Control* control : order) {
    BindContext context;
    // Created in place: moving a widget into its frame later costs more than making it.
    context.parent = ParentFor(*control);
    context.owner = this;
    context.px = [this](int pixels) { return Px(pixels); };
    context.scale = scale_;
    context.groupFor = [this](const Frame* frame) { return GroupFor(frame); };
    context.parentFor = [this](const Control& c) { return ParentFor(c); };
    context.widgetFor = [this](const Control& c) { return WidgetFor(c); };
    auto binding = Bind(*control, context);
    byControl_[control] = binding.get();
    Binding* raw = binding.get();
    control->SetObserver([this, raw] { Schedule(raw); });
    if (control->Kind() == ControlKind::kListBox) {
      static_cast<ListBox*>(control)->SetLineObserver(
          [this, raw](int line) { ScheduleLine(raw, line); });
    }
    bindings_.push_back(std::move(binding));
  }
}

void FormWindow::PushAll() {
  ++pushDepth_;
  // The first push moves a frame created before its own container into it.
  for (auto& binding : bindings_) binding->push();
  // Later controls sit on top, as they were drawn last.
  for (Control* control : form_.Controls()) {
    if (QWidget* widget = WidgetFor(*control)) widget->raise();
  }
  --pushDepth_;
}

void FormWindow::BuildMenus() {
  for (const auto& top : form_.Menus()) {
    MenuItem& item = *top;
    QMenu* menu = menuBar()->addMenu(ToQt(item.Caption()));
    menus_[&item] = menu;
    actions_[&item] = menu->menuAction();
    // A menu's own Click runs as it opens, where programs set up its items.
    connect(menu, &QMenu::aboutToShow, this, [&item] { item.UserClick(); });
    AddMenuItems(menu, item);
  }
  for (auto& [item, action] : actions_) {
    const MenuItem* key = item;
    auto update = [this, key] {
      QAction* a = ActionFor(*key);
      if (a == nullptr) return;
      if (key->Caption() != "-") a->setText(ToQt(key->Caption()));
      a->setEnabled(key->Enabled());
      a->setVisible(key->Visible());
    };
    update();
    const_cast<MenuItem*>(key)->SetObserver(update);
  }
}

void FormWindow::AddMenuItems(QMenu* menu, MenuItem& parent) {
  for (const auto& child : parent.Items()) {
    MenuItem& item = *child;
    if (item.Caption() == "-") {
      actions_[&item] = menu->addSeparator();
    } else if (!item.Items().empty()) {
      QMenu* sub = menu->addMenu(ToQt(item.Caption()));
      menus_[&item] = sub;
      actions_[&item] = sub->menuAction();
      connect(sub, &QMenu::aboutToShow, this, [&item] { item.UserClick(); });
      AddMenuItems(sub, item);
    } else {
      QAction* action = menu->addAction(ToQt(item.Caption()));
      actions_[&item] = action;
      connect(action, &QAction::triggered, this, [&item] { item.UserClick(); });
    }
  }
}

void FormWindow::Schedule(Binding* binding) {
  if (binding != nullptr &&
      std::find(pending_.begin(), pending_.end(), binding) == pending_.end()) {
    pending_.push_back(binding);
  }
  if (flushQueued_) return;
  flushQueued_ = true;
  QMetaObject::invokeMethod(this, [this] { Flush(); }, Qt::QueuedConnection);
}

void FormWindow::ScheduleLine(Binding* binding, int line) {
  // Typing changes the same line again and again before the next push.
  if (pendingLines_.empty() || pendingLines_.back() != std::make_pair(binding, line)) {
    pendingLines_.emplace_back(binding, line);
  }
  Schedule(nullptr);
}

void FormWindow::Flush() {
  flushQueued_ = false;
  std::vector<Binding*> pending;
  pending.swap(pending_);
  std::vector<std::pair<Binding*, int>> lines;
  lines.swap(pendingLines_);
  ++pushDepth_;
  for (Binding* binding : pending) binding->push();
  // A list pushed whole above already shows its lines; its line indices may be stale.
  for (const auto& [binding, line] : lines) {
    if (std::find(pending.begin(), pending.end(), binding) == pending.end()) {
      binding->pushLine(line);
    }
  }
  --pushDepth_;
  if (formPending_) {
    formPending_ = false;
    PushForm();
    PushFocus();
  }
}

void FormWindow::PushForm() {
  ++pushDepth_;
  setWindowTitle(ToQt(form_.Caption()));
  // Disabling the window takes the menu bar with it.
  setEnabled(form_.Enabled());
  const QSize client(Px(form_.ClientWidth()), Px(form_.ClientHeight()));
  if (form_.FixedBorder()) {
    client_->setFixedSize(client);
  } else {
    client_->setMinimumSize(client);
  }
  --pushDepth_;
  if ((form_.Closed() || form_.Ended()) && !finishing_) {
    finishing_ = true;
    close();
    if (onFinished) onFinished();
  }
}

void FormWindow::PushFocus() {
  Control* active = form_.ActiveControl();
  if (active == nullptr) return;
  QWidget* widget = WidgetFor(*active);
  if (widget != nullptr && !widget->hasFocus()) {
    ++pushDepth_;
    widget->setFocus(Qt::OtherFocusReason);
    --pushDepth_;
  }
}

FormWindow::Binding* FormWindow::BindingOf(QWidget* widget) const {
  for (; widget != nullptr && widget != this; widget = widget->parentWidget()) {
    for (const auto& binding : bindings_) {
      if (binding->widget == widget) return binding.get();
    }
  }
  return nullptr;
}

void FormWindow::OnFocusChanged(QWidget* old, QWidget* now) {
  if (pushDepth_ > 0 || finishing_) return;
  // Switching to another window is not a focus change inside the form.
  if (now == nullptr || now->window() != this) return;
  Binding* to = BindingOf(now);
  if (to != nullptr) {
    to->control->UserFocus();
    return;
  }
  Binding* from = old != nullptr ? BindingOf(old) : nullptr;
  if (from != nullptr && from->control->Kind() == ControlKind::kTextBox) {
    static_cast<TextBox*>(from->control)->UserLeave();
  }
}

void FormWindow::closeEvent(QCloseEvent* event) {
  if (finishing_) {
    event->accept();
    return;
  }
  if (form_.UserClose()) {
    finishing_ = true;
    event->accept();
    if (onFinished) onFinished();
    return;
  }
  event->ignore();
}

void FormWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    for (Control* control : form_.Controls()) {
      if (control->Kind() != ControlKind::kCommandButton) continue;
      auto* button = static_cast<CommandButton*>(control);
      if (!button->Default() || !button->TakesInput()) continue;
      // As with a click of the mouse the focus goes to the button first, so that the
      // field being left does its lost-focus work (storing what was typed) before the
      // click runs.
      EventScope scope(form_);
      button->UserFocus();
      if (button->UserClick()) {
        event->accept();
        return;
      }
    }
  }
  QMainWindow::keyPressEvent(event);
}

}  // namespace brindle::forms::qtview

/*
 * Turns a form model into a live window and keeps the two in step. Construction binds each
 * control, builds the menus, attaches both to the view core and then pushes the model's state into
 * the widgets. Afterwards model changes travel through the core to the push functions, while focus
 * moves, Enter and closing travel from Qt's events to the core. Lookups go by the address of the
 * control or menu item in maps filled only during construction, so one added to the model later
 * has no widget here.
 */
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

namespace brindle::forms::qt {

// The core's scheduling callback posts Flush to the event loop, so it runs after the current
// handler has returned. The window is the context of that call, so Qt drops a posted flush if the
// window is destroyed first.
FormWindow::FormWindow(Form& form, QWidget* parent)
    : QMainWindow(parent),
      form_(form),
      core_(form, MakePushes(),
            [this] { QMetaObject::invokeMethod(this, [this] { Flush(); }, Qt::QueuedConnection); }) {
  // The window's onFinished is read at the time of the call, so a caller may set it after
  // construction.
  core_.onFinished = [this] {
    if (onFinished) onFinished();
  };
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
  // A form without menus gets no menu bar at all: making one costs a start about a
  // millisecond (its extension button's icon), for a bar that would stay empty.
  if (!form_.Menus().empty()) menuBar()->setNativeMenuBar(false);

  BuildControls();
  BuildMenus();

  const QSize client(Px(form_.ClientWidth()), Px(form_.ClientHeight()));
  if (form_.FixedBorder()) {
    client_->setFixedSize(client);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // Holds the whole window to its size hint, so it fits the fixed client area plus any menu bar.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
  } else {
    client_->setMinimumSize(client);
  }
  if (form_.Left() != 0 || form_.Top() != 0) move(Px(form_.Left()), Px(form_.Top()));

  connect(qApp, &QApplication::focusChanged, this, &FormWindow::OnFocusChanged);

  // The first push moves a frame created before its own container into it.
  core_.PushAll();
  // Later controls sit on top, as they were drawn last.
  for (Control* control : form_.Controls()) {
    if (QWidget* widget = WidgetFor(*control)) widget->raise();
  }
  core_.PushForm();
}

FormWindow::~FormWindow() {
  // Deleting the focused widget can itself cause a focus change, which must not reach the handler
  // while the window is being torn down.
  disconnect(qApp, &QApplication::focusChanged, this, &FormWindow::OnFocusChanged);
  core_.Detach();
  // The widgets go before the bindings that their signal handlers point into.
  delete client_;
  client_ = nullptr;
}

// Rounds to the nearest pixel, halves away from zero: at a scale of 1.25, 10 becomes 12.5 and then
// 13.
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

// Makes the group on first use and stores it through the map reference. Null is a key like any
// other, so buttons without a frame share one group.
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

// The functions look bindings up when called, not now, because this runs before any control is
// bound. Pushing a control that was never bound makes at() throw.
ViewCore::Pushes FormWindow::MakePushes() {
  ViewCore::Pushes pushes;
  pushes.control = [this](Control& control) { byControl_.at(&control)->push(); };
  pushes.line = [this](ListBox& list, int line) { byControl_.at(&list)->pushLine(line); };
  pushes.form = [this] {
    PushForm();
    PushFocus();
  };
  pushes.menu = [this](MenuItem& item) { PushMenuItem(item); };
  pushes.close = [this] { close(); };
  return pushes;
}

void FormWindow::BuildControls() {
  for (Control* control : ViewCore::CreationOrder(form_)) {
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
    // The map borrows a pointer to a binding the vector owns; it stays valid as the vector grows,
    // since only the unique_ptr moves. The entry is made before the next control is created, so a
    // frame can serve as parent to those that follow.
    byControl_[control] = binding.get();
    bindings_.push_back(std::move(binding));
    core_.Attach(*control);
  }
}

void FormWindow::BuildMenus() {
  for (const auto& top : form_.Menus()) {
    MenuItem& item = *top;
    QMenu* menu = menuBar()->addMenu(ToQt(item.Caption()));
    menus_[&item] = menu;
    // Storing the menu's own action lets PushMenuItem treat menus and plain items alike.
    actions_[&item] = menu->menuAction();
    // A menu's own Click runs as it opens, where programs set up its items.
    connect(menu, &QMenu::aboutToShow, this, [&item] { item.UserClick(); });
    AddMenuItems(menu, item);
  }
  core_.AttachMenus();
}

void FormWindow::PushMenuItem(const MenuItem& item) {
  QAction* action = ActionFor(item);
  if (action == nullptr) return;
  if (item.Caption() != "-") action->setText(ToQt(item.Caption()));
  action->setEnabled(item.Enabled());
  action->setVisible(item.Visible());
}

void FormWindow::AddMenuItems(QMenu* menu, MenuItem& parent) {
  for (const auto& child : parent.Items()) {
    MenuItem& item = *child;
    // The dash is tested first, so such an item becomes a line even if it has children.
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

void FormWindow::PushForm() {
  setWindowTitle(ToQt(form_.Caption()));
  // Disabling the window takes the menu bar with it.
  setEnabled(form_.Enabled());
  const QSize client(Px(form_.ClientWidth()), Px(form_.ClientHeight()));
  if (form_.FixedBorder()) {
    client_->setFixedSize(client);
  } else {
    // For a resizable form the model's size is only a lower bound, so a window the user has
    // enlarged is not shrunk by a push.
    client_->setMinimumSize(client);
  }
}

void FormWindow::PushFocus() {
  Control* active = form_.ActiveControl();
  if (active == nullptr) return;
  QWidget* widget = WidgetFor(*active);
  if (widget != nullptr && !widget->hasFocus()) widget->setFocus(Qt::OtherFocusReason);
}

// Climbs from the widget towards the window and returns the nearest bound ancestor, so focus in an
// inner part of a compound widget counts as focus in its control, and a control in a frame is
// found before the frame.
FormWindow::Binding* FormWindow::BindingOf(QWidget* widget) const {
  for (; widget != nullptr && widget != this; widget = widget->parentWidget()) {
    for (const auto& binding : bindings_) {
      if (binding->widget == widget) return binding.get();
    }
  }
  return nullptr;
}

void FormWindow::OnFocusChanged(QWidget* old, QWidget* now) {
  // Focus moved by a push comes from the model, so it is not reported back as a move by the user.
  if (core_.Pushing() || core_.Finishing()) return;
  // Switching to another window is not a focus change inside the form.
  if (now == nullptr || now->window() != this) return;
  Binding* to = BindingOf(now);
  Binding* from = old != nullptr ? BindingOf(old) : nullptr;
  core_.FocusMoved(from != nullptr ? from->control : nullptr,
                   to != nullptr ? to->control : nullptr);
}

// The model's close push calls close(), which also arrives here, so the core decides in both cases
// whether the window may go.
void FormWindow::closeEvent(QCloseEvent* event) {
  if (core_.UserClose()) {
    event->accept();
  } else {
    event->ignore();
  }
}

void FormWindow::keyPressEvent(QKeyEvent* event) {
  // Enter gets here only if the focused widget left it unhandled. When the core presses no button,
  // the key takes Qt's usual path.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      core_.PressDefaultButton()) {
    event->accept();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

}  // namespace brindle::forms::qt

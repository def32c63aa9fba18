// A form model: the window of one program. A program's form derives from Form, holds its
// controls as members (registered here in creation order) and wires their handlers.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "forms/control.h"
#include "forms/controls.h"
#include "forms/services.h"

namespace brindle::forms {

class Form;

// A menu or menu item. Top-level menus belong to the form; items to their menu.
class MenuItem {
 public:
  MenuItem(Form& form, MenuItem* parent, std::string name, std::string caption);
  MenuItem(const MenuItem&) = delete;
  MenuItem& operator=(const MenuItem&) = delete;

  const std::string& Name() const { return name_; }
  // "&" marks the access key; "-" is a separator.
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  MenuItem* Parent() const { return parent_; }

  // Creates a sub-item; the menu owns it.
  MenuItem& AddItem(std::string name, std::string caption);
  const std::vector<std::unique_ptr<MenuItem>>& Items() const { return items_; }

  // The user chose the item: taken when the form and every menu on the way are enabled.
  bool UserClick();
  std::function<void()> OnClick;

  void SetObserver(std::function<void()> observer) { observer_ = std::move(observer); }

 private:
  void NotifyChanged();
  Form& form_;
  MenuItem* parent_;
  std::string name_;
  std::string caption_;
  bool enabled_ = true;
  bool visible_ = true;
  std::vector<std::unique_ptr<MenuItem>> items_;
  std::function<void()> observer_;
};

// Why the form is closing, as QueryUnload and Unload receive it.
inline constexpr int kUnloadFormControlMenu = 0;  // the close box (and the view's close)
inline constexpr int kUnloadFormCode = 1;         // Close() from code
inline constexpr int kUnloadAppWindows = 2;       // the session ends

// One event of a form running: from the moment it opens until it closes, execute
// commands and timer ticks that reach the form wait in its queue, so that each handler
// runs to its end (message boxes and dialogs it opens included) before the next event
// starts. When the outermost scope closes, the queue is delivered in arrival order, each
// item as an event of its own. The form opens one for every entry into it: each User*
// action of a control or menu, Load, closing, LinkExecute, a timer tick and a message
// box. A view or program that calls a handler some other way opens one around the call.
class EventScope {
 public:
  explicit EventScope(Form& form);
  ~EventScope();
  EventScope(const EventScope&) = delete;
  EventScope& operator=(const EventScope&) = delete;

 private:
  Form& form_;
  int unwinding_;
};

class Form {
 public:
  explicit Form(Services& services);
  virtual ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  Services& Desktop() const { return services_; }

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);
  // A disabled form takes no user input (menus included) but still takes LinkExecute.
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

  // Inner size in pixels at 96 dpi, and the window's place on the screen.
  int ClientWidth() const { return clientWidth_; }
  int ClientHeight() const { return clientHeight_; }
  void SetClientSize(int width, int height);
  int Left() const { return left_; }
  int Top() const { return top_; }
  void SetPosition(int left, int top);
  // Fixed single border without minimise and maximise buttons.
  bool FixedBorder() const { return fixedBorder_; }
  void SetFixedBorder(bool fixed);

  // Runs OnLoad (once). The view calls it before it shows the window.
  void Load();
  bool Loaded() const { return loaded_; }

  // Closing: OnQueryUnload may set cancel to keep the form open; otherwise OnUnload
  // runs (it may cancel too) and the form is closed. UserClose is the close box.
  bool UserClose();
  bool Close(int unloadMode = kUnloadFormCode);
  bool Closed() const { return closed_; }

  // Ends the program at once: no QueryUnload, no Unload.
  void End();
  bool Ended() const { return ended_; }

  // An execute command from another program. Runs OnLinkExecute whatever the enabled
  // state, then onDelivered (when given), so that a sender is answered only once the
  // command has been handled. While an event of the form is running the command waits
  // in the queue (see EventScope) and both run when its turn comes; otherwise both run
  // before LinkExecute returns. A form that is closed or ended by then runs no handler
  // but still calls onDelivered. A command still waiting when the form is destroyed is
  // dropped and its onDelivered never called.
  void LinkExecute(const std::string& command, std::function<void()> onDelivered = {});

  // True while an event of the form is running (an EventScope is open).
  bool InEvent() const { return eventDepth_ > 0; }

  // Runs action as an event of its own once the running event has ended, before the
  // commands and ticks waiting in the queue (actions asked for in one event run in the
  // order asked); outside an event, at once. A LinkExecute handler leaves to it what
  // needs a person (a message, a question), so that the sender's reply, which comes
  // when the handler ends, never waits for one. An action still waiting when the form is
  // closed or ended does not run; one waiting when it is destroyed is dropped.
  void AfterEvent(std::function<void()> action);

  // Message boxes with the form's caption as title. Each is an event of the form, so
  // that commands and ticks arriving while the box is open wait for it.
  void MsgBox(const std::string& text);
  // True on Yes. defaultAnswer is what Enter answers: kNo for a question whose Yes
  // throws data away or deletes something.
  bool AskYesNo(const std::string& text, Answer defaultAnswer = Answer::kYes);

  std::function<void()> OnLoad;
  std::function<void(int& cancel, int unloadMode)> OnQueryUnload;
  std::function<void(int& cancel)> OnUnload;
  std::function<void(const std::string& command)> OnLinkExecute;

  // Creates a top-level menu; the form owns it.
  MenuItem& AddMenu(std::string name, std::string caption);
  const std::vector<std::unique_ptr<MenuItem>>& Menus() const { return menus_; }

  // Every control, in creation order.
  const std::vector<Control*>& Controls() const { return controls_; }
  Control* FindControl(const std::string& name, int index = -1) const;

  // The control that has the focus, or null.
  Control* ActiveControl() const { return active_; }
  // The focus leaves every control: LostFocus runs on the one that had it.
  void ClearFocus();

  // The view's hook for the form's own properties (caption, enabled, size, closed,
  // ended, the focus, a menu added); one observer.
  void SetObserver(std::function<void()> observer) { observer_ = std::move(observer); }

 private:
  friend class Control;
  friend class Timer;
  friend class EventScope;
  // A command or a timer's tick waiting for the running event to end.
  struct Queued {
    std::string command;
    std::function<void()> onDelivered;
    Control* timer = nullptr;  // a Timer; null for a command
  };
  void Register(Control* control);
  void Unregister(Control* control);
  void MoveFocus(Control* to);
  void NotifyChanged();
  // A tick of timer while an event runs: queued once, however often the timer fires.
  void QueueTick(Timer& timer);
  void RunCommand(const std::string& command, const std::function<void()>& onDelivered);
  void EndEvent(bool deliver);
  void DeliverQueued();

  Services& services_;
  std::string caption_;
  bool enabled_ = true;
  int clientWidth_ = 320;
  int clientHeight_ = 240;
  int left_ = 0;
  int top_ = 0;
  bool fixedBorder_ = false;
  bool loaded_ = false;
  bool closed_ = false;
  bool ended_ = false;
  std::vector<Control*> controls_;
  std::vector<std::unique_ptr<MenuItem>> menus_;
  Control* active_ = nullptr;
  std::function<void()> observer_;
  int eventDepth_ = 0;
  bool delivering_ = false;
  std::deque<Queued> queued_;
  std::deque<std::function<void()>> after_;  // AfterEvent's, ahead of queued_
};

}  // namespace brindle::forms

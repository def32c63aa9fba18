// What every view of a form model does the same way, whatever its toolkit: when a model
// change reaches the screen, which control or list line it concerns, that a push never
// runs the model's events again, and how the view's input (the close box, Enter, a focus
// change) turns into the model's actions. A view owns one ViewCore per window and gives
// it the pushes that copy model state into its own controls.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "forms/form.h"

namespace brindle::forms {

class ViewCore {
 public:
  // The view's side. Each is called with Pushing() true, so that what the toolkit reports
  // back meanwhile is not taken for the user's input.
  struct Pushes {
    std::function<void(Control&)> control;          // every property of one control
    std::function<void(ListBox&, int line)> line;   // the text of one list line alone
    std::function<void()> form;                     // caption, enabled, size, the focus
    std::function<void(MenuItem&)> menu;            // caption, enabled, visible of one item
    // The form was closed or ended from code: close the window (once).
    std::function<void()> close;
  };

  // post asks the view's event loop to call Flush once it is back there; it is called at
  // most once per flush. The form must outlive the core.
  ViewCore(Form& form, Pushes pushes, std::function<void()> post);
  ~ViewCore();
  ViewCore(const ViewCore&) = delete;
  ViewCore& operator=(const ViewCore&) = delete;

  // The order in which a view creates its controls: frames first, so that every control
  // is made inside its container, then the rest; creation order holds within each.
  static std::vector<Control*> CreationOrder(const Form& form);

  // Watches control (and, for a list, its lines); its changes are pushed at the next
  // Flush. Controls are pushed in the order they were attached.
  void Attach(Control& control);
  // Watches every menu item of the form; an item's change is pushed at once.
  void AttachMenus();
  // Stops watching the form, its controls and menus. Also done by the destructor; a view
  // calls it before it tears its controls down.
  void Detach();

  // Pushes every attached control now, then (PushForm) the form.
  void PushAll();
  void PushForm();
  // Pushes every pending change now. Changes are otherwise pushed once control returns
  // to the event loop, so that filling a list line by line does not redraw it each time.
  void Flush();

  // True while a push runs: the view ignores what its controls report meanwhile.
  bool Pushing() const { return pushDepth_ > 0; }
  // A push of the view's own outside the pushes above (a click undone, a focus set).
  class PushScope {
   public:
    explicit PushScope(ViewCore& core) : core_(core) { ++core_.pushDepth_; }
    ~PushScope() { --core_.pushDepth_; }
    PushScope(const PushScope&) = delete;
    PushScope& operator=(const PushScope&) = delete;

   private:
    ViewCore& core_;
  };

  // True once the window is on its way out (closed by the user or by code).
  bool Finishing() const { return finishing_; }

  // The user asks the window to close (the close box, the system menu). True when the
  // window is to close now: the form agreed through QueryUnload and Unload, or it was
  // already finishing. Calls onFinished when the form has just been closed.
  bool UserClose();
  // Enter pressed in the window: the default button that takes input is clicked, after
  // the focus has gone to it, so that the field being left stores what was typed first.
  // True when a button took the press.
  bool PressDefaultButton();
  // The toolkit moved the focus inside the window from from to to (either may be null
  // when it left or reached no control). Ignored during a push and while finishing.
  void FocusMoved(Control* from, Control* to);

  // Called once when the form is closed or ended and the window goes.
  std::function<void()> onFinished;

 private:
  void Schedule(Control* control);
  void ScheduleLine(ListBox* list, int line);
  void Finish();

  Form& form_;
  Pushes pushes_;
  std::function<void()> post_;
  std::vector<Control*> attached_;
  std::vector<MenuItem*> menus_;
  std::vector<Control*> pending_;
  // Lines of lists whose text alone changed; a whole push of the same list covers them.
  std::vector<std::pair<ListBox*, int>> pendingLines_;
  bool formPending_ = false;
  bool flushQueued_ = false;
  int pushDepth_ = 0;
  bool finishing_ = false;
};

}  // namespace brindle::forms

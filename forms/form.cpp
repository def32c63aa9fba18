#include "forms/form.h"

#include <algorithm>
#include <cctype>
#include <exception>

namespace brindle::forms {

namespace {

// Control names compare as the language compares identifiers: without regard to case.
bool SameName(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace

EventScope::EventScope(Form& form) : form_(form), unwinding_(std::uncaught_exceptions()) {
  ++form_.eventDepth_;
}

// A handler that throws must not have the queue delivered while its exception unwinds.
EventScope::~EventScope() { form_.EndEvent(std::uncaught_exceptions() == unwinding_); }

Form::Form(Services& services) : services_(services) {}

Form::~Form() = default;

void Form::SetCaption(std::string caption) {
  if (caption == caption_) return;
  caption_ = std::move(caption);
  NotifyChanged();
}

void Form::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  NotifyChanged();
}

void Form::SetClientSize(int width, int height) {
  if (width == clientWidth_ && height == clientHeight_) return;
  clientWidth_ = width;
  clientHeight_ = height;
  NotifyChanged();
}

void Form::SetPosition(int left, int top) {
  if (left == left_ && top == top_) return;
  left_ = left;
  top_ = top;
  NotifyChanged();
}

void Form::SetFixedBorder(bool fixed) {
  if (fixed == fixedBorder_) return;
  fixedBorder_ = fixed;
  NotifyChanged();
}

void Form::Load() {
  if (loaded_) return;
  EventScope scope(*this);
  // Set first: a handler that shows the form again must not load it twice.
  loaded_ = true;
  if (OnLoad) OnLoad();
}

bool Form::UserClose() {
  if (!enabled_ || closed_ || ended_) return false;
  return Close(kUnloadFormControlMenu);
}

bool Form::Close(int unloadMode) {
  if (closed_ || ended_) return true;
  EventScope scope(*this);
  int cancel = 0;
  if (OnQueryUnload) OnQueryUnload(cancel, unloadMode);
  // The handler may have ended the program itself.
  if (ended_) return true;
  if (cancel != 0) return false;
  if (OnUnload) OnUnload(cancel);
  if (ended_) return true;
  if (cancel != 0) return false;
  closed_ = true;
  NotifyChanged();
  return true;
}

void Form::End() {
  if (ended_) return;
  ended_ = true;
  NotifyChanged();
}

void Form::LinkExecute(const std::string& command, std::function<void()> onDelivered) {
  // Through the queue even when nothing runs, so that commands keep their order.
  queued_.push_back({command, std::move(onDelivered), nullptr});
  if (eventDepth_ == 0) DeliverQueued();
}

void Form::RunCommand(const std::string& command, const std::function<void()>& onDelivered) {
  EventScope scope(*this);
  if (!closed_ && !ended_ && OnLinkExecute) OnLinkExecute(command);
  // Inside the scope: a command that arrived meanwhile must not run before this reply.
  if (onDelivered) onDelivered();
}

void Form::AfterEvent(std::function<void()> action) {
  after_.push_back(std::move(action));
  if (eventDepth_ == 0) DeliverQueued();
}

void Form::QueueTick(Timer& timer) {
  Control* control = &timer;
  for (const Queued& item : queued_) {
    if (item.timer == control) return;
  }
  queued_.push_back({{}, {}, control});
}

void Form::EndEvent(bool deliver) {
  if (--eventDepth_ == 0 && deliver) DeliverQueued();
}

void Form::DeliverQueued() {
  // Each item opens its own scope; when that closes we are already here.
  if (delivering_) return;
  delivering_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{delivering_};
  while ((!after_.empty() || !queued_.empty()) && eventDepth_ == 0) {
    if (!after_.empty()) {
      const std::function<void()> action = std::move(after_.front());
      after_.pop_front();
      EventScope scope(*this);
      if (!closed_ && !ended_) action();
      continue;
    }
    Queued next = std::move(queued_.front());
    queued_.pop_front();
    if (next.timer != nullptr) {
      static_cast<Timer*>(next.timer)->Tick();
    } else {
      RunCommand(next.command, next.onDelivered);
    }
  }
}

void Form::MsgBox(const std::string& text) {
  EventScope scope(*this);
  services_.messages.Show(text, caption_, Buttons::kOk);
}

bool Form::AskYesNo(const std::string& text, Answer defaultAnswer) {
  EventScope scope(*this);
  const Buttons buttons = defaultAnswer == Answer::kNo ? Buttons::kYesNoDefaultNo : Buttons::kYesNo;
  return services_.messages.Show(text, caption_, buttons) == Answer::kYes;
}

MenuItem& Form::AddMenu(std::string name, std::string caption) {
  menus_.push_back(std::make_unique<MenuItem>(*this, nullptr, std::move(name), std::move(caption)));
  NotifyChanged();
  return *menus_.back();
}

Control* Form::FindControl(const std::string& name, int index) const {
  for (Control* control : controls_) {
    if (control->Index() == index && SameName(control->Name(), name)) return control;
  }
  return nullptr;
}

void Form::ClearFocus() { MoveFocus(nullptr); }

void Form::Register(Control* control) { controls_.push_back(control); }

void Form::Unregister(Control* control) {
  std::erase(controls_, control);
  if (active_ == control) active_ = nullptr;
  std::erase_if(queued_, [control](const Queued& item) { return item.timer == control; });
}

void Form::MoveFocus(Control* to) {
  if (to == active_) return;
  Control* from = active_;
  active_ = to;
  NotifyChanged();
  if (from != nullptr && from->OnLostFocus) from->OnLostFocus();
  // LostFocus may itself have moved the focus on; then GotFocus is that move's business.
  if (to != nullptr && active_ == to && to->OnGotFocus) to->OnGotFocus();
}

void Form::NotifyChanged() {
  if (observer_) observer_();
}

}  // namespace brindle::forms

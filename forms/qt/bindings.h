// One widget per control kind, kept in step with its control. Internal to forms/qt.
#pragma once

#include <QString>
#include <Qt>
#include <functional>
#include <memory>
#include <string>

#include "forms/controls.h"

class QButtonGroup;
class QObject;
class QTimer;
class QWidget;

namespace brindle::forms::qt {

// Model text is UTF-8.
QString ToQt(const std::string& text);
std::string FromQt(const QString& text);
// The Shift 1 / Ctrl 2 / Alt 4 mask, and the button number, of the model's mouse events.
int ShiftMask(Qt::KeyboardModifiers modifiers);
int ButtonNumber(Qt::MouseButton button);
// "&File" shown as a plain label: the access-key marks go, "&&" stays one "&".
QString WithoutAccessKeys(const QString& caption);

struct ControlBinding {
  Control* control = nullptr;
  QWidget* widget = nullptr;  // null for a timer
  QTimer* timer = nullptr;
  // Copies the control's state into the widget with the widget's signals blocked, so
  // that no model handler runs again.
  std::function<void()> push;
  // Lists only: the row of one line whose text changed is drawn again with its new
  // text, the rest left alone. The widget's rows must stand for the model's lines as
  // the last push left them.
  std::function<void(int line)> pushLine;
};

struct BindContext {
  QWidget* parent = nullptr;            // the widget of the control's container
  QObject* owner = nullptr;             // owns non-widget helpers (timers)
  std::function<int(int)> px;           // 96-dpi pixels to screen pixels
  double scale = 1.0;                   // screen pixels per pixel at 96 dpi
  std::function<QButtonGroup*(const Frame*)> groupFor;  // option groups by container
  std::function<QWidget*(const Control&)> parentFor;    // the container's widget now
  std::function<QWidget*(const Control&)> widgetFor;    // another control's widget, or null
};

std::unique_ptr<ControlBinding> Bind(Control& control, const BindContext& context);

}  // namespace brindle::forms::qt

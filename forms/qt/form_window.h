// The one window class that shows any form model. Internal to forms/qt (view.h is the
// public face); tests include it to reach the widgets.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "forms/form.h"
#include "forms/qt/bindings.h"
#include "forms/view_core.h"

class QButtonGroup;
class QMenu;
class QTimer;

namespace brindle::forms::qt {

class FormWindow : public QMainWindow {
 public:
  // Builds a widget per control and the menu bar; the form must outlive the window.
  explicit FormWindow(Form& form, QWidget* parent = nullptr);
  ~FormWindow() override;

  Form& Model() const { return form_; }
  // The widget that shows control, or null (a timer has none).
  QWidget* WidgetFor(const Control& control) const;
  QTimer* TimerFor(const Control& control) const;
  QAction* ActionFor(const MenuItem& item) const;
  QMenu* MenuFor(const MenuItem& item) const;
  // Pixels on this screen per pixel at 96 dpi.
  double Scale() const { return scale_; }
  int Px(int pixels96) const;

  // Pushes every pending model change into the widgets now (ViewCore::Flush).
  void Flush() { core_.Flush(); }

  // Called once when the form is closed or ended.
  std::function<void()> onFinished;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  using Binding = ControlBinding;
  ViewCore::Pushes MakePushes();
  void BuildControls();
  void BuildMenus();
  void AddMenuItems(QMenu* menu, MenuItem& item);
  void PushMenuItem(const MenuItem& item);
  void PushForm();
  void PushFocus();
  void OnFocusChanged(QWidget* old, QWidget* now);
  Binding* BindingOf(QWidget* widget) const;
  QButtonGroup* GroupFor(const Frame* container);
  QWidget* ParentFor(const Control& control) const;

  Form& form_;
  double scale_ = 1.0;
  QWidget* client_ = nullptr;
  std::vector<std::unique_ptr<Binding>> bindings_;
  std::map<const Control*, Binding*> byControl_;
  std::map<const Frame*, QButtonGroup*> groups_;
  std::map<const MenuItem*, QPointer<QAction>> actions_;
  std::map<const MenuItem*, QPointer<QMenu>> menus_;
  ViewCore core_;
};

}  // namespace brindle::forms::qt

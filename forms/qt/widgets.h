// The widgets that forms/qt adds to Qt's own: a label that reports mouse presses, a list
// that leaves selection to the model, and a line. Internal to forms/qt.
#pragma once

#include <QLabel>
#include <QListView>
#include <QWidget>
#include <functional>

#include "forms/controls.h"

class QKeyEvent;
class QMouseEvent;
class QPaintEvent;

namespace brindle::forms::qt {

class ClickLabel : public QLabel {
 public:
  using QLabel::QLabel;
  std::function<void(QMouseEvent*)> onPress;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
};

// Qt's own selection logic stays out: every click and cursor key goes to the model,
// whose selection is then pushed back. onClickLine gets the row and the Shift/Ctrl mask.
class ModelList : public QListView {
 public:
  using QListView::QListView;
  std::function<void(int row, int shift)> onClickLine;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // With rows of one size a changed line moves no other: its row is drawn again, and the
  // list's layout (one pass over every row) stays as it is.
  void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                   const QList<int>& roles) override;
};

// Draws line from its first point to its second; px turns 96-dpi pixels into the
// screen's. The line must outlive the widget.
class LineWidget : public QWidget {
 public:
  LineWidget(Line& line, std::function<int(int)> px, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Line& line_;
  std::function<int(int)> px_;
};

}  // namespace brindle::forms::qt

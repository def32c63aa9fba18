/*
 * Turns mouse and key input on labels and lists into callbacks, and paints a line from its model.
 * The list works out which row an event means and reports it through onClickLine without calling
 * QListView's handlers, so it never changes the selection itself.
 */
#include "forms/qt/widgets.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "forms/qt/bindings.h"

namespace brindle::forms::qt {

void ClickLabel::mousePressEvent(QMouseEvent* event) {
  if (onPress) onPress(event);
  QLabel::mousePressEvent(event);
}

void ModelList::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  const int row = indexAt(event->position().toPoint()).row();
  if (row >= 0 && event->button() == Qt::LeftButton && onClickLine) {
    onClickLine(row, ShiftMask(event->modifiers()));
  }
  event->accept();
}

// Dragging selects nothing, and a double click reports its row once, from the first press.
void ModelList::mouseMoveEvent(QMouseEvent* event) { event->accept(); }
void ModelList::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
void ModelList::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

void ModelList::keyPressEvent(QKeyEvent* event) {
  const int current = currentIndex().row();
  const int last = model() != nullptr ? model()->rowCount() - 1 : -1;
  // A 200-pixel viewport with 20-pixel rows gives 10 - 1 = 9, keeping one row in view across a
  // page. The inner max avoids dividing by zero or by the -1 of an empty list.
  const int page = std::max(1, viewport()->height() / std::max(1, sizeHintForRow(0)) - 1);
  int target = -1;
  switch (event->key()) {
    case Qt::Key_Up: target = std::max(0, current - 1); break;
    case Qt::Key_Down: target = std::min(last, current + 1); break;
    case Qt::Key_Home: target = 0; break;
    case Qt::Key_End: target = last; break;
    case Qt::Key_PageUp: target = std::max(0, current - page); break;
    case Qt::Key_PageDown: target = std::min(last, current + page); break;
    case Qt::Key_Space:
      if (event->modifiers() & Qt::ControlModifier) target = current;
      break;
    default:
      // Skips QListView's handler, which would run its type-to-search.
      QWidget::keyPressEvent(event);
      return;
  }
  // An empty list has last = -1, so no target passes. With no current row, Down gives -1 + 1 = 0,
  // the first row.
  if (target >= 0 && target <= last && onClickLine) {
    onClickLine(target, ShiftMask(event->modifiers()) & (kShiftMask | kCtrlMask));
  }
  event->accept();
}

LineWidget::LineWidget(Line& line, std::function<int(int)> px, QWidget* parent)
    : QWidget(parent), line_(line), px_(std::move(px)) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ModelList::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                            const QList<int>& roles) {
  if (uniformItemSizes() && viewMode() == QListView::ListMode) {
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
    return;
  }
  QListView::dataChanged(topLeft, bottomRight, roles);
}

void LineWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(QPen(palette().color(QPalette::Dark), std::max(1, px_(1))));
  const Rect& box = line_.Geometry();
  // Made relative to the widget before scaling: x 30 in a box at 10 becomes px_(20).
  const QPoint from(px_(line_.X1() - box.left), px_(line_.Y1() - box.top));
  const QPoint to(px_(line_.X2() - box.left), px_(line_.Y2() - box.top));
  painter.drawLine(from, to);
}

}  // namespace brindle::forms::qt

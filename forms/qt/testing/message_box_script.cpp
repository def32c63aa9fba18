/*
 * Answers message boxes from a repeating timer, which keeps firing while a box's nested event loop
 * blocks the code that opened it. Each tick picks at most one visible box not yet handled and
 * checks it against the front step of the queue. Steps must be queued before their box opens;
 * those left over become test failures in Verify, which the destructor runs too.
 */
#include "forms/qt/testing/message_box_script.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <algorithm>

namespace brindle::forms::qt::testing {

MessageBoxScript::MessageBoxScript() {
  QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
  timer_.start(2);
}

MessageBoxScript::~MessageBoxScript() { Verify(); }

void MessageBoxScript::Expect(std::string text, QMessageBox::StandardButton press,
                              std::function<void(QMessageBox&)> whileOpen) {
  steps_.push_back({std::move(text), press, std::move(whileOpen)});
}

void MessageBoxScript::Verify() {
  for (const Step& step : steps_) ADD_FAILURE() << "Expected box was not shown: \"" << step.text << "\"";
  steps_.clear();
}

void MessageBoxScript::Poll() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* box = qobject_cast<QMessageBox*>(widget);
    if (box == nullptr || !box->isVisible()) continue;
    if (std::find(handled_.begin(), handled_.end(), box) != handled_.end()) continue;
    // Recorded before answering: whileOpen may run the event loop, and a nested Poll would
    // otherwise answer this same box again. QPointer turns null when a box dies, so a later box at
    // the same address counts as new.
    handled_.emplace_back(box);
    Answer(*box);
    // Answering may have run nested loops that changed the list of windows.
    return;
  }
}

void MessageBoxScript::Answer(QMessageBox& box) {
  const std::string text = box.text().toStdString();
  shown_.push_back(text);
  if (steps_.empty()) {
    ADD_FAILURE() << "Unexpected box \"" << text << "\"";
    // Even an unexpected box is closed, or its loop would never return. No is preferred where the
    // box has it.
    QAbstractButton* any = box.button(QMessageBox::No) != nullptr ? box.button(QMessageBox::No)
                                                                  : box.buttons().value(0);
    if (any != nullptr) any->click();
    return;
  }
  Step step = std::move(steps_.front());
  // The step leaves the queue before whileOpen runs, so a box opened meanwhile meets the next
  // step.
  steps_.pop_front();
  EXPECT_EQ(text, step.text);
  if (step.whileOpen) step.whileOpen(box);
  if (step.press == kEnter) {
    QWidget* focused = box.focusWidget() != nullptr ? box.focusWidget() : &box;
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(focused, &enter);
    if (box.isVisible()) ADD_FAILURE() << "Enter did not answer box \"" << text << "\"";
    return;
  }
  QAbstractButton* button = box.button(step.press);
  if (button == nullptr) {
    ADD_FAILURE() << "Box \"" << text << "\" has no such button";
    button = box.buttons().value(0);
  }
  if (button != nullptr) button->click();
}

}  // namespace brindle::forms::qt::testing

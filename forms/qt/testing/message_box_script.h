// Answers the Qt message boxes that a form's handlers open during a test, while the
// box's own event loop runs, as a user at the screen would. Each box must be the next
// one the script expects (same text); its whileOpen step runs (what happens meanwhile:
// a notification arriving, a key pressed), then the scripted button is pressed. A box
// the script does not expect, or an expected one that never shows, fails the test.
// Needs a QApplication.
#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace brindle::forms::qt::testing {

class MessageBoxScript {
 public:
  MessageBoxScript();
  ~MessageBoxScript();
  MessageBoxScript(const MessageBoxScript&) = delete;
  MessageBoxScript& operator=(const MessageBoxScript&) = delete;

  // press kEnter: Enter is pressed where the box has its focus, as a user answering in
  // haste does; the default button answers.
  static constexpr QMessageBox::StandardButton kEnter = QMessageBox::NoButton;
  void Expect(std::string text, QMessageBox::StandardButton press,
              std::function<void(QMessageBox&)> whileOpen = {});
  // Checks now that every expected box was shown, and forgets the script.
  void Verify();
  // The text of every box shown so far, in order.
  const std::vector<std::string>& Shown() const { return shown_; }

 private:
  struct Step {
    std::string text;
    QMessageBox::StandardButton press;
    std::function<void(QMessageBox&)> whileOpen;
  };
  void Poll();
  void Answer(QMessageBox& box);

  QTimer timer_;
  std::deque<Step> steps_;
  std::vector<std::string> shown_;
  std::vector<QPointer<QMessageBox>> handled_;
};

}  // namespace brindle::forms::qt::testing

// Scripted doubles of the desktop services, for tests that drive a form as a user
// would. A message that the script does not expect, or an expected one that never
// appears, fails the running test (GoogleTest).
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "forms/services.h"

namespace brindle::forms::testing {

struct ShownMessage {
  std::string text;
  std::string title;
  Buttons buttons;  // for a question also which answer is the default
};

class ScriptedMessages : public MessageBoxService {
 public:
  // Fails the test for every expected message that was not shown.
  ~ScriptedMessages() override;

  // The next message must have exactly this text; it is answered with answer (kOk for
  // an OK box; kYes or kNo for a question). A question expected with kOk, or an OK box
  // expected with kYes/kNo, fails the test.
  void Expect(std::string text, Answer answer = Answer::kOk);
  // Checks now that every expected message was shown, and forgets the script.
  void Verify();

  Answer Show(const std::string& text, const std::string& title, Buttons buttons) override;

  // Runs while each message is open, before it is answered: what a test does meanwhile
  // (a notification arriving, a timer firing).
  std::function<void(const ShownMessage&)> whileOpen;

  // Everything shown so far, in order.
  const std::vector<ShownMessage>& Shown() const { return shown_; }
  void ClearShown() { shown_.clear(); }

 private:
  struct Step {
    std::string text;
    Answer answer;
  };
  std::deque<Step> script_;
  std::vector<ShownMessage> shown_;
};

class ScriptedFileDialog : public FileDialogService {
 public:
  ~ScriptedFileDialog() override;
  // The next dialog is answered with result (accepted = false for a cancel).
  void Reply(FileDialogResult result);
  void AnswerFile(std::string path) { Reply({true, std::move(path), 1, false}); }
  void AnswerCancel() { Reply({}); }
  FileDialogResult Run(const FileDialogRequest& request) override;
  // Every dialog shown so far.
  const std::vector<FileDialogRequest>& Requests() const { return requests_; }

 private:
  std::deque<FileDialogResult> script_;
  std::vector<FileDialogRequest> requests_;
};

class RecordingOpener : public DocumentOpener {
 public:
  Status Open(const std::string& path) override;
  std::vector<std::string> opened;
  bool succeed = true;
};

// All three doubles and the Services that a form takes.
struct TestDesktop {
  ScriptedMessages messages;
  ScriptedFileDialog files;
  RecordingOpener opener;
  Services services{messages, files, opener};
};

}  // namespace brindle::forms::testing

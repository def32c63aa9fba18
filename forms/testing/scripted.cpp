#include "forms/testing/scripted.h"

#include <gtest/gtest.h>

namespace brindle::forms::testing {

namespace {

const char* ButtonsName(Buttons buttons) {
  switch (buttons) {
    case Buttons::kOk:
      return "OK";
    case Buttons::kYesNo:
      return "Yes/No";
    case Buttons::kYesNoDefaultNo:
      return "Yes/No (default No)";
  }
  return "?";
}

}  // namespace

ScriptedMessages::~ScriptedMessages() { Verify(); }

void ScriptedMessages::Expect(std::string text, forms::Answer answer) {
  script_.push_back({std::move(text), answer});
}

void ScriptedMessages::Verify() {
  for (const Step& step : script_) {
    ADD_FAILURE() << "Expected message was not shown: \"" << step.text << "\"";
  }
  script_.clear();
}

Answer ScriptedMessages::Show(const std::string& text, const std::string& title,
                              Buttons buttons) {
  shown_.push_back({text, title, buttons});
  if (whileOpen) whileOpen(shown_.back());
  // Without a script line the safe answer: OK, or No to a question.
  const Answer fallback = IsQuestion(buttons) ? Answer::kNo : Answer::kOk;
  if (script_.empty()) {
    ADD_FAILURE() << "Unexpected " << ButtonsName(buttons) << " message \"" << text
                  << "\" (title \"" << title << "\")";
    return fallback;
  }
  const Step step = script_.front();
  script_.pop_front();
  if (step.text != text) {
    ADD_FAILURE() << "Expected message \"" << step.text << "\" but \"" << text
                  << "\" was shown (title \"" << title << "\")";
  }
  const bool question = IsQuestion(buttons);
  const bool answersQuestion = step.answer != Answer::kOk;
  if (question != answersQuestion) {
    ADD_FAILURE() << "Message \"" << text << "\" has " << ButtonsName(buttons)
                  << " buttons but the script answers it as "
                  << (answersQuestion ? "a question" : "an OK box");
    return fallback;
  }
  return step.answer;
}

ScriptedFileDialog::~ScriptedFileDialog() {
  if (!script_.empty()) {
    ADD_FAILURE() << script_.size() << " scripted file dialog answer(s) were never used";
  }
}

void ScriptedFileDialog::Reply(FileDialogResult result) { script_.push_back(std::move(result)); }

FileDialogResult ScriptedFileDialog::Run(const FileDialogRequest& request) {
  requests_.push_back(request);
  if (script_.empty()) {
    ADD_FAILURE() << "Unexpected " << (request.save ? "save" : "open") << " dialog (title \""
                  << request.title << "\"); answered with cancel";
    return {};
  }
  FileDialogResult result = std::move(script_.front());
  script_.pop_front();
  return result;
}

Status RecordingOpener::Open(const std::string& path) {
  opened.push_back(path);
  if (!succeed) return Status::Error("Cannot open \"" + path + "\".");
  return {};
}

}  // namespace brindle::forms::testing

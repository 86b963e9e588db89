/*
 * Plays a user answering dialogs: each method fires the shared hook, logs its call, runs
 * `insideCall` and only then takes an answer from the front of its own queue. A dialog of the same
 * kind opened from `insideCall` is therefore logged after the outer one yet answered first: with
 * Yes then No queued, it gets Yes and the outer one No.
 */
#include "platform/fake/fake_dialogs.h"

#include "base/error.h"

namespace velmora {

namespace {

template <typename T>
T Next(std::deque<T>& answers, const char* kind) {
  if (answers.empty()) throw Error(std::string("no scripted answer for the ") + kind);
  T answer = std::move(answers.front());
  answers.pop_front();
  return answer;
}

}  // namespace

DialogAnswer FakeDialogs::ShowMessageBox(const std::string& text, const std::string& caption,
                                         std::uint32_t) {
  Inside("Dialogs::ShowMessageBox");
  log.push_back("message " + caption + ": " + text);
  if (insideCall) insideCall();
  return Next(messageAnswers, "message box");
}

bool FakeDialogs::InputQuery(const std::string&, const std::string& prompt, std::string& value) {
  Inside("Dialogs::InputQuery");
  log.push_back("input " + prompt);
  if (insideCall) insideCall();
  const std::optional<std::string> answer = Next(inputAnswers, "input box");
  if (!answer) return false;
  value = *answer;
  return true;
}

PictureChoice FakeDialogs::OpenPictures(const std::string& filter, bool multiSelect) {
  Inside("Dialogs::OpenPictures");
  log.push_back(multiSelect ? "open many" : "open");
  lastFilter = filter;
  if (insideCall) insideCall();
  PictureChoice choice;
  choice.files = Next(pictureAnswers, "open dialog");
  if (!multiSelect && choice.files.size() > 1) choice.files.resize(1);
  // Counted after the cut to one file, so a single choice is judged as one. With `maxPictures` at
  // 2, three files come back as an empty list with `tooMany` set.
  if (choice.files.size() > maxPictures) choice = {{}, true};
  return choice;
}

std::string FakeDialogs::BrowseForFolder(const std::string& title) {
  Inside("Dialogs::BrowseForFolder");
  log.push_back("browse " + title);
  if (insideCall) insideCall();
  return Next(folderAnswers, "folder browser");
}

}  // namespace velmora

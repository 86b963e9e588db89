// Dialogs that answer from a script: each call takes the next answer of its kind (a test that
// runs out of answers fails loudly) and is recorded in `log`. `insideCall` runs inside every call
// before it answers, as a message the system delivers while a dialog is up
// (FakePlatform::calls fires there too).
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/fake/fake_calls.h"

namespace velmora {

class FakeDialogs : public Dialogs, public FakeCallSite {
 public:
  DialogAnswer ShowMessageBox(const std::string& text, const std::string& caption,
                              std::uint32_t flags) override;
  bool InputQuery(const std::string& caption, const std::string& prompt,
                  std::string& value) override;
  PictureChoice OpenPictures(const std::string& filter, bool multiSelect) override;
  std::string BrowseForFolder(const std::string& title) override;

  std::deque<DialogAnswer> messageAnswers;
  std::deque<std::optional<std::string>> inputAnswers;  // nullopt: Cancel
  std::deque<std::vector<std::string>> pictureAnswers;  // empty: Cancel
  std::size_t maxPictures = 100000;       // a longer answer does not fit the dialog's buffer
  std::string lastFilter;                 // the filter of the last open dialog
  std::deque<std::string> folderAnswers;  // empty: Cancel
  std::vector<std::string> log;  // "message <caption>: <text>", "input <prompt>", "open", "browse"
  std::function<void()> insideCall;
};

}  // namespace velmora

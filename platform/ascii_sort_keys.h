// Sort keys of printable-ASCII texts put together from the locale's weights of their characters,
// so that a list of 100,000 names does not ask the locale 100,000 times. The locale's own keys
// come in through LocaleKey (the case-blind key the system makes for a text); nothing is learnt
// until many keys have been asked for, as learning costs some 9,000 of the locale's keys.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace velmora {

// The locale's case-blind sort key of a text.
using LocaleKey = std::function<std::string(std::string_view)>;

// Whether the locale's keys tell printable ASCII apart as its upper case does: no character is
// ignored in a text, and no two characters that differ after upper-casing have one key.
bool KeysTellAsciiApart(const LocaleKey& localeKey);

class AsciiSortKeys {
 public:
  static constexpr int kAsksBeforeLearning = 4096;

  // `mayLearn` says whether the locale is one whose ASCII keys can be built at all; it is asked
  // once, when learning is due.
  AsciiSortKeys(LocaleKey localeKey, std::function<bool()> mayLearn)
      : localeKey_(std::move(localeKey)), mayLearn_(std::move(mayLearn)) {}

  // Appends the key of `text` and returns true when it can be built; false, with `key` as it
  // was, when the locale must be asked (a text beyond printable ASCII, a character whose weights
  // go elsewhere, nothing learnt yet).
  bool Append(std::string_view text, std::string& key);
  bool InUse() const { return state_ > 0; }

 private:
  bool Learn();
  bool Build(std::string_view text, std::string& key) const;

  LocaleKey localeKey_;
  std::function<bool()> mayLearn_;
  int state_ = 0;  // 0 until learnt, then 1 in use or -1 not possible
  int asked_ = 0;
  std::string weights_[0x7F - 0x20];  // empty for a character that needs the locale
  std::string tail_;
};

}  // namespace velmora

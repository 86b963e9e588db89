#include "platform/ascii_sort_keys.h"

#include <algorithm>
#include <vector>

namespace velmora {

bool KeysTellAsciiApart(const LocaleKey& localeKey) {
  std::vector<std::string> keys;
  const std::string plain = localeKey("ab");
  for (char c = 0x20; c < 0x7F; ++c) {
    const char three[] = {'a', c, 'b'};
    if (localeKey(std::string_view(three, 3)) == plain) return false;
    if (c >= 'a' && c <= 'z') continue;
    keys.push_back(localeKey(std::string_view(&c, 1)));
  }
  std::sort(keys.begin(), keys.end());
  return std::adjacent_find(keys.begin(), keys.end()) == keys.end();
}

bool AsciiSortKeys::Append(std::string_view text, std::string& key) {
  if (state_ == 0 && ++asked_ >= kAsksBeforeLearning) state_ = mayLearn_() && Learn() ? 1 : -1;
  return state_ > 0 && Build(text, key);
}

bool AsciiSortKeys::Build(std::string_view text, std::string& key) const {
  if (text.empty()) return false;
  std::size_t size = tail_.size();
  for (char c : text) {
    if (c < 0x20 || c >= 0x7F || weights_[c - 0x20].empty()) return false;
    size += weights_[c - 0x20].size();
  }
  std::size_t at = key.size();
  key.resize(at + size);
  for (char c : text) {
    const std::string& weights = weights_[c - 0x20];
    at += weights.copy(key.data() + at, weights.size());
  }
  tail_.copy(key.data() + at, tail_.size());
  return true;
}

// In the locales whose ASCII folds as ASCII, a key of plain letters, digits, spaces and most
// punctuation is its characters' weights in order, then a tail that is the same for all such
// texts. That is learnt from the locale and checked on every pair of characters (a pair may sort
// as one letter, "ch" in traditional Spanish; capitals have the weights of their small letters,
// as the keys ignore case) and on longer texts. Characters whose weights go elsewhere (the hyphen
// and the apostrophe, which sort apart from the words) are left to the locale.
bool AsciiSortKeys::Learn() {
  const std::string letter = localeKey_("a");
  const std::size_t cut = letter.find('\x01');
  if (cut == 0 || cut == std::string::npos) return false;
  tail_ = letter.substr(cut);
  std::string simple;
  for (char c = 0x20; c < 0x7F; ++c) {
    if (c >= 'A' && c <= 'Z') continue;
    const std::string key = localeKey_(std::string_view(&c, 1));
    const std::size_t size = key.size() - std::min(key.size(), tail_.size());
    if (size > 0 && key.compare(size, std::string::npos, tail_) == 0 && key.find('\x01') >= size) {
      weights_[c - 0x20] = key.substr(0, size);
      simple += c;
    }
  }
  for (char c = 'A'; c <= 'Z'; ++c) weights_[c - 0x20] = weights_[c - 'A' + 'a' - 0x20];
  std::string longer = simple;
  std::reverse(longer.begin(), longer.end());
  const std::string probes[] = {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", simple, longer, "Collection 100",
                                "Holiday Pictures 2024 (Rome)"};
  // A text with a character left to the locale never takes this way, so it needs no check.
  const auto agreesOn = [this](std::string_view text) {
    std::string built;
    return !Build(text, built) || built == localeKey_(text);
  };
  bool agrees = true;
  for (char a : simple)
    for (char b : simple) {
      const char pair[] = {a, b};
      agrees = agrees && agreesOn(std::string_view(pair, 2));
    }
  for (char c = 'A'; c <= 'Z'; ++c) agrees = agrees && agreesOn(std::string_view(&c, 1));
  for (const std::string& probe : probes) agrees = agrees && agreesOn(probe);
  if (!agrees)
    for (std::string& weights : weights_) weights.clear();
  return agrees;
}

}  // namespace velmora

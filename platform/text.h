// Text comparison by the user's locale. Texts are ANSI code page bytes.
#pragma once

#include <string>
#include <string_view>

namespace velmora {

class TextCompare {
 public:
  virtual ~TextCompare() = default;
  // <0, 0, >0; letter case ignored.
  virtual int CompareNoCase(std::string_view a, std::string_view b) = 0;
  // <0, 0, >0; letter case counts.
  virtual int Compare(std::string_view a, std::string_view b) = 0;
  // Two texts have equal keys exactly when CompareNoCase calls them equal, and keys compared
  // byte for byte sort as CompareNoCase does; used to index and sort long lists.
  virtual std::string SortKeyNoCase(std::string_view text) = 0;
  // The same key appended to `key`, for callers that keep many keys in one buffer.
  virtual void AppendSortKeyNoCase(std::string_view text, std::string& key) {
    key += SortKeyNoCase(text);
  }
  // Letters in lower case by the locale's rules.
  virtual std::string LowerCase(std::string_view text) = 0;
  // True when two texts of printable ASCII only (0x20-0x7E) that CompareNoCase calls equal are
  // always equal after ASCII upper-casing, so such texts can be indexed without asking the locale.
  // It says nothing about other texts: "ae" may still equal a ligature, "I" may differ from "i".
  virtual bool AsciiFoldsAlike() { return false; }
};

}  // namespace velmora

// The collection box `Combo`: a drop-down list of collection names kept sorted ascending without
// regard to letter case, with a selected entry and a text. Every change is told to `onChange` with
// what changed, so the window that shows the box follows it without copying or comparing the list
// (the database may hold 100,000 collections).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"

namespace velmora {

struct ComboChange {
  enum class Kind { Reset, Inserted, Deleted, Replaced, Selection };
  Kind kind;
  int index = -1;  // the entry of Inserted, Deleted and Replaced
};

class CollectionCombo {
 public:
  explicit CollectionCombo(TextCompare& text) : text_(&text) {}

  int Count() const { return static_cast<int>(items_.size()); }
  const std::string& Item(int i) const { return items_[static_cast<std::size_t>(i)]; }
  const std::vector<std::string>& Items() const { return items_; }

  // Files the name at its sorted place (after equal names) and returns that place.
  int Add(const std::string& name);
  // Files every name as Add would, one after the other, as one change (Reset).
  void AddAll(const std::vector<std::string_view>& names);
  void Delete(int index);
  // Puts a new name in place of the entry without re-sorting.
  void Replace(int index, const std::string& name);
  void Clear();
  // The first entry equal to `name` without regard to case; -1 when none.
  int IndexOfNoCase(const std::string& name) const;

  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int index);
  const std::string& Text() const { return textValue_; }
  void SetText(const std::string& text) {
    textValue_ = text;
    Changed(ComboChange::Kind::Selection);
  }

  // Called after every change, for the window that shows the box.
  std::function<void(const ComboChange&)> onChange;

 private:
  void Changed(ComboChange::Kind kind, int index = -1) {
    if (onChange) onChange(ComboChange{kind, index});
  }
  TextCompare* text_;
  std::vector<std::string> items_;
  int itemIndex_ = -1;
  std::string textValue_;
};

}  // namespace velmora

// The collection box `Combo`: a drop-down list of collection names kept sorted ascending without
// regard to letter case, with a selected entry and a text.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/text.h"

namespace velmora {

class CollectionCombo {
 public:
  explicit CollectionCombo(TextCompare& text) : text_(&text) {}

  int Count() const { return static_cast<int>(items_.size()); }
  const std::string& Item(int i) const { return items_[static_cast<std::size_t>(i)]; }
  const std::vector<std::string>& Items() const { return items_; }

  // Files the name at its sorted place (after equal names) and returns that place.
  int Add(const std::string& name);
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
    Changed();
  }

  // Called after every change, for the window that shows the box.
  std::function<void()> onChange;

 private:
  void Changed() {
    if (onChange) onChange();
  }
  TextCompare* text_;
  std::vector<std::string> items_;
  int itemIndex_ = -1;
  std::string textValue_;
};

}  // namespace velmora

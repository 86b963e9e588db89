// The Options dialog's controls as plain models: they hold the live settings, which the other
// subsystems read at the moment of use. The Win32 window shows them and hands every change of the
// user to them. Setting a model from code raises no change handler.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "settings/shortcut.h"

namespace velmora {

struct OptionCheckBox {
  bool Checked = false;
};

// The chosen item's index counting from 0; -1 when none is chosen.
class OptionRadioGroup {
 public:
  OptionRadioGroup(std::string caption, std::vector<std::string> items, int itemIndex)
      : Caption(std::move(caption)), Items(std::move(items)), itemIndex_(itemIndex) {}

  int ItemIndex() const { return itemIndex_; }
  // Below -1 gives -1 (none), at or beyond the number of items the last item.
  void SetItemIndex(int index);

  const std::string Caption;
  const std::vector<std::string> Items;

 private:
  int itemIndex_;
};

// An integer held to its range.
class OptionSpinEdit {
 public:
  OptionSpinEdit(int minValue, int maxValue, int value)
      : MinValue(minValue), MaxValue(maxValue), value_(value) {}

  int Value() const { return value_; }
  void SetValue(std::int64_t value);
  // The arrow buttons and Up/Down step by 1, Page Up/Down by 10; a step never leaves the range.
  void Step(int delta) { SetValue(static_cast<std::int64_t>(value_) + delta); }

  const int MinValue;
  const int MaxValue;

 private:
  int value_;
};

struct OptionHotKey {
  Shortcut Value = 0;
};

// The colour box: the colour as text (see settings/color_text.h).
class OptionColorEdit {
 public:
  const std::string& Text() const { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }
  void SetColor(std::uint32_t color);
  // 0x00BBGGRR. A text that is empty or names no colour reads as red, and the box then holds
  // "clRed".
  std::uint32_t Color();

 private:
  std::string text_;
};

}  // namespace velmora

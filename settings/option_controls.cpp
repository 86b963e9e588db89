#include "settings/option_controls.h"

#include <algorithm>

#include "settings/color_text.h"

namespace velmora {

void OptionRadioGroup::SetItemIndex(int index) {
  itemIndex_ = std::clamp(index, -1, static_cast<int>(Items.size()) - 1);
}

void OptionSpinEdit::SetValue(std::int64_t value) {
  value_ = static_cast<int>(std::clamp<std::int64_t>(value, MinValue, MaxValue));
}

void OptionColorEdit::SetColor(std::uint32_t color) { text_ = ColorToText(color); }

std::uint32_t OptionColorEdit::Color() {
  if (auto color = ColorFromText(text_)) return *color;
  text_ = ColorToText(kColorRed);
  return kColorRed;
}

}  // namespace velmora

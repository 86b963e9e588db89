// Colours as the colour box `ColorEdit` keeps them: the name of a colour of the table ("clBlack",
// "clCream", ...) where the value has one, else "$" and eight hexadecimal digits of 0x00BBGGRR.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

inline constexpr std::uint32_t kColorRed = 0x000000FF;

// `color` is 0x00BBGGRR.
std::string ColorToText(std::uint32_t color);

// A name of the table (letter case ignored), "$" and hexadecimal digits, or a decimal number;
// nullopt for anything else and for values beyond 0x00FFFFFF, which are no plain colour.
std::optional<std::uint32_t> ColorFromText(std::string_view text);

}  // namespace velmora

#include "settings/color_text.h"

#include <cstdio>

#include "base/ascii.h"

namespace velmora {

namespace {

struct NamedColor {
  const char* name;
  std::uint32_t value;
};

// The windowing library's colour names that stand for a fixed colour. Its other names (the
// system colours, "clNone", "clDefault") stand for no 0x00BBGGRR value and so read as unknown.
constexpr NamedColor kColorNames[] = {
    {"clBlack", 0x000000}, {"clMaroon", 0x000080},     {"clGreen", 0x008000},
    {"clOlive", 0x008080}, {"clNavy", 0x800000},       {"clPurple", 0x800080},
    {"clTeal", 0x808000},  {"clGray", 0x808080},       {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},   {"clLime", 0x00FF00},       {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},  {"clFuchsia", 0xFF00FF},    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF}, {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF}, {"clMedGray", 0xA4A0A0},
};

int DigitValue(char c, int base) {
  int v = c >= '0' && c <= '9'   ? c - '0'
          : c >= 'a' && c <= 'z' ? c - 'a' + 10
          : c >= 'A' && c <= 'Z' ? c - 'A' + 10
                                 : 99;
  return v < base ? v : -1;
}

// All of `digits` in `base`, stopping early once the value cannot be a colour.
std::optional<std::uint32_t> ParseNumber(std::string_view digits, int base) {
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : digits) {
    const int d = DigitValue(c, base);
    if (d < 0) return std::nullopt;
    value = value * static_cast<unsigned>(base) + static_cast<unsigned>(d);
    if (value > 0x00FFFFFF) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

}  // namespace

std::string ColorToText(std::uint32_t color) {
  for (const auto& c : kColorNames)
    if (c.value == color) return c.name;
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "$%08X", static_cast<unsigned>(color));
  return buffer;
}

std::optional<std::uint32_t> ColorFromText(std::string_view text) {
  for (const auto& c : kColorNames)
    if (EqualNoCaseAscii(text, c.name)) return c.value;
  if (text.starts_with('$')) return ParseNumber(text.substr(1), 16);
  return ParseNumber(text, 10);
}

}  // namespace velmora

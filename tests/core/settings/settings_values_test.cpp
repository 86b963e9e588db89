// The value forms of the settings: shortcuts, colour texts and the control models.
#include <gtest/gtest.h>

#include "settings/color_text.h"
#include "settings/option_controls.h"
#include "settings/shortcut.h"

namespace velmora {
namespace {

// Checks the conversions between stored settings and what the controls show, with tables of inputs
// and expected results. Shortcuts are converted to the hot key control's form and back, and to the
// system's modifier bits. Colours go to text and back, by name or as hex digits. The control
// models are checked for holding their values in range whatever is set.
TEST(Shortcut, ConvertsToAndFromTheHotKeyControlAndTheSystemModifiers) {
  // The key code is the low byte in both forms; the high bytes differ. A shortcut has 0x20 for
  // Shift, 0x40 for Ctrl and 0x80 for Alt, the control 1, 2 and 4 with 8 for an extended key, and
  // the system 4, 2 and 1. So 0x6057 becomes 0x0357 with modifiers 2 + 4 = 6.
  struct Case {
    Shortcut shortcut;
    std::uint16_t control;
    std::uint32_t modifiers;
  } cases[] = {
      {0x6057, 0x0357, 6},  // Ctrl+Shift+W
      {0x2041, 0x0141, 4},  // Shift+A
      {0x4051, 0x0251, 2},  // Ctrl+Q
      {0x8070, 0x0470, 1},  // Alt+F1
      {0xE031, 0x0731, 7},  // Ctrl+Alt+Shift+1
      {0x402E, 0x0A2E, 2},  // Ctrl+Delete: an extended key
      {0x8025, 0x0C25, 1},  // Alt+Left
      {0x0000, 0x0000, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HotKeyControlFromShortcut(c.shortcut), c.control) << std::hex << c.shortcut;
    EXPECT_EQ(ShortcutFromHotKeyControl(c.control), c.shortcut) << std::hex << c.control;
    EXPECT_EQ(HotKeyModifiers(c.shortcut), c.modifiers) << std::hex << c.shortcut;
  }
  // The numeric keypad's Delete (no extended flag) is the same shortcut.
  EXPECT_EQ(ShortcutFromHotKeyControl(0x022E), 0x402E);
}

TEST(Shortcut, HotKey1MakesAPlainOrShiftOnlyKeyCtrlShift) {
  // Ctrl and Shift are added when neither Ctrl nor Alt is held: 0x2051 becomes 0x6051, while
  // 0xA051 has Alt and stays. Without a key code there is nothing to complete, so 0x2000 stays
  // too.
  struct Case {
    Shortcut typed, want;
  } cases[] = {
      {0x0051, 0x6051}, {0x2051, 0x6051}, {0x4051, 0x4051}, {0x8051, 0x8051},
      {0xA051, 0xA051}, {0x0000, 0x0000}, {0x2000, 0x2000},
  };
  for (const auto& c : cases) EXPECT_EQ(WithHotKey1Rule(c.typed), c.want) << std::hex << c.typed;
}

TEST(ColorText, NamesWhereTheTableHasOneElseEightHexDigits) {
  // Red is the low byte, so 0x0000FF is clRed, and the hex text keeps that byte order.
  struct Case {
    std::uint32_t color;
    const char* text;
  } cases[] = {
      {0x000000, "clBlack"},   {0x0000FF, "clRed"},     {0xF0FBFF, "clCream"},
      {0xA4A0A0, "clMedGray"}, {0xFFFFFF, "clWhite"},   {0xC0C0C0, "clSilver"},
      {0x123456, "$00123456"}, {0xA56E3A, "$00A56E3A"}, {0x000001, "$00000001"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ColorToText(c.color), c.text);
    EXPECT_EQ(ColorFromText(c.text), c.color) << c.text;
  }
}

TEST(ColorText, ReadsNamesInAnyCaseHexAndDecimalAndNothingElse) {
  // An empty "want" means the text is refused. The limit is 24 bits: 16777215 is read and 16777216
  // is not.
  struct Case {
    const char* text;
    std::optional<std::uint32_t> want;
  } cases[] = {
      {"CLCREAM", 0xF0FBFF},
      {"clskyblue", 0xF0CAA6},
      {"$ff", 0xFF},
      {"$00FFFFFF", 0xFFFFFF},
      {"255", 0xFF},
      {"16777215", 0xFFFFFF},
      {"", {}},
      {"$", {}},
      {"clBtnFace", {}},
      {"clNone", {}},
      {"red", {}},
      {"$01000000", {}},
      {"16777216", {}},
      {"-1", {}},
      {"12x", {}},
      {"$FFFFFFFFFFFF", {}},
      {" 255", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ColorFromText(c.text), c.want) << '"' << c.text << '"';
}

TEST(ColorEdit, UnknownTextReadsAsRedAndBecomesClRed) {
  // Three ways to fail: no text, an unknown name and a hex number above 0xFFFFFF.
  for (const char* text : {"", "no colour", "$1FFFFFFF"}) {
    OptionColorEdit edit;
    edit.SetText(text);
    EXPECT_EQ(edit.Color(), kColorRed) << '"' << text << '"';
    EXPECT_EQ(edit.Text(), "clRed");
  }
  OptionColorEdit edit;
  edit.SetColor(0x00336699);
  EXPECT_EQ(edit.Text(), "$00336699");
  EXPECT_EQ(edit.Color(), 0x00336699u);
}

TEST(OptionControls, RadioIndexAndSpinValueStayInRange) {
  OptionRadioGroup radio("R", {"a", "b", "c"}, 0);
  // With three items an index past 2 is held to 2, and one below zero becomes -1, no choice.
  for (auto [set, want] : {std::pair{2, 2}, {3, 2}, {9, 2}, {-1, -1}, {-5, -1}, {0, 0}}) {
    radio.SetItemIndex(set);
    EXPECT_EQ(radio.ItemIndex(), want) << set;
  }
  OptionSpinEdit spin(1, 1000, 30);
  // From 30 the steps lead to 20, 10 and 0, and the last is raised to the minimum 1.
  spin.Step(-10);
  spin.Step(-10);
  spin.Step(-10);
  EXPECT_EQ(spin.Value(), 1);
  spin.SetValue(995);
  spin.Step(10);
  EXPECT_EQ(spin.Value(), 1000);
  // Cut to 32 bits this would be the positive 294967296 and end at 1000, so the range must be
  // applied to the full 64-bit value.
  spin.SetValue(-4000000000LL);
  EXPECT_EQ(spin.Value(), 1);
}

}  // namespace
}  // namespace velmora

// The real Options window, in process, over an in-memory platform.
#include "settings/options_window.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_root.h"
#include "platform/fake/fake_platform.h"
#include "platform/win32/win32_platform.h"

namespace velmora {
namespace {

// Drives the real Options window with the messages that a user's clicks and keys turn into, then
// compares the form object, the controls and the fake platform behind them. The fixture seeds a
// fake registry before it creates the window, because creation itself loads the settings, so each
// test starts from the same loaded state. The window is created hidden, and tests that need focus,
// clicks or the tab order show it first. Registry, hot keys and system colours are fakes, while
// the controls and the message queue are the system's own.
class OptionsWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
  }
  OptionsWindowTest() : state(fake.View()), form(OptionsParts(state, noWindow)) {
    // Both the key and its values have to be in place before CreateOptionsWindow below, which
    // reads them. Just four values are seeded; the load supplies the others.
    state.SettingsKey = fake.registry.OpenCurrentUserKey(kSettingsKeyPath);
    auto& values = fake.registry.Key(kSettingsKeyPath);
    values["Radio4"] = RegistryValue::Dword(3);
    values["Radio5"] = RegistryValue::Dword(2);
    values["Spin1"] = RegistryValue::Dword(45);
    values["Hotkey"] = RegistryValue::Dword(0x4070);  // Ctrl+F1
    fake.desktop.systemColors[kColorBackground] = 0x00336699;
    window = CreateOptionsWindow(state.Messages, form, pump, nullptr);
  }
  ~OptionsWindowTest() override {
    // The window goes first, while the form and the pump it works with still exist. The queue is
    // then emptied without dispatching, since the tests share one thread and a left-over message
    // would turn up in the next test.
    window.reset();
    MSG message;
    while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
  }

  HWND Dialog() const { return window->Handle(); }
  HWND Control(int id) const { return ::GetDlgItem(Dialog(), id); }
  RECT RectOf(int id) const {
    // GetWindowRect answers in screen coordinates. MapWindowPoints takes the rectangle as two
    // points, hence the count of 2, and makes them relative to the dialog's client area.
    RECT r{};
    ::GetWindowRect(Control(id), &r);
    ::MapWindowPoints(nullptr, Dialog(), reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  std::string TextOf(int id) const {
    char text[128] = {};
    ::GetWindowTextA(Control(id), text, sizeof text);
    return text;
  }
  bool Checked(int id) const {
    return ::SendMessageA(Control(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
  }
  // BM_CLICK takes the button through a mouse press and release, so its parent gets BN_CLICKED as
  // from a user. Windows warns that it may fail in a dialog that is not active.
  void Click(int id) { ::SendMessageA(Control(id), BM_CLICK, 0, 0); }
  // The messages go straight to the control, so no WM_CHAR follows and the system's record of held
  // keys does not change: a key sent this way arrives without modifiers. 0xC0000000 sets the two
  // bits that a real key-up carries, "was down" and "is being released".
  void Key(int id, WPARAM key) {
    ::SendMessageA(Control(id), WM_KEYDOWN, key, 0);
    ::SendMessageA(Control(id), WM_KEYUP, key, 0xC0000000);
  }
  // Looks for the combination under whatever id it was registered, so a test need not know the id.
  bool Registered(std::uint32_t modifiers, std::uint32_t key) const {
    for (auto& [id, r] : fake.hotKeys.registered)
      if (r.combination == FakeHotKeys::Combination{modifiers, key}) return true;
    return false;
  }

  // Declaration order is construction order: the state views the fake, the form is built from the
  // state and the slot, and the window uses form and pump. Destruction runs the other way round,
  // so what is used outlives its user.
  FakePlatform fake;
  AppState state;
  MainFormViewSlot noWindow;
  TOptions form;
  Win32MessagePump pump;
  std::unique_ptr<DialogWindow> window;
};

// Gives position and size instead of two corners, so a failure reads like the layout: left 342,
// top 12, right 504, bottom 31 becomes "342,12 162x19".
std::string Show(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " " +
         std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
}

// Shared edges count as inside.
bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

TEST_F(OptionsWindowTest, TheFrameAndEveryControlSitWhereTheLayoutSaysAt96Dpi) {
  // The pixel figures below hold at 96 DPI alone, so on another display the test is skipped
  // instead of failing.
  if (window->Dpi() != 96) GTEST_SKIP() << "display at " << window->Dpi() << " DPI";
  RECT client{};
  ::GetClientRect(Dialog(), &client);
  // Grown to hold "Multiple Monitors" under a five-item "Wallpaper Position".
  EXPECT_EQ(Show(client), "0,0 506x327");
  const auto style = static_cast<DWORD>(::GetWindowLongPtrA(Dialog(), GWL_STYLE));
  EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU), static_cast<DWORD>(WS_CAPTION | WS_SYSMENU));
  EXPECT_EQ(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME), 0u);
  char caption[64] = {};
  ::GetWindowTextA(Dialog(), caption, sizeof caption);
  EXPECT_STREQ(caption, "Velmora Options");
  // Creation must leave the dialog hidden; showing it is a separate step.
  EXPECT_FALSE(::IsWindowVisible(Dialog()));

  struct Expected {
    int id;
    const char* className;
    const char* text;
    const char* rect;
  } controls[] = {
      // Laid out at 352,12 183x19, which reaches past the window's edge; in Tahoma its caption
      // needs 162, so it ends at the window's margin and starts nearer the divider, and the
      // check boxes below stay in line with it.
      {kIdCheck1, "Button", "Start Velmora with Windows", "342,12 162x19"},
      {kIdCheck3, "Button", "Show Progress Window", "342,38 153x19"},
      {kIdCheck2, "Button", "Use global hotkey for manual change:", "342,60 135x29"},
      {kIdHotKey1, "msctls_hotkey32", "", "370,90 125x19"},
      // 93 wide in the layout: the caption needs 99, and the colour box moves along.
      {kIdColorLabel, "Static", "Background Color :", "348,126 99x15"},
      {kIdColorEdit, "Button", "", "447,124 53x19"},
      {kIdOptionsClose, "Button", "&Close", "348,160 147x23"},
  };
  for (const auto& c : controls) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Show(RectOf(c.id)), c.rect);
    char name[64] = {};
    ::GetClassNameA(Control(c.id), name, sizeof name);
    EXPECT_STRCASEEQ(name, c.className);
    EXPECT_EQ(TextOf(c.id), c.text);
  }
  EXPECT_TRUE(::GetWindowLongPtrA(Control(kIdCheck2), GWL_STYLE) & BS_MULTILINE);
  // The button type is a number in the low style bits, not a set of flags, so it is masked out and
  // compared whole.
  EXPECT_EQ(::GetWindowLongPtrA(Control(kIdOptionsClose), GWL_STYLE) & BS_TYPEMASK,
            BS_DEFPUSHBUTTON);

  // A spin edit is its edit box and up-down buttons side by side.
  const int spins[][3] = {{kIdSpin1, kIdSpin1Buttons, 118},
                          {kIdSpin2, kIdSpin2Buttons, 138},
                          {kIdSpin3, kIdSpin3Buttons, 158}};
  // The union alone would also pass with a gap or an overlap between the two parts; the check that
  // the edit ends where the buttons begin rules out both.
  for (const auto& spin : spins) {
    RECT edit = RectOf(spin[0]), buttons = RectOf(spin[1]), both{};
    ::UnionRect(&both, &edit, &buttons);
    EXPECT_EQ(Show(both), "32," + std::to_string(spin[2]) + " 43x19");
    EXPECT_EQ(edit.right, buttons.left);
  }

  // Radio groups: their buttons stacked inside their frames, in item order.
  struct Group {
    // A button's id is firstId plus its item index. The frame is given as left, top, right and
    // bottom, not as a size.
    int firstId, count;
    RECT frame;
  } groups[] = {
      {kIdRadio1, 3, {8, 8, 157, 89}},      {kIdRadio3, 3, {8, 102, 157, 183}},
      {kIdRadio2, 2, {170, 8, 321, 73}},    {kIdRadio4, 5, {170, 88, 321, 202}},
      {kIdRadio5, 3, {170, 217, 321, 320}},
  };
  for (const auto& g : groups) {
    // Each button must start at or below the bottom of the one before. In the first group the
    // frame's top is 8, so its first button may start at 20 at the earliest.
    int lastBottom = g.frame.top + 12;  // below the caption
    for (int i = 0; i < g.count; ++i) {
      const RECT r = RectOf(g.firstId + i);
      EXPECT_TRUE(Inside(r, g.frame)) << g.firstId + i << " at " << Show(r);
      EXPECT_GE(r.top, lastBottom) << g.firstId + i;
      lastBottom = r.bottom;
    }
  }
  EXPECT_EQ(TextOf(kIdRadio1 + 1), "Windows start");
  EXPECT_EQ(TextOf(kIdRadio4 + 3), "Stretch");
  EXPECT_EQ(TextOf(kIdRadio4 + 4), "Fill");
  EXPECT_EQ(TextOf(kIdRadio2 + 1), "Random");
  EXPECT_EQ(TextOf(kIdRadio5 + 0), "Same picture on every monitor");
  EXPECT_EQ(TextOf(kIdRadio5 + 1), "A picture for each monitor");
  EXPECT_EQ(TextOf(kIdRadio5 + 2), "One picture across all monitors");
  // Radio3: the circle before the spin edit, the word after it, on the spin edit's row.
  for (int i = 0; i < 3; ++i) {
    // The ids of circles, words, spin edits and their buttons each run in item order, so one index
    // picks a whole row.
    const RECT circle = RectOf(kIdRadio3 + i), word = RectOf(kIdRadio3Words + i);
    const RECT spin = RectOf(kIdSpin1 + i);
    EXPECT_LE(circle.right, spin.left);
    EXPECT_GE(word.left, RectOf(kIdSpin1Buttons + i).right);
    // The sums are twice the vertical centres, so a difference under 4 means that the centres lie
    // less than 2 pixels apart.
    EXPECT_LT(std::abs((word.top + word.bottom) - (spin.top + spin.bottom)), 4);
  }
  EXPECT_EQ(TextOf(kIdRadio3Words + 0), "minutes");
  EXPECT_EQ(TextOf(kIdRadio3Words + 2), "days");
}

// A radio group is one tab stop, at its checked button. That is why item 3 of Radio4 and item 2 of
// Radio5 are expected, the values seeded by the fixture; a change to the seeds changes this list
// too.
TEST_F(OptionsWindowTest, TabGoesThroughTheControlsInTheirOrder) {
  // Reading order: down each column, then on to the next.
  const std::vector<int> want = {kIdRadio1 + 0, kIdRadio3 + 0,  kIdSpin1,      kIdSpin2,
                                 kIdSpin3,      kIdRadio2 + 0,  kIdRadio4 + 3, kIdRadio5 + 2,
                                 kIdCheck1,     kIdCheck3,      kIdCheck2,     kIdHotKey1,
                                 kIdColorEdit,  kIdOptionsClose};
  ::ShowWindow(Dialog(), SW_SHOWNA);
  std::vector<int> have;
  HWND control = Control(want.front());
  // One step more than there are stops, so the walk must come back to the first control. A missing
  // or additional stop shifts the list and fails the comparison.
  for (std::size_t i = 0; i < want.size() + 1 && control; ++i) {
    have.push_back(::GetDlgCtrlID(control));
    control = ::GetNextDlgTabItem(Dialog(), control, FALSE);
  }
  std::vector<int> wrapped = want;
  wrapped.push_back(want.front());
  EXPECT_EQ(have, wrapped);
}

TEST_F(OptionsWindowTest, CreationLoadsTheSettingsAndShowsThem) {
  // The fixture wrote four values, so the load has added eight of its own.
  EXPECT_EQ(fake.registry.Key(kSettingsKeyPath).size(), 12u);
  EXPECT_TRUE(Checked(kIdRadio5 + 2));
  EXPECT_TRUE(Checked(kIdRadio1 + 0));
  EXPECT_TRUE(Checked(kIdRadio4 + 3));
  EXPECT_FALSE(Checked(kIdRadio4 + 0));
  EXPECT_TRUE(Checked(kIdCheck1) && Checked(kIdCheck2) && Checked(kIdCheck3));
  EXPECT_EQ(TextOf(kIdSpin1), "45");
  // Spin3 was not seeded, so this is the value used when the registry holds none.
  EXPECT_EQ(TextOf(kIdSpin3), "1");
  // The same hot key in the control's own form: virtual key in the low byte, flags in the high
  // byte. Ctrl is 0x02 there but 0x40 in the stored 0x4070; the key, 0x70, is the same in both.
  EXPECT_EQ(::SendMessageA(Control(kIdHotKey1), HKM_GETHOTKEY, 0, 0), 0x0270);
  EXPECT_TRUE(Registered(kModControl, VK_F1));
  EXPECT_EQ(form.ColorEdit.Text(), "$00336699");
}

TEST_F(OptionsWindowTest, EveryChangeReachesTheSettingsAtOnce) {
  ::ShowWindow(Dialog(), SW_SHOW);

  // Clearing the box frees the hot key without forgetting it: checking it again must bring back
  // the same Ctrl+F1.
  Click(kIdCheck2);
  EXPECT_FALSE(form.Check2.Checked);
  EXPECT_TRUE(fake.hotKeys.registered.empty());
  Click(kIdCheck2);
  EXPECT_TRUE(Registered(kModControl, VK_F1));

  Click(kIdCheck1);
  EXPECT_FALSE(form.Check1.Checked);
  // With the box cleared, the Run value must be gone altogether, not just emptied.
  EXPECT_EQ(fake.registry.Find(kRunKeyPath, kRunValueName), nullptr);
  Click(kIdCheck3);
  EXPECT_FALSE(form.Check3.Checked);

  // Checks both sides of the change: the form has the new index, and the button that was checked
  // before has been cleared on screen.
  Click(kIdRadio4 + 2);
  EXPECT_EQ(form.Radio4.ItemIndex(), 2);
  EXPECT_FALSE(Checked(kIdRadio4 + 3));
  Click(kIdRadio5 + 1);
  EXPECT_EQ(form.Radio5.ItemIndex(), 1);
  EXPECT_FALSE(Checked(kIdRadio5 + 2));
  Click(kIdRadio1 + 2);
  EXPECT_EQ(form.Radio1.ItemIndex(), 2);
  ::SendMessageA(Control(kIdRadio3Words + 1), WM_LBUTTONDOWN, MK_LBUTTON, 0);
  ::SendMessageA(Control(kIdRadio3Words + 1), WM_LBUTTONUP, 0, 0);
  // The word is a control of its own beside the circle, so a press and release on it has to select
  // the item and check its circle.
  EXPECT_EQ(form.Radio3.ItemIndex(), 1);
  EXPECT_TRUE(Checked(kIdRadio3 + 1));

  // Hot key control: Q typed alone is Ctrl+Shift+Q, and the system's hot key follows.
  ::SetFocus(Control(kIdHotKey1));
  // Q is 0x51. The form's value adds 0x4000 for Ctrl and 0x2000 for Shift, giving 0x6051; the
  // control's own flags are 2 and 1, giving 0x0351. The old Ctrl+F1 must be freed, not kept beside
  // the new one.
  Key(kIdHotKey1, 'Q');
  EXPECT_EQ(form.HotKey1.Value, 0x6051);
  EXPECT_EQ(::SendMessageA(Control(kIdHotKey1), HKM_GETHOTKEY, 0, 0), 0x0351);
  EXPECT_TRUE(Registered(kModControl | kModShift, 'Q'));
  EXPECT_FALSE(Registered(kModControl, VK_F1));
}

TEST_F(OptionsWindowTest, SpinEditsStepByOneAndTenAndStayInRange) {
  ::ShowWindow(Dialog(), SW_SHOW);
  ::SetFocus(Control(kIdSpin1));
  Key(kIdSpin1, VK_UP);
  EXPECT_EQ(form.Spin1.Value(), 46);
  Key(kIdSpin1, VK_PRIOR);
  EXPECT_EQ(form.Spin1.Value(), 56);
  EXPECT_EQ(TextOf(kIdSpin1), "56");
  // From 56 the first five steps give 46, 36, 26, 16 and 6. The sixth would reach -4 and is held
  // at 1, and the seventh stays there.
  for (int i = 0; i < 7; ++i) Key(kIdSpin1, VK_NEXT);
  EXPECT_EQ(form.Spin1.Value(), 1);
  Key(kIdSpin1, VK_DOWN);
  EXPECT_EQ(form.Spin1.Value(), 1);

  ::SetWindowTextA(Control(kIdSpin2), "5000");
  // Text typed into the box reaches the value at once, without leaving the control: 5000 is held
  // to the maximum of 100, and an empty box counts as the minimum.
  EXPECT_EQ(form.Spin2.Value(), 100);
  ::SetWindowTextA(Control(kIdSpin2), "");
  EXPECT_EQ(form.Spin2.Value(), 1);
  ::SetWindowTextA(Control(kIdSpin2), "27");
  EXPECT_EQ(form.Spin2.Value(), 27);
  ::SetFocus(Control(kIdSpin3));
  ::SetWindowTextA(Control(kIdSpin3), "99999999999999999999");
  ::SetFocus(Control(kIdCheck1));
  // Twenty nines do not fit even 64 bits, so the parsing has to end at the maximum of 30 instead
  // of wrapping round.
  EXPECT_EQ(form.Spin3.Value(), 30);
  EXPECT_EQ(TextOf(kIdSpin3), "30");  // shown held to the range once left
}

TEST_F(OptionsWindowTest, CloseEnterAndEscHideTheDialog) {
  // "&Close" clicked, then Enter and Esc as the keyboard navigation turns them into commands.
  for (int command : {int{kIdOptionsClose}, IDOK, IDCANCEL}) {
    ::ShowWindow(Dialog(), SW_SHOWNA);
    ::SendMessageA(Dialog(), WM_COMMAND, MAKEWPARAM(command, BN_CLICKED), 0);
    // Each round shows the window again first, so every command has to hide it by itself.
    EXPECT_FALSE(::IsWindowVisible(Dialog())) << command;
  }
}

}  // namespace
}  // namespace velmora

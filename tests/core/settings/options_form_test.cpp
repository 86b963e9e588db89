// The Options dialog's logic over the fake registry and hot keys: the load, its failure rule, the
// settings write, the Run value and the global hot key.
#include "settings/options_form.h"

#include <gtest/gtest.h>

#include <cstring>

#include "app/app_root.h"
#include "core/dispatcher.h"
#include "support/app_fixture.h"
#include "support/counting_changer.h"

namespace velmora {
namespace {

// Runs a TOptions dialog over the fake platform and checks what its handlers leave in the
// registry, the hot keys and the main view's timer. The three arrays below run in parallel, in the
// order in which the settings are written and read, so one index means the same setting in each.
// Load() runs FormCreate through Dispatch, which turns a thrown error into false. That load fills
// in missing values, reads them into the controls, arms the hot key, writes the Run value and then
// starts Timer3. Controls() reads the controls back by letting WriteSettings write them under
// another key.
const char* const kNames[] = {"Check1", "Check2", "Check3", "Radio1", "Radio2", "Radio3",
                              "Radio4", "Spin1",  "Spin2",  "Spin3",  "Hotkey", "Radio5"};
// 24663 is 0x6057 in the shortcut form: 0x4000 for Ctrl, 0x2000 for Shift and 0x57 for W, the same
// keys as kCtrlShiftW.
const std::uint32_t kDefaults[] = {1, 1, 1, 0, 0, 0, 0, 30, 1, 1, 24663, 0};
// A value for each that differs from its default.
const std::uint32_t kOthers[] = {0, 0, 0, 2, 1, 2, 3, 45, 12, 7, 0x4051, 2};
const char kRun[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const FakeHotKeys::Combination kCtrlShiftW{kModControl | kModShift, 0x57};

class OptionsTest : public ::testing::Test, public AppFixture {
 protected:
  // The members, options among them, are built before this body runs. The dialog works with the
  // key through state, so a key set or swapped later still reaches it.
  OptionsTest() { state.SettingsKey = fake.registry.OpenCurrentUserKey(kSettingsKeyPath); }

  void Store(const char* name, const RegistryValue& value) {
    fake.registry.Key(kSettingsKeyPath)[name] = value;
  }
  // Taking the array by reference with its exact length makes a list that doesn't match kNames a
  // compile error.
  void StoreAll(const std::uint32_t (&values)[std::size(kNames)]) {
    for (std::size_t i = 0; i < std::size(kNames); ++i)
      Store(kNames[i], RegistryValue::Dword(values[i]));
  }
  // A missing value, another type and a wrong length all give 0xDEADBEEF, which no test expects,
  // so the comparison fails instead of a null pointer being read.
  std::uint32_t Stored(const char* key, const char* name) {
    const RegistryValue* v = fake.registry.Find(key, name);
    if (!v || v->type != kRegDword || v->data.size() != 4) return 0xDEADBEEF;
    std::uint32_t out;
    std::memcpy(&out, v->data.data(), 4);
    return out;
  }
  // What the controls hold, by way of the settings write into another key.
  std::vector<std::uint32_t> Controls() {
    // The real key is parked here and put back after the write, so that later steps of a test use
    // the settings key again. These writes go through the same fake registry, so a test that
    // compares writeLog has to do it before calling Controls().
    auto saved = std::move(state.SettingsKey);
    state.SettingsKey = fake.registry.OpenCurrentUserKey("Out");
    options.WriteSettings();
    state.SettingsKey = std::move(saved);
    std::vector<std::uint32_t> out;
    for (const char* name : kNames) out.push_back(Stored("Out", name));
    return out;
  }
  bool Load() {
    return Dispatch(state, [&] { options.FormCreate(); });
  }
  const RegistryValue* RunValue() { return fake.registry.Find(kRun, "Velmora"); }

  // Declared before options, which holds its address: members are destroyed in reverse order, so
  // the changer outlives the dialog.
  CountingChanger changer;
  TOptions options{OptionsParts(state, view), &changer};
};

TEST_F(OptionsTest, FirstStartWritesTheDefaultsAndArmsEverything) {
  fake.desktop.systemColors[kColorBackground] = 0x00F0FBFF;
  ASSERT_TRUE(Load());
  std::vector<std::string> want;
  for (const char* name : kNames) want.push_back(std::string(kSettingsKeyPath) + "\\" + name);
  want.push_back(std::string(kRun) + "\\Velmora");
  // The exact log shows both the order and that each default is written once: the load doesn't
  // write the settings back after reading them, and the Run value comes last.
  EXPECT_EQ(fake.registry.writeLog, want);
  for (std::size_t i = 0; i < std::size(kNames); ++i)
    EXPECT_EQ(Stored(kSettingsKeyPath, kNames[i]), kDefaults[i]) << kNames[i];
  EXPECT_EQ(Controls(), std::vector<std::uint32_t>(std::begin(kDefaults), std::end(kDefaults)));

  ASSERT_NE(RunValue(), nullptr);
  EXPECT_EQ(*RunValue(), RegistryValue::String("\"C:\\Velmora\\velmora.exe\" startup"));
  EXPECT_EQ(fake.hotKeys.registered.size(), 1u);
  EXPECT_EQ(fake.hotKeys.registered.begin()->second.combination, kCtrlShiftW);
  EXPECT_FALSE(fake.hotKeys.registered.begin()->second.repeats)
      << "held keys would change the wallpaper again and again";
  EXPECT_EQ(options.ColorEdit.Text(), "clCream");
  EXPECT_TRUE(view.TimerEnabled(MainTimer::Timer3));

  // Goes the whole way from the registered combination through the key handler to the changer
  // handed to the constructor.
  EXPECT_TRUE(fake.hotKeys.Press(kCtrlShiftW));
  EXPECT_EQ(changer.changes, 1);
}

TEST_F(OptionsTest, StoredValuesAreReadBackHeldToTheirRanges) {
  // Here "stored" is the raw DWORD before the load and "shown" is what WriteSettings writes back
  // after it. Numbers are taken as signed: 0x80000000 is negative, so Spin2 goes to its minimum 1,
  // and -5 in a radio group becomes -1, no item chosen. Hotkey keeps the low 16 bits, so 0x12345
  // gives 0x2345.
  struct Case {
    const char* name;
    std::uint32_t stored;
    std::uint32_t shown;
  } cases[] = {
      {"Radio4", 9, 4},  // a value past the last item shows "Fill"
      {"Radio4", 4, 4},
      {"Radio1", static_cast<std::uint32_t>(-5), 0xFFFFFFFF},
      {"Radio3", 0xFFFFFFFF, 0xFFFFFFFF},
      {"Radio2", 2, 1},
      {"Radio5", 7, 2},
      {"Radio5", static_cast<std::uint32_t>(-3), 0xFFFFFFFF},
      {"Spin1", 5000, 1000},
      {"Spin1", 0, 1},
      {"Spin2", 0x80000000, 1},
      {"Spin3", 31, 30},
      {"Spin3", 17, 17},
      {"Check3", 7, 1},
      {"Hotkey", 0x12345, 0x2345},
      {"Hotkey", 0, 0},
  };
  for (const auto& c : cases) {
    // A new platform for each case leaves the other eleven values missing, so the load fills them
    // with defaults and just the one under test is unusual.
    FakePlatform fresh;
    AppState s(fresh.View());
    s.SettingsKey = fresh.registry.OpenCurrentUserKey(kSettingsKeyPath);
    fresh.registry.Key(kSettingsKeyPath)[c.name] = RegistryValue::Dword(c.stored);
    MainFormViewSlot noWindow;
    TOptions o(OptionsParts(s, noWindow));
    o.FormCreate();
    // Writing under another key keeps the value read back below from being the one stored above.
    s.SettingsKey = fresh.registry.OpenCurrentUserKey("Out");
    o.WriteSettings();
    const RegistryValue* v = fresh.registry.Find("Out", c.name);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(*v, RegistryValue::Dword(c.shown)) << c.name << " stored as " << c.stored;
  }
}

TEST_F(OptionsTest, AValueOfAnotherTypeStopsTheLoadThere) {
  // "at" is the index in kNames of the value that can't be read. Settings before it are loaded; it
  // and those after it keep the controls' defaults. With at = 7, Check1 to Radio4 show the stored
  // values and Spin1 onwards show 30, 1, 1, 24663 and 0.
  struct Case {
    int at;
    RegistryValue bad;
  } cases[] = {
      {0, RegistryValue::String("1")},
      {4, RegistryValue::Binary(std::string(4, '\0'))},
      {7, RegistryValue{5, std::string(4, '\0')}},  // REG_DWORD_BIG_ENDIAN
      {10, RegistryValue{kRegDword, std::string(2, '\0')}},
  };
  for (const auto& c : cases) {
    FakePlatform fresh;
    AppState s(fresh.View());
    FakeMainFormView v;
    s.ViewForErrors.Bind(&v);
    s.SettingsKey = fresh.registry.OpenCurrentUserKey(kSettingsKeyPath);
    auto& values = fresh.registry.Key(kSettingsKeyPath);
    for (std::size_t i = 0; i < std::size(kNames); ++i)
      values[kNames[i]] = RegistryValue::Dword(kOthers[i]);
    // With Check2 off, the empty hot key list checked below would prove nothing; ticked, it shows
    // that the load ended before the key was armed.
    values["Check2"] = RegistryValue::Dword(1);
    values.erase("Spin3");  // still filled in: the fill runs before any read
    values[kNames[c.at]] = c.bad;
    // Check1 is stored as 0, so a load that got as far as the Run value would remove this one.
    // Finding it unchanged shows that step was not reached.
    fresh.registry.Key(kRun)["Velmora"] = RegistryValue::String("stale");

    TOptions o(OptionsParts(s, v));
    EXPECT_FALSE(Dispatch(s, [&] { o.FormCreate(); })) << kNames[c.at];
    // The fill adds missing values but leaves one of the wrong type as it was.
    EXPECT_EQ(*fresh.registry.Find(kSettingsKeyPath, kNames[c.at]), c.bad);
    EXPECT_NE(fresh.registry.Find(kSettingsKeyPath, "Spin3"), nullptr);

    s.SettingsKey = fresh.registry.OpenCurrentUserKey("Out");
    o.WriteSettings();
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
      // Two entries differ from kOthers: Check2 was set to 1 above, and Spin3 was erased, so the
      // fill gave it its default.
      const std::uint32_t stored = i == 1 ? 1 : i == 9 ? kDefaults[9] : kOthers[i];
      EXPECT_EQ(*fresh.registry.Find("Out", kNames[i]),
                RegistryValue::Dword(static_cast<int>(i) < c.at ? stored : kDefaults[i]))
          << kNames[i] << " with " << kNames[c.at] << " unreadable";
    }
    EXPECT_TRUE(fresh.hotKeys.registered.empty()) << kNames[c.at];
    // The hot key is active from the start but has no shortcut yet, and being active registers
    // nothing by itself.
    EXPECT_TRUE(o.LMDGlobalHotKey1.Active());
    EXPECT_EQ(o.LMDGlobalHotKey1.GetShortcut(), 0);
    EXPECT_EQ(o.ColorEdit.Text(), "");
    EXPECT_EQ(*fresh.registry.Find(kRun, "Velmora"), RegistryValue::String("stale"));
    EXPECT_FALSE(v.TimerEnabled(MainTimer::Timer3));
  }
}

TEST_F(OptionsTest, WithoutTheSettingsKeyNothingIsLoadedOrWritten) {
  state.SettingsKey.reset();
  EXPECT_FALSE(Load());
  EXPECT_TRUE(fake.registry.writeLog.empty());
  EXPECT_TRUE(fake.hotKeys.log.empty());
  EXPECT_FALSE(view.TimerEnabled(MainTimer::Timer3));
  // Called without Dispatch, so the error reaches the test as an exception.
  EXPECT_THROW(options.WriteSettings(), Error);
}

TEST_F(OptionsTest, TheShutdownWriteGoesInOrderAndStopsAtTheFirstFailure) {
  ASSERT_TRUE(Load());
  options.Radio4.SetItemIndex(-1);
  options.Spin2.SetValue(99);
  // 0x8000 for Alt, 0x4000 for Ctrl and 0x70 for F1.
  options.HotKey1.Value = 0xC070;
  fake.registry.writeLog.clear();
  options.WriteSettings();
  std::vector<std::string> want;
  for (const char* name : kNames) want.push_back(std::string(kSettingsKeyPath) + "\\" + name);
  EXPECT_EQ(fake.registry.writeLog, want);
  // An index of -1, no item chosen, is stored as its 32-bit two's complement.
  EXPECT_EQ(Stored(kSettingsKeyPath, "Radio4"), 0xFFFFFFFF);
  EXPECT_EQ(Stored(kSettingsKeyPath, "Spin2"), 99u);
  EXPECT_EQ(Stored(kSettingsKeyPath, "Hotkey"), 0xC070u);
  // LastTime lies under the same key but is written by a wallpaper change, not with the settings.
  EXPECT_EQ(fake.registry.Find(kSettingsKeyPath, "LastTime"), nullptr);

  fake.registry.writeLog.clear();
  fake.registry.failWriteValue.insert("Radio3");
  EXPECT_THROW(options.WriteSettings(), PlatformError);
  // The five names before Radio3. The refused write isn't logged, and Hotkey, the spins and the
  // rest after it are not tried.
  want.resize(5);
  EXPECT_EQ(fake.registry.writeLog, want);
}

TEST_F(OptionsTest, Check2OffKeepsTheHotKeyUnregisteredUntilTicked) {
  StoreAll(kDefaults);
  Store("Check2", RegistryValue::Dword(0));
  Store("Hotkey", RegistryValue::Dword(0x4051));
  ASSERT_TRUE(Load());
  EXPECT_TRUE(fake.hotKeys.registered.empty());
  EXPECT_EQ(options.HotKey1.Value, 0x4051);
  // The shortcut is kept while the key is inactive, so ticking Check2 can register it without
  // another load.
  EXPECT_EQ(options.LMDGlobalHotKey1.GetShortcut(), 0x4051);

  options.Check2.Checked = true;
  options.Check2Change();
  ASSERT_EQ(fake.hotKeys.registered.size(), 1u);
  EXPECT_EQ(fake.hotKeys.registered.begin()->second.combination,
            (FakeHotKeys::Combination{kModControl, 0x51}));
  options.Check2.Checked = false;
  options.Check2Change();
  EXPECT_TRUE(fake.hotKeys.registered.empty());
}

TEST_F(OptionsTest, TheHotKeyFollowsHotKey1AtOnce) {
  ASSERT_TRUE(Load());
  fake.hotKeys.log.clear();
  options.HotKey1.Value = WithHotKey1Rule(0x0051);  // Q typed alone
  options.HotKey1Change();
  // The rule turns plain Q, 0x0051, into 0x6051, so the modifiers are 2 for Ctrl plus 4 for Shift.
  // The old combination is released before the new one is asked for.
  EXPECT_EQ(fake.hotKeys.log, (std::vector<std::string>{"unregister", "register 6 0x51"}));
  EXPECT_FALSE(fake.hotKeys.Press(kCtrlShiftW));

  fake.hotKeys.heldElsewhere.insert({kModAlt, 0x70});
  options.HotKey1.Value = 0x8070;  // Alt+F1, another program's
  // A combination held by another program is not an error: the handler returns normally. The
  // previous one was already released, so no hot key is left.
  EXPECT_TRUE(Dispatch(state, [&] { options.HotKey1Change(); }));
  EXPECT_FALSE(options.LMDGlobalHotKey1.Registered());
  EXPECT_TRUE(fake.hotKeys.registered.empty());

  options.HotKey1.Value = 0;
  options.HotKey1Change();
  options.Check2.Checked = false;  // stays unregistered through the toggles with no shortcut
  options.Check2Change();
  options.Check2.Checked = true;
  options.Check2Change();
  EXPECT_TRUE(fake.hotKeys.registered.empty());

  options.HotKey1.Value = 0x6000;  // modifiers alone
  options.HotKey1Change();
  EXPECT_TRUE(fake.hotKeys.registered.empty());
  // The last entry is still the refusal of Alt+F1, so a shortcut without a key was not even
  // offered to the system.
  EXPECT_EQ(fake.hotKeys.log.back(), "refused 1 0x70");
}

TEST_F(OptionsTest, AnErrorInTheHotKeysChangeGoesToTheErrorHandler) {
  ASSERT_TRUE(Load());
  changer.onChange = [] { throw Error("no pictures"); };
  // The change throws inside the key handler, yet Press returns true, so the exception was dealt
  // with before it got out.
  EXPECT_TRUE(fake.hotKeys.Press(kCtrlShiftW));
  EXPECT_EQ(view.log.back(), "repaint");
  TOptions unlinked(OptionsParts(state, view));
  EXPECT_NO_THROW(unlinked.LMDGlobalHotKey1KeyDown(0x57, {}));  // nothing to do
}

TEST_F(OptionsTest, TheGlobalHotKeyIsUnregisteredWhenDestroyed) {
  {
    TOptions other(OptionsParts(state, view));
    other.LMDGlobalHotKey1.SetShortcut(0x6051);
    // The fixture's own dialog has not been loaded and holds no hot key, so the one counted here
    // belongs to "other" and must be gone when the block ends.
    EXPECT_EQ(fake.hotKeys.registered.size(), 1u);
  }
  EXPECT_TRUE(fake.hotKeys.registered.empty());
}

TEST_F(OptionsTest, Check1WritesOrRemovesTheRunValue) {
  fake.system.modulePath = "D:\\Moved Here\\velmora.exe";
  options.Check1.Checked = true;
  options.Check1Change();
  // The path is read when the value is written, so a moved program gets its new place. The quotes
  // keep a path with a space in one piece, apart from the "startup" argument.
  EXPECT_EQ(*RunValue(), RegistryValue::String("\"D:\\Moved Here\\velmora.exe\" startup"));
  options.Check1.Checked = false;
  options.Check1Change();
  EXPECT_EQ(RunValue(), nullptr);
  options.Check1Change();  // nothing to remove
  EXPECT_EQ(RunValue(), nullptr);

  fake.registry.failOpen.insert(kRun);
  options.Check1.Checked = true;
  // A Run key that can't be opened makes the handler fail, but the box is not set back.
  EXPECT_FALSE(Dispatch(state, [&] { options.Check1Change(); }));
  EXPECT_TRUE(options.Check1.Checked);
}

TEST_F(OptionsTest, ARefusedRunValueEndsTheLoadBeforeTheTimer) {
  fake.registry.failWriteValue.insert("Velmora");
  EXPECT_FALSE(Load());
  // The hot key is armed before the Run value is written and stays armed when that write fails;
  // Timer3 comes after it and is not reached.
  EXPECT_EQ(fake.hotKeys.registered.size(), 1u);
  EXPECT_FALSE(view.TimerEnabled(MainTimer::Timer3));
}

}  // namespace
}  // namespace velmora

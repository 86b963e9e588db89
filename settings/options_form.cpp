#include "settings/options_form.h"

namespace velmora {

namespace {

// The values under SettingsKey, in the order of the load and of the write. Each is a REG_DWORD.
struct SettingValue {
  const char* name;
  std::uint32_t builtIn;
  void (*load)(TOptions&, std::uint32_t);
  std::uint32_t (*store)(const TOptions&);
};

std::int32_t Signed(std::uint32_t v) { return static_cast<std::int32_t>(v); }

template <OptionCheckBox TOptions::*box>
void LoadFlag(TOptions& o, std::uint32_t v) {
  (o.*box).Checked = v != 0;
}
template <OptionCheckBox TOptions::*box>
std::uint32_t StoreFlag(const TOptions& o) {
  return (o.*box).Checked ? 1 : 0;
}
template <OptionRadioGroup TOptions::*group>
void LoadIndex(TOptions& o, std::uint32_t v) {
  (o.*group).SetItemIndex(Signed(v));
}
template <OptionRadioGroup TOptions::*group>
std::uint32_t StoreIndex(const TOptions& o) {
  return static_cast<std::uint32_t>((o.*group).ItemIndex());
}
template <OptionSpinEdit TOptions::*spin>
void LoadInteger(TOptions& o, std::uint32_t v) {
  (o.*spin).SetValue(Signed(v));
}
template <OptionSpinEdit TOptions::*spin>
std::uint32_t StoreInteger(const TOptions& o) {
  return static_cast<std::uint32_t>((o.*spin).Value());
}
void LoadShortcut(TOptions& o, std::uint32_t v) { o.HotKey1.Value = v & 0xFFFF; }
std::uint32_t StoreShortcut(const TOptions& o) { return o.HotKey1.Value; }

constexpr SettingValue kSettingValues[] = {
    {"Check1", 1, LoadFlag<&TOptions::Check1>, StoreFlag<&TOptions::Check1>},
    {"Check2", 1, LoadFlag<&TOptions::Check2>, StoreFlag<&TOptions::Check2>},
    {"Check3", 1, LoadFlag<&TOptions::Check3>, StoreFlag<&TOptions::Check3>},
    {"Radio1", 0, LoadIndex<&TOptions::Radio1>, StoreIndex<&TOptions::Radio1>},
    {"Radio2", 0, LoadIndex<&TOptions::Radio2>, StoreIndex<&TOptions::Radio2>},
    {"Radio3", 0, LoadIndex<&TOptions::Radio3>, StoreIndex<&TOptions::Radio3>},
    {"Radio4", 0, LoadIndex<&TOptions::Radio4>, StoreIndex<&TOptions::Radio4>},
    {"Spin1", 30, LoadInteger<&TOptions::Spin1>, StoreInteger<&TOptions::Spin1>},
    {"Spin2", 1, LoadInteger<&TOptions::Spin2>, StoreInteger<&TOptions::Spin2>},
    {"Spin3", 1, LoadInteger<&TOptions::Spin3>, StoreInteger<&TOptions::Spin3>},
    {"Hotkey", 24663, LoadShortcut, StoreShortcut},  // Ctrl+Shift+W
    {"Radio5", 0, LoadIndex<&TOptions::Radio5>, StoreIndex<&TOptions::Radio5>},
};

std::uint32_t ReadDword(RegistryKey& key, const char* name) {
  const auto value = key.ReadValue(name);
  if (!value) throw Error(std::string("setting \"") + name + "\" is missing");
  if (value->type != kRegDword || value->data.size() != 4)
    throw Error(std::string("setting \"") + name + "\" is not a REG_DWORD");
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i)
    v = v << 8 | static_cast<unsigned char>(value->data[static_cast<std::size_t>(i)]);
  return v;
}

}  // namespace

TOptions::TOptions(const Parts& parts, WallpaperChanger* changer)
    : Radio1("Wallpaper Change Order", {"Time periods", "Windows start", "Manual only"}, 0),
      Radio2("Auto Wallpaper Selection", {"Next file", "Random"}, 0),
      Radio3("Time Period", {"\t  minutes", "\t  hours", "\t  days"}, 0),
      Radio4("Wallpaper Position", {"Scaled resize", "Centered", "Tiled", "Stretch", "Fill"}, 0),
      Radio5("Multiple Monitors",
             {"Same picture on every monitor", "A picture for each monitor",
              "One picture across all monitors"},
             0),
      Spin1(1, 1000, 1),
      Spin2(1, 100, 1),
      Spin3(1, 30, 1),
      LMDGlobalHotKey1(parts.hotKeys, parts.guard),
      paths_(parts.paths),
      mainView_(parts.mainView),
      registry_(parts.registry),
      desktop_(parts.desktop),
      changer_(changer) {
  for (const auto& s : kSettingValues) s.load(*this, s.builtIn);
  LMDGlobalHotKey1.OnKeyDown = [this](std::uint8_t key, ShiftState shift) {
    LMDGlobalHotKey1KeyDown(key, shift);
  };
}

TOptions::~TOptions() = default;

RegistryKey& TOptions::SettingsKey() {
  if (!paths_.SettingsKey) throw Error("the settings key is not open");
  return *paths_.SettingsKey;
}

void TOptions::FormCreate() {
  RegistryKey& key = SettingsKey();
  for (const auto& s : kSettingValues)
    if (!key.ReadValue(s.name)) key.WriteValue(s.name, RegistryValue::Dword(s.builtIn));
  for (const auto& s : kSettingValues) s.load(*this, ReadDword(key, s.name));

  LMDGlobalHotKey1.SetShortcut(HotKey1.Value);
  LMDGlobalHotKey1.SetActive(Check2.Checked);
  ColorEdit.SetColor(desktop_.SystemColor(kColorBackground));
  Check1Change();
  mainView_.SetTimerEnabled(MainTimer::Timer3, true);
}

void TOptions::WriteSettings() {
  RegistryKey& key = SettingsKey();
  for (const auto& s : kSettingValues) key.WriteValue(s.name, RegistryValue::Dword(s.store(*this)));
}

void TOptions::Check1Change() {
  auto run = registry_.OpenCurrentUserKey(kRunKeyPath);
  run->DeleteValue(kRunValueName);
  if (Check1.Checked) run->WriteProgramCommand(kRunValueName, "startup");
}

void TOptions::Check2Change() { LMDGlobalHotKey1.SetActive(Check2.Checked); }

void TOptions::HotKey1Change() { LMDGlobalHotKey1.SetShortcut(HotKey1.Value); }

void TOptions::LMDButton1Click() {
  if (view) view->CloseDialog();
}

void TOptions::LMDGlobalHotKey1KeyDown(std::uint8_t, ShiftState) {
  if (changer_) changer_->ChangeWallpaper();
}

}  // namespace velmora

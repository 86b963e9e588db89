// `TOptions`: the Options dialog's logic. Its controls hold the live settings for the whole run;
// the other subsystems read an option from its control at the moment they use it.
//
// Life: made once at start-up after the main window; FormCreate then loads the settings from
// `SettingsKey`, arms the start-with-Windows entry and the global hot key and switches the
// scheduler's timer on. Its window (settings/options_window.cpp) shows it modally on request and
// calls the change handlers below as the user works; there is no Cancel. The shutdown sequence
// writes the settings back through WriteSettings (the composition root links it to TMainForm).
#pragma once

#include <cstdint>

#include "core/app_state.h"
#include "core/main_form_view.h"
#include "core/message_guard.h"
#include "core/subsystem_calls.h"
#include "platform/desktop.h"
#include "platform/hotkey.h"
#include "platform/registry.h"
#include "settings/global_hotkey.h"
#include "settings/option_controls.h"

namespace velmora {

inline constexpr char kRunKeyPath[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr char kRunValueName[] = "Velmora";

// What the logic asks of the dialog's window.
class OptionsView {
 public:
  virtual ~OptionsView() = default;
  // Hides the dialog; its modal loop ends.
  virtual void CloseDialog() = 0;
};

class TOptions : public SettingsWriter {
 public:
  // What the dialog's logic reads and writes; each outlives it. `paths` gives the settings key,
  // `mainView` Timer3 (it does nothing before the main window binds it), `registry` the Run
  // value, `desktop` the background colour; the global hot key registers with `hotKeys` and
  // runs its presses through `guard`.
  struct Parts {
    ProcessPaths& paths;
    MainFormView& mainView;
    Registry& registry;
    Desktop& desktop;
    HotKeys& hotKeys;
    MessageGuard& guard;
  };

  // `changer`, which the global hot key starts, is non-owning and may be null (the hot key then
  // does nothing).
  explicit TOptions(const Parts& parts, WallpaperChanger* changer = nullptr);
  TOptions(const TOptions&) = delete;
  TOptions& operator=(const TOptions&) = delete;
  ~TOptions() override;

  // The load: fills in missing values with their built-in defaults, reads all back into the
  // controls, then hot key, colour, Run value and Timer3. A value of another type stops it there:
  // that control and those after it keep their defaults and nothing later happens.
  void FormCreate();
  // Writes the values in their fixed order; the first failing write ends it.
  void WriteSettings() override;

  // The user's changes.
  void Check1Change();     // rewrites the Run value
  void Check2Change();     // the global hot key is active while Check2 is ticked
  void HotKey1Change();    // the global hot key follows HotKey1 at once
  void LMDButton1Click();  // "&Close"
  void LMDGlobalHotKey1KeyDown(std::uint8_t key, ShiftState shift);

  OptionCheckBox Check1, Check2, Check3;
  OptionRadioGroup Radio1, Radio2, Radio3, Radio4;
  OptionRadioGroup Radio5;  // "Multiple Monitors"
  OptionSpinEdit Spin1, Spin2, Spin3;
  OptionHotKey HotKey1;
  OptionColorEdit ColorEdit;
  GlobalHotKey LMDGlobalHotKey1;

  OptionsView* view = nullptr;  // non-owning; set by the window

 private:
  RegistryKey& SettingsKey();

  ProcessPaths& paths_;
  MainFormView& mainView_;
  Registry& registry_;
  Desktop& desktop_;
  WallpaperChanger* changer_;
};

}  // namespace velmora

// The engine's options read from the Options dialog's controls at the moment of use, and the
// engine hooked to the tray menu, the global hot key and Timer3.
#pragma once

#include "settings/options_form.h"
#include "wallpaper/wallpaper_engine.h"
#include "wallpaper/wallpaper_settings.h"

namespace velmora {

class OptionsWallpaperSettings : public WallpaperSettings {
 public:
  // `options` outlives this object.
  explicit OptionsWallpaperSettings(TOptions& options) : options_(options) {}

  int PositionMode() override { return options_.Radio4.ItemIndex(); }
  int SelectionMode() override { return options_.Radio2.ItemIndex(); }
  bool ShowProgressWindow() override { return options_.Check3.Checked; }
  std::uint32_t BackgroundColor() override { return options_.ColorEdit.Color(); }
  int ChangeOrder() override { return options_.Radio1.ItemIndex(); }
  int TimeUnit() override { return options_.Radio3.ItemIndex(); }
  int PeriodMinutes() override { return options_.Spin1.Value(); }
  int PeriodHours() override { return options_.Spin2.Value(); }
  int PeriodDays() override { return options_.Spin3.Value(); }

 private:
  TOptions& options_;
};

// Hooks the engine to its callers: the tray menu's "Change Wallpaper", the global hot key's
// key-down (whatever the change order) and Timer3. `engine` outlives the hooks, or they are reset.
inline void ConnectWallpaperEngine(AppState& state, TOptions& options, WallpaperEngine& engine) {
  state.ChangeWallpaper = [&engine] { engine.ChangeWallpaper(); };
  state.Timer3Timer = [&engine] { engine.Timer3Timer(); };
  options.ChangeWallpaper = [&engine] { engine.ChangeWallpaper(); };
}

}  // namespace velmora

// The engine's options read from the Options dialog's controls at the moment of use.
#pragma once

#include "settings/options_form.h"
#include "wallpaper/wallpaper_settings.h"

namespace velmora {

// Presents the live state of the option controls through the WallpaperSettings interface, keeping
// no copy, so two calls can give different answers if a control changes in between.
class OptionsWallpaperSettings : public WallpaperSettings {
 public:
  // `options` outlives this object.
  explicit OptionsWallpaperSettings(TOptions& options) : options_(options) {}

  // The choice is known only by its item's position in the radio group, so reordering the items
  // changes the result unless PositionFromIndex follows.
  WallpaperPosition PositionMode() override {
    return PositionFromIndex(options_.Radio4.ItemIndex());
  }
  WallpaperSelection SelectionMode() override {
    return SelectionFromIndex(options_.Radio2.ItemIndex());
  }
  bool ShowProgressWindow() override { return options_.Check3.Checked; }
  std::uint32_t BackgroundColor() override { return options_.ColorEdit.Color(); }
  ChangeOrderMode ChangeOrder() override {
    return ChangeOrderFromIndex(options_.Radio1.ItemIndex());
  }
  TimePeriodUnit TimeUnit() override { return TimeUnitFromIndex(options_.Radio3.ItemIndex()); }
  // Each period comes back whatever TimeUnit() says; picking the matching one is left to the
  // caller.
  int PeriodMinutes() override { return options_.Spin1.Value(); }
  int PeriodHours() override { return options_.Spin2.Value(); }
  int PeriodDays() override { return options_.Spin3.Value(); }
  MonitorMode Monitors() override { return MonitorModeFromIndex(options_.Radio5.ItemIndex()); }

 private:
  TOptions& options_;
};

}  // namespace velmora

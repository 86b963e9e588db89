// The options the wallpaper engine reads, each at the moment of use, from the Options dialog's
// controls (implemented over TOptions; tests give fixed values). Values come as the controls hold
// them: a radio group's item index (-1 when none is chosen), a spin edit's integer.
#pragma once

#include <cstdint>

namespace velmora {

class WallpaperSettings {
 public:
  virtual ~WallpaperSettings() = default;
  // "Wallpaper Position" (Radio4): 0 scaled resize, 1 centered, 2 tiled, 3 stretch.
  virtual int PositionMode() = 0;
  // "Auto Wallpaper Selection" (Radio2): 0 next file, anything else random.
  virtual int SelectionMode() = 0;
  // "Show Progress Window" (Check3).
  virtual bool ShowProgressWindow() = 0;
  // ColorEdit's colour, 0x00BBGGRR.
  virtual std::uint32_t BackgroundColor() = 0;
  // "Wallpaper Change Order" (Radio1): 0 time periods, 1 Windows start, 2 manual only.
  virtual int ChangeOrder() = 0;
  // "Time Period" (Radio3): 0 minutes, 1 hours, 2 days.
  virtual int TimeUnit() = 0;
  // Spin1, Spin2, Spin3.
  virtual int PeriodMinutes() = 0;
  virtual int PeriodHours() = 0;
  virtual int PeriodDays() = 0;
};

}  // namespace velmora

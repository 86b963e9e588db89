// The options the wallpaper engine reads, each at the moment of use, from the Options dialog's
// controls (implemented over TOptions; tests give fixed values). A radio group's item index
// becomes its mode through the *FromIndex functions (-1, none chosen, included); a spin edit's
// value comes as it is.
#pragma once

#include <cstdint>

namespace velmora {

// "Wallpaper Position" (Radio4). No choice places the file as Centered does.
enum class WallpaperPosition { ScaledResize = 0, Centered = 1, Tiled = 2, Stretch = 3, Fill = 4 };
// "Auto Wallpaper Selection" (Radio2): the next file, or any other choice random.
enum class WallpaperSelection { NextFile = 0, Random = 1 };
// "Wallpaper Change Order" (Radio1). No choice changes only by hand.
enum class ChangeOrderMode { TimePeriods = 0, WindowsStart = 1, ManualOnly = 2 };
// "Multiple Monitors" (Radio5). No choice is the same picture everywhere.
enum class MonitorMode { SamePicture = 0, PerMonitor = 1, Spanning = 2 };
// "Time Period" (Radio3). No choice is no period: the scheduler never changes.
enum class TimePeriodUnit { Minutes = 0, Hours = 1, Days = 2, None = -1 };

constexpr WallpaperPosition PositionFromIndex(int index) {
  return index >= 0 && index <= 4 ? static_cast<WallpaperPosition>(index)
                                  : WallpaperPosition::Centered;
}
constexpr WallpaperSelection SelectionFromIndex(int index) {
  return index == 0 ? WallpaperSelection::NextFile : WallpaperSelection::Random;
}
constexpr ChangeOrderMode ChangeOrderFromIndex(int index) {
  return index >= 0 && index <= 2 ? static_cast<ChangeOrderMode>(index)
                                  : ChangeOrderMode::ManualOnly;
}
constexpr MonitorMode MonitorModeFromIndex(int index) {
  return index == 1 || index == 2 ? static_cast<MonitorMode>(index) : MonitorMode::SamePicture;
}
constexpr TimePeriodUnit TimeUnitFromIndex(int index) {
  return index >= 0 && index <= 2 ? static_cast<TimePeriodUnit>(index) : TimePeriodUnit::None;
}

class WallpaperSettings {
 public:
  virtual ~WallpaperSettings() = default;
  virtual WallpaperPosition PositionMode() = 0;
  virtual WallpaperSelection SelectionMode() = 0;
  // "Show Progress Window" (Check3).
  virtual bool ShowProgressWindow() = 0;
  // ColorEdit's colour, 0x00BBGGRR.
  virtual std::uint32_t BackgroundColor() = 0;
  virtual ChangeOrderMode ChangeOrder() = 0;
  virtual TimePeriodUnit TimeUnit() = 0;
  // Spin1, Spin2, Spin3.
  virtual int PeriodMinutes() = 0;
  virtual int PeriodHours() = 0;
  virtual int PeriodDays() = 0;
  virtual MonitorMode Monitors() { return MonitorMode::SamePicture; }
};

}  // namespace velmora

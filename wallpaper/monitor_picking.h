// Which pictures of the list the monitors take in "A picture for each monitor": each monitor in
// turn takes the next picture of the change order, preferring one whose orientation is its own.
// In "Next file" the pictures passed over for orientation come first at the next turn.
//
// Life: one per change cycle, for the whole run; used on the UI thread only.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "wallpaper/wallpaper_settings.h"

namespace velmora {

// How far a monitor looks for a picture of its orientation before it takes the plain next one.
inline constexpr int kOrientationLookAhead = 50;

class MonitorPicker {
 public:
  // Whether item `index` is a portrait picture; nullopt when its size cannot be read.
  using PortraitFn = std::function<std::optional<bool>(int index)>;
  // A uniform draw from 0 to n - 1.
  using RandomFn = std::function<int(int n)>;

  // One list index per monitor (`portraitMonitors` in the monitors' order), for a list of
  // `count` > 0 items. `lastIndex` is the change cycle's last chosen index, moved as it goes.
  std::vector<int> Pick(const std::vector<bool>& portraitMonitors, int count,
                        WallpaperSelection selection, int& lastIndex, const RandomFn& random,
                        const PortraitFn& portraitOf);

  // The items passed over, first in line for the next "Next file" turn.
  const std::vector<int>& Skipped() const { return skipped_; }

 private:
  int NextFile(bool portrait, int count, int& lastIndex, const std::vector<int>& used,
               const std::function<bool(int, bool)>& matches);
  int RandomDraw(bool portrait, int count, int& lastIndex, const RandomFn& random,
                 const std::function<bool(int, bool)>& matches);

  std::vector<int> skipped_;
};

}  // namespace velmora

// A stand-in for the change cycle where a test checks who starts a change: counts the changes and
// runs `onChange`, when set, inside each.
#pragma once

#include <functional>

#include "core/subsystem_calls.h"

namespace velmora {

struct CountingChanger : WallpaperChanger {
  void ChangeWallpaper() override {
    ++changes;
    if (onChange) onChange();
  }
  int changes = 0;
  std::function<void()> onChange;
};

}  // namespace velmora

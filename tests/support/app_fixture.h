// A whole program's state in memory over the fake platform, with a recording main window view.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "app/app_root.h"
#include "core/app_state.h"
#include "platform/fake/fake_platform.h"

namespace velmora {

// Calls whose order matters go into one shared log; timer states and the caption are kept apart
// and leave no entry there.
class FakeMainFormView : public MainFormView {
 public:
  void SetBusyCursor(bool busy) override { log.push_back(busy ? "busy" : "normal"); }
  void RepaintWallpaperListNow() override { log.push_back("repaint"); }
  void SetWallpaperListBrushSolid(bool solid) override {
    log.push_back(solid ? "brush solid" : "brush clear");
  }
  void SetWallpaperListCaption(const std::string& caption) override { listCaption = caption; }
  void SetTimerEnabled(MainTimer timer, bool enabled) override {
    timers[timer] = enabled;
    // The bool adds 1 or 0, so on, on, off leaves 2 starts and a timer that is off.
    starts[timer] += enabled;
  }
  bool TimerEnabled(MainTimer timer) const override {
    // A timer that was never switched has no entry and reads as off.
    auto it = timers.find(timer);
    return it != timers.end() && it->second;
  }
  void ShowMainWindow() override { log.push_back("show"); }
  void HideMainWindow() override { log.push_back("hide"); }
  void CloseMainWindow() override {
    // Logged before the hook runs, so whatever the hook logs comes after "close".
    log.push_back("close");
    if (onClose) onClose();
  }
  void RegisterDropTarget() override { log.push_back("drop target"); }
  void ReleaseMouseCapture() override { log.push_back("release capture"); }
  void PostQuit() override { log.push_back("quit"); }

  std::vector<std::string> log;
  std::map<MainTimer, bool> timers;
  std::map<MainTimer, int> starts;  // switches on, each one restarting the interval
  std::string listCaption;
  std::function<void()> onClose;
};

// The member order matters: `state` is built from `fake`, and `collections` from `state` and
// `view`, so each must be declared after what it uses. The paths set here and kDatabase name the
// same folder and must be changed together.
struct AppFixture {
  AppFixture() : state(fake.View()) {
    fake.system.modulePath = "C:\\Velmora\\velmora.exe";
    state.ViewForErrors.Bind(&view);
    state.AppDir = "C:\\Velmora\\";
  }
  static constexpr const char* kDatabase = "C:\\Velmora\\VelmoraSettings.dat";

  FakePlatform fake;
  FakeMainFormView view;
  AppState state;
  CollectionParts collections = CollectionPartsOf(state, view);
};

}  // namespace velmora

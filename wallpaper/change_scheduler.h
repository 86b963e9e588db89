// `Timer3Timer`, the change scheduler: every 10 s it changes the wallpaper once the period chosen
// in the Options dialog has passed since "LastTime", unless a full-screen program or a presentation
// runs; then the first tick after it ends changes. It keeps no state of its own.
//
// Life: made by the composition root; lives to the end of the process. Runs on the UI thread,
// entered through Dispatch by the main window's Timer3.
#pragma once

#include "core/app_state.h"
#include "core/main_form_view.h"
#include "core/subsystem_calls.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "wallpaper/wallpaper_settings.h"

namespace velmora {

// A full-screen program or a presentation is running: changes the user did not ask for just now
// wait, since they broadcast to every window and may show the topmost progress window.
bool ChangesWaitForTheUser(Desktop& desktop);

class ChangeScheduler : public WallpaperScheduler {
 public:
  // What the tick reads and switches; each outlives the scheduler. `paths` gives the settings
  // key ("LastTime"), `view` Timer3 (it does nothing before the main window binds it).
  struct Parts {
    ProcessPaths& paths;
    MainFormView& view;
    Desktop& desktop;
    Clock& clock;
  };

  // The references outlive the scheduler.
  ChangeScheduler(const Parts& parts, WallpaperSettings& settings, WallpaperChanger& changer)
      : parts_(parts), settings_(settings), changer_(changer) {}
  ChangeScheduler(const ChangeScheduler&) = delete;
  ChangeScheduler& operator=(const ChangeScheduler&) = delete;

  // The tick: changes the wallpaper once the chosen period has passed since "LastTime". Timer3 is
  // off while it runs and on again afterwards, whatever happened.
  void ChangeWhenDue() override;
  // A start with the "startup" argument (the sign-in): in the "Windows start" order, one change,
  // as the tray's "Change Wallpaper" makes it. Runs once the windows exist, so the collection
  // changed from is the one the main window shows.
  void SignedIn();

 private:
  void ChangeWallpaper() { changer_.ChangeWallpaper(); }

  bool signInChangeWaiting_ = false;  // the sign-in's change, held back by a full-screen program

  Parts parts_;
  WallpaperSettings& settings_;
  WallpaperChanger& changer_;
};

}  // namespace velmora

// The wallpaper fitted again to a screen that changed size (a new resolution, a laptop docked or
// undocked, another primary monitor): the file this run applied last is rendered for the new
// size once the changes have settled, 1 s after the last of them, and not while a full-screen
// program or a presentation runs.
//
// Life: made by the composition root; lives to the end of the process. Runs on the UI thread,
// entered through Dispatch by the main window's WM_DISPLAYCHANGE and its DisplayChange timer.
#pragma once

#include "core/main_form_view.h"
#include "core/subsystem_calls.h"
#include "platform/desktop.h"
#include "wallpaper/change_cycle.h"

namespace velmora {

class ScreenChangeRefresh : public ScreenChangeHandler {
 public:
  // The references outlive this object. `view` holds the DisplayChange timer; it does nothing
  // before the main window binds it.
  ScreenChangeRefresh(MainFormView& view, Desktop& desktop, ChangeCycle& cycle)
      : view_(view), desktop_(desktop), cycle_(cycle) {}
  ScreenChangeRefresh(const ScreenChangeRefresh&) = delete;
  ScreenChangeRefresh& operator=(const ScreenChangeRefresh&) = delete;

  // Starts the wait again: a burst of changes renders once, after the last.
  void DisplayChanged() override;
  // The wait is over: stops the timer and renders the last applied file for the screen.
  void DisplayChangesSettled() override;

 private:
  MainFormView& view_;
  Desktop& desktop_;
  ChangeCycle& cycle_;
};

}  // namespace velmora

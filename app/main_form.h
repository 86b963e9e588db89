// `TMainForm`: the main window's logic. Its Win32 window (app/main_window.cpp) creates the
// controls, forwards every message to these handlers through Dispatch and draws from the
// control models.
//
// Life: the composition root makes TMainForm over the collection functions' parts (with the main
// window's view, which does nothing until the window binds it) and the links; the entry point
// creates the window (which calls FormCreate), then the other four windows, shows the main window
// unless started with "startup", and runs the message loop, which gives every message to AppMessage
// first once it is installed. FormClose runs when the main window is really closed (Exit, a close
// request sent straight to it, or the end of the user's session) and ends the run loop.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "collections/collection_parts.h"
#include "core/modal_form.h"
#include "core/subsystem_calls.h"
#include "listwindow/button_hover.h"
#include "listwindow/list_editing.h"
#include "listwindow/preview.h"

namespace velmora {

// Shown once at the start when the program's folder cannot hold its files.
inline constexpr char kNoProgramFolderCaption[] = "Velmora";
inline constexpr char kNoProgramFolderText[] =
    "Velmora cannot keep your collections in the folder it was started from (the folder that "
    "holds velmora.exe): Windows cannot give that folder's name to Velmora in the language for "
    "non-Unicode programs set on this computer.\n\n"
    "The collections and thumbnails you change now will not be saved. To keep them, move "
    "Velmora to a folder whose name uses only the letters of that language, for example "
    "C:\\Velmora, and start it from there.";

// "Combo" under SettingsKey: the name of the collection shown at Exit, shown again at the next
// start. A string value, written after the Options dialog's settings.
inline constexpr char kShownCollectionValue[] = "Combo";

// The subsystems and dialogs the main form's handlers call, handed down by the composition root
// (app/app_root.h); each outlives the form. About and Options are the modal windows as the root
// holds them: a request before the window exists shows nothing.
struct MainFormLinks {
  SettingsWriter& Settings;
  WallpaperChanger& Wallpaper;
  WallpaperScheduler& Scheduler;
  ModalForm& About;
  ModalForm& Options;
  WallpaperListEditor& List;
  ThumbnailQueue& Thumbnails;
  FolderSearch& Search;
  WallpaperPreview& Preview;
  ButtonHover& Hover;
  ScreenChangeHandler& Screen;
};

class TMainForm {
 public:
  // The creation and the shutdown read and write the whole collection database through
  // `collections`, whose view is the form's window. Every part outlives the form.
  struct Parts {
    CollectionParts collections;
    std::mt19937& random;  // seeded by the creation
    System& system;
  };
  TMainForm(const Parts& parts, const MainFormLinks& links)
      : parts_(parts),
        collections_(parts_.collections),
        view_(parts_.collections.view),
        links_(links) {}
  TMainForm(const TMainForm&) = delete;  // collections_ refers into parts_
  TMainForm& operator=(const TMainForm&) = delete;
  const MainFormLinks& Links() const { return links_; }

  // The main window creation steps; an error ends them at that step.
  void FormCreate();
  // The shutdown sequence. Runs at most once. Reached only through RunExclusive (Exit, a close
  // request, the end of the session), never inside another operation's nested wait.
  void FormClose();
  // The Exit command (the "Exit" button and the tray menu's "Exit").
  void LMDButton6Click();
  // A close request sent straight to the main window (WM_CLOSE): the real close.
  void CloseRequested();
  // The end of the user's session (WM_ENDSESSION with the session really ending). The system may
  // end the process as soon as this returns, so the run's work is saved before it returns; see
  // main_form.cpp for the case of an operation under way.
  void EndSession();
  // The application-wide message hook: true when the message was handled and must not be
  // dispatched. Does nothing until FormCreate has installed it.
  bool AppMessage(std::uint32_t message);

  // The tray menu's "Open" and a double click on the tray icon: the main window in front.
  void OpenClick();
  // "About" (button and tray menu): TAbout modally.
  void LMDButton9Click();
  // "Options..." (button and tray menu): TOptions modally.
  void LMDButton5Click();
  // The tray menu's "Change Wallpaper".
  void ChangeWallpaper1Click();

  // The wallpaper list's editing (listwindow/list_editing.h).
  void LMDButton19Click(ListSender sender);
  void LMDButton18Click();
  void LMDButton15Click();
  void LMDButton14Click();
  void LMDButton17Click();
  void LMDButton16Click();
  void LMDButton2Click();
  // Ctrl+A in the wallpaper list.
  void ListView1SelectAll();
  void WMDropFiles(const std::vector<std::string>& names);
  // The user selected entry `index` of the collection box: the switch to that collection.
  void ComboSelect(int index);
  // "New", "Rename" and "Delete" of the collection box.
  void LMDButton3Click();
  void LMDButton13Click();
  void LMDButton4Click();
  // The auto-search folder buttons: "Add Directory...", "Remove", "Search Selected", "Search All".
  void LMDButton7Click();
  void LMDButton8Click();
  void LMDButton10Click();
  void LMDButton11Click();

  // The preview (listwindow/preview.h): "Apply Wallpaper" and the list's double click.
  void LMDButton1Click();
  // The mouse over a control of the main window (0: none); see listwindow/button_hover.h.
  void LMDButton4MouseMove(int sender, bool isButton);

  // Ends the buttons' hover highlight once the mouse has left the window.
  void Timer1Timer();

  // The thumbnail queue's and the scheduler's timers.
  void Timer2Timer();
  void Timer3Timer();
  // The screen changed size (WM_DISPLAYCHANGE), and the wait after the last such change is over.
  void WMDisplayChange();
  void DisplayChangeTimer();
  // The thumbnail queue's events.
  int ListView1GetImageIndex(int index);
  void LMDButton20Click();

  bool AppMessageInstalled() const { return appMessageInstalled_; }
  bool Closed() const { return closed_; }

 private:
  int RememberedCollectionIndex() const;

  Parts parts_;
  const CollectionParts& collections_;
  MainFormView& view_;
  MainFormLinks links_;
  bool appMessageInstalled_ = false;
  bool closed_ = false;
};

}  // namespace velmora

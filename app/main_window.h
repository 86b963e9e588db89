// The main window: TMainForm's frame. It creates its controls from the layout table, docks them
// at every size and DPI, shows the models of AppState (ListView1, ListView2 and Combo as virtual
// views) and turns every message into a call of a TMainForm handler.
//
// Life: Create() makes the window hidden; its WM_CREATE builds the controls, binds the models,
// starts Timer1, makes this the state's view, binds the views it is given and runs FormCreate. The
// window is hidden and shown, never destroyed while the program runs. A close request sent straight
// to it (WM_CLOSE) is the real close: FormClose, then hide, held while another operation is under
// way (see core/operation_gate.h). The end of the user's session saves (TMainForm::EndSession). Its
// tray icon (app/tray_window.h) is made and activated with it; while the icon is active, the
// title bar's close and minimize only hide the window.
//
// Adding a handler: give the control an id and a table row in main_window.cpp and call the
// TMainForm handler from HandleMessage (buttons: the kButtonHandlers table).
#pragma once

#include <windows.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "core/window_views.h"
#include "platform/win32/scoped_handle.h"
#include "ui/base_window.h"

namespace velmora {

class HoverWindow;
class PreviewWindow;
class TrayWindow;
class ImageListWindow;
class ComboBoxBinding;
class VirtualListBinding;
class WallpaperListWindow;

// Control ids: a button's id is 1000 + the number in its name.
enum MainControlId : int {
  kIdLMDButton1 = 1001,   // "Apply Wallpaper"
  kIdLMDButton2 = 1002,   // "Delete File"
  kIdLMDButton3 = 1003,   // "New"
  kIdLMDButton4 = 1004,   // "Delete" (collection)
  kIdLMDButton5 = 1005,   // "Options..."
  kIdLMDButton6 = 1006,   // "Exit"
  kIdLMDButton7 = 1007,   // "Add Directory..."
  kIdLMDButton8 = 1008,   // "Remove" (folder)
  kIdLMDButton9 = 1009,   // "About"
  kIdLMDButton10 = 1010,  // "Search Selected"
  kIdLMDButton11 = 1011,  // "Search All"
  kIdLMDButton12 = 1012,  // "Insert"
  kIdLMDButton13 = 1013,  // "Rename"
  kIdLMDButton14 = 1014,  // "Previous"
  kIdLMDButton15 = 1015,  // "Next"
  kIdLMDButton16 = 1016,  // "Move Down"
  kIdLMDButton17 = 1017,  // "Move Up"
  kIdLMDButton18 = 1018,  // "Remove" (pictures)
  kIdLMDButton19 = 1019,  // "Add"
  kIdLMDButton20 = 1020,  // "Refresh"
  kIdCombo = 1100,
  kIdListView1 = 1101,
  kIdListView2 = 1102,
  kIdImage = 1103,
  kIdImageInfo = 1104,
  kIdFileNameLabel = 1105,
  kIdGroupBoxes = 1200,  // + the MainGroup's number
};

// The group boxes: controls whose window text is the caption (ui/group_box.h).
enum class MainGroup { Collection, AutoSearch, Preview, Velmora, WallpaperList, ImageInformation };

class MainWindow : public BaseWindow, public MainFormView {
 public:
  // Binds `views` (which outlive the window) while the window exists.
  MainWindow(TMainForm& form, AppState& state, MainWindowViews& views);
  ~MainWindow() override;

  // Creates the window hidden, owned by `owner` (the application window). Throws PlatformError.
  void Create(HWND owner);

  HWND Control(int id) const { return ::GetDlgItem(Handle(), id); }
  ImageListWindow* Thumbnails() const { return images_.get(); }
  RECT GroupRect(MainGroup group) const;
  void SetGroupCaption(MainGroup group, const std::string& caption);
  // The tray icon takes over close and minimize while it is active.
  bool TrayActive() const;
  TrayWindow* Tray() const { return tray_.get(); }

  // MainFormView
  void SetBusyCursor(bool busy) override;
  void SetWallpaperListCaption(const std::string& caption) override;
  void RepaintWallpaperListNow() override;
  void SetWallpaperListBrushSolid(bool solid) override;
  void SetTimerEnabled(MainTimer timer, bool enabled) override;
  bool TimerEnabled(MainTimer timer) const override;
  void ShowMainWindow() override;
  void HideMainWindow() override;
  void CloseMainWindow() override;
  void RegisterDropTarget() override;
  void ReleaseMouseCapture() override;
  void PostQuit() override;

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void DpiChanged() override;

 private:
  struct Areas;

  void OnCreate();
  void OnDestroy();
  void MakeFonts();
  void Layout();
  Areas ComputeAreas() const;
  void Paint();
  void ConfigureLists();
  void OnCommand(int id, int code);
  LRESULT OnNotify(NMHDR& header);
  void OnDrawItem(const DRAWITEMSTRUCT& item);
  bool OnSysCommand(WPARAM command, LPARAM lParam);
  void OnMouseOver(HWND control);
  void ShowPendingListCaption();

  AppState& state_;
  TMainForm& form_;
  MainWindowViews& views_;
  std::unique_ptr<WallpaperListWindow> wallpapers_;  // ListView1
  std::unique_ptr<VirtualListBinding> folders_;      // ListView2
  std::unique_ptr<ComboBoxBinding> combo_;           // Combo
  std::unique_ptr<ImageListWindow> images_;          // ListView1's thumbnails
  std::unique_ptr<PreviewWindow> preview_;
  std::unique_ptr<HoverWindow> hover_;
  std::unique_ptr<TrayWindow> tray_;
  ScopedIcon trayIcon_;
  std::string pendingListCaption_;    // set inside an update bracket of ListView1, shown after
  bool listCaptionPosted_ = false;    // a message or the timer will show it
  ULONGLONG listCaptionShownAt_ = 0;  // GetTickCount64 when the caption was last painted
  ScopedFont messageFont_, buttonFont_, captionFont_, infoFont_;
  std::array<bool, 4> timers_{};
  UINT columnsDpi_ = kBaseDpi;
  bool busy_ = false;
  bool listBrushSolid_ = true;
  bool shownOnce_ = false;
};

}  // namespace velmora

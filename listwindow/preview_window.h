// The preview's Win32 side: the owner-drawn `Image` control, which copies the fitted picture
// that the logic made, and the two labels, static controls whose window text is the whole text
// (the path ellipsis is only drawn). Also the main window's side of the buttons' hover.
//
// Life: made by the main window once its controls exist, dropped before they go. UI thread only.
#pragma once

#include <windows.h>

#include "listwindow/button_hover.h"
#include "listwindow/preview.h"

namespace velmora {

class PreviewWindow : public PreviewView {
 public:
  PreviewWindow(HWND image, HWND imageInfo, HWND fileNameLabel, WallpaperPreview& preview);
  ~PreviewWindow() override;
  PreviewWindow(const PreviewWindow&) = delete;
  PreviewWindow& operator=(const PreviewWindow&) = delete;

  // The `Image` control's WM_DRAWITEM.
  void Draw(const DRAWITEMSTRUCT& item);

  // PreviewView
  void SetImageInfo(const std::string& text) override;
  void SetFileNameLabel(const std::string& text) override;
  void PreviewChanged() override;
  PreviewSize PreviewControlSize() const override;

 private:
  HWND image_, imageInfo_, fileNameLabel_;
  WallpaperPreview& preview_;
};

// The buttons of `window` lit by `hover`.
class HoverWindow : public HoverView {
 public:
  HoverWindow(HWND window, ButtonHover& hover);
  ~HoverWindow() override;
  HoverWindow(const HoverWindow&) = delete;
  HoverWindow& operator=(const HoverWindow&) = delete;

  void RepaintButton(int id) override;
  ScreenPoint CursorPos() const override;
  ScreenBounds MainWindowBounds() const override;

 private:
  HWND window_;
  ButtonHover& hover_;
};

}  // namespace velmora

// The windows' views for logic made before the windows: every call does nothing, and
// TimerEnabled answers false, until the window binds itself; the window unbinds as it goes.
// UI thread only.
#pragma once

#include <string>

#include "core/main_form_view.h"
#include "core/modal_form.h"
#include "core/thumbnail_list_view.h"

namespace velmora {

class MainFormViewSlot final : public MainFormView {
 public:
  MainFormViewSlot() = default;
  MainFormViewSlot(const MainFormViewSlot&) = delete;
  MainFormViewSlot& operator=(const MainFormViewSlot&) = delete;

  void Bind(MainFormView* target) noexcept { own_ = target; }
  bool BoundTo(const MainFormView* target) const noexcept { return own_ == target; }

  void SetBusyCursor(bool busy) override {
    if (MainFormView* target = Target()) target->SetBusyCursor(busy);
  }
  void RepaintWallpaperListNow() override {
    if (MainFormView* target = Target()) target->RepaintWallpaperListNow();
  }
  void SetWallpaperListBrushSolid(bool solid) override {
    if (MainFormView* target = Target()) target->SetWallpaperListBrushSolid(solid);
  }
  void SetWallpaperListCaption(const std::string& caption) override {
    if (MainFormView* target = Target()) target->SetWallpaperListCaption(caption);
  }
  void SetTimerEnabled(MainTimer timer, bool enabled) override {
    if (MainFormView* target = Target()) target->SetTimerEnabled(timer, enabled);
  }
  bool TimerEnabled(MainTimer timer) const override {
    const MainFormView* target = Target();
    return target && target->TimerEnabled(timer);
  }
  void ShowMainWindow() override {
    if (MainFormView* target = Target()) target->ShowMainWindow();
  }
  void HideMainWindow() override {
    if (MainFormView* target = Target()) target->HideMainWindow();
  }
  void CloseMainWindow() override {
    if (MainFormView* target = Target()) target->CloseMainWindow();
  }
  void RegisterDropTarget() override {
    if (MainFormView* target = Target()) target->RegisterDropTarget();
  }
  void ReleaseMouseCapture() override {
    if (MainFormView* target = Target()) target->ReleaseMouseCapture();
  }
  void PostQuit() override {
    if (MainFormView* target = Target()) target->PostQuit();
  }

 private:
  MainFormView* own_ = nullptr;
  // What the calls go to now; null drops them.
  MainFormView* Target() const noexcept { return own_; }
};

class ThumbnailListViewSlot final : public ThumbnailListView {
 public:
  void Bind(ThumbnailListView* target) noexcept { target_ = target; }
  bool BoundTo(const ThumbnailListView* target) const noexcept { return target_ == target; }

  void SetButtonFaceBackground() override {
    if (target_) target_->SetButtonFaceBackground();
  }
  void RepaintInFull() override {
    if (target_) target_->RepaintInFull();
  }

 private:
  ThumbnailListView* target_ = nullptr;
};

// A modal window for logic made before it: a request shows nothing and returns 0 until the
// window is bound.
class ModalFormSlot final : public ModalForm {
 public:
  explicit ModalFormSlot(ModalForm* target = nullptr) noexcept : target_(target) {}
  void Bind(ModalForm* target) noexcept { target_ = target; }

  int ShowModal() override { return target_ ? target_->ShowModal() : 0; }

 private:
  ModalForm* target_;
};

// What the composition root hands the main window to bind when it is made.
struct MainWindowViews {
  MainFormViewSlot main;
  ThumbnailListViewSlot thumbnails;
};

}  // namespace velmora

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
  void Bind(MainFormView* target) noexcept { target_ = target; }
  bool BoundTo(const MainFormView* target) const noexcept { return target_ == target; }

  void SetBusyCursor(bool busy) override {
    if (target_) target_->SetBusyCursor(busy);
  }
  void RepaintWallpaperListNow() override {
    if (target_) target_->RepaintWallpaperListNow();
  }
  void SetWallpaperListBrushSolid(bool solid) override {
    if (target_) target_->SetWallpaperListBrushSolid(solid);
  }
  void SetWallpaperListCaption(const std::string& caption) override {
    if (target_) target_->SetWallpaperListCaption(caption);
  }
  void SetTimerEnabled(MainTimer timer, bool enabled) override {
    if (target_) target_->SetTimerEnabled(timer, enabled);
  }
  bool TimerEnabled(MainTimer timer) const override {
    return target_ && target_->TimerEnabled(timer);
  }
  void ShowMainWindow() override {
    if (target_) target_->ShowMainWindow();
  }
  void HideMainWindow() override {
    if (target_) target_->HideMainWindow();
  }
  void CloseMainWindow() override {
    if (target_) target_->CloseMainWindow();
  }
  void RegisterDropTarget() override {
    if (target_) target_->RegisterDropTarget();
  }
  void ReleaseMouseCapture() override {
    if (target_) target_->ReleaseMouseCapture();
  }
  void PostQuit() override {
    if (target_) target_->PostQuit();
  }

 private:
  MainFormView* target_ = nullptr;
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

#include "listwindow/thumbnail_queue.h"

#include <algorithm>

#include "base/scope_exit.h"
#include "core/dispatcher.h"
#include "imaging/picture_formats.h"

namespace velmora {

namespace {
// An append to ImageList that keeps failing is given up after this many tries; the entry then
// stays without a thumbnail and is queued again when it is drawn.
constexpr int kMaxAddTries = 3;
constexpr int kFullRepaintEvery = 20;
// A tick applies the finished thumbnails at the head for this long, then lets messages run.
constexpr std::uint64_t kTickBudgetMicroseconds = 8000;
}  // namespace

TThumbnailQueue::TThumbnailQueue(AppState& state)
    : state_(state), maker_(MakeInlineThumbnailMaker(*state.platform.files)) {}

void TThumbnailQueue::SetMaker(std::unique_ptr<ThumbnailMaker> maker) { maker_ = std::move(maker); }

void TThumbnailQueue::CreateThumbBitmap() {
  thumbBitmap_ = std::make_unique<TBitmap32>();
  thumbBitmap_->SetSize(state_.ImageList.Width(), state_.ImageList.Height());
}

void TThumbnailQueue::FreeThumbBitmap() {
  thumbBitmap_.reset();
  maker_->Cancel();
}

void TThumbnailQueue::Wake() {
  if (!state_.Timer2Idle) return;
  state_.Timer2Idle = false;
  if (state_.view) state_.view->SetTimerEnabled(MainTimer::Timer2, true);
}

bool TThumbnailQueue::HeadReady() {
  const std::string& head = state_.PendingThumbs.Head();
  if (maker_->Ready(head)) return true;
  maker_->Prefetch(state_.PendingThumbs.Lines(maker_->Lookahead()));
  // A path that already has its thumbnail is dropped without being made.
  return maker_->Ready(head) || state_.ThumbFiles.IndexOfNoCase(head) >= 0;
}

void TThumbnailQueue::Timer2Timer() {
  ListLockGuard lock(state_.ListLock);
  MainFormView* view = state_.view;
  if (view) view->SetTimerEnabled(MainTimer::Timer2, false);
  state_.Timer2Idle = false;
  const ScopeExit restart([&state = state_] {
    // Rest only once the queue is empty and its last full repaint is done.
    const bool work = !state.Closing && (!state.PendingThumbs.Empty() || state.RepaintCounter);
    if (state.view) state.view->SetTimerEnabled(MainTimer::Timer2, work);
    state.Timer2Idle = !work;
  });
  Tick();
}

void TThumbnailQueue::Tick() {
  AppState& s = state_;
  MainFormView* view = s.view;
  if (s.Closing) return;
  if (s.thumbnailView) s.thumbnailView->SetButtonFaceBackground();
  if (s.PendingThumbs.Empty() && s.RepaintCounter != 0) {
    s.RepaintCounter = 0;
    if (s.thumbnailView) s.thumbnailView->RepaintInFull();
  }
  while (!s.PendingThumbs.Empty() && s.PendingThumbs.Head().empty()) s.PendingThumbs.RemoveHead();
  if (s.PendingThumbs.Empty()) return;
  if (!HeadReady()) return;

  s.platform.pump->ProcessPendingMessages();
  if (s.Closing || s.PendingThumbs.Empty()) return;
  if (!HeadReady()) return;

  // Every finished thumbnail at the head, in queue order, until the budget is spent; the list
  // is painted and messages run once after them.
  const std::uint64_t start = s.platform.clock->SteadyMicroseconds();
  bool drawn = false;       // some picture was drawn, so the list has something to paint
  bool brushClear = false;  // as the last picture drawn or failed left the list's brush
  for (;;) {
    switch (ApplyHead()) {
      case Applied::Drawn:
        drawn = brushClear = true;
        break;
      case Applied::Failed:
        brushClear = false;
        break;
      case Applied::Skipped:
        break;
    }
    if (s.Closing) break;
    while (!s.PendingThumbs.Empty() && s.PendingThumbs.Head().empty()) s.PendingThumbs.RemoveHead();
    if (s.PendingThumbs.Empty()) break;
    if (s.platform.clock->SteadyMicroseconds() - start >= kTickBudgetMicroseconds) break;
    if (!HeadReady()) break;
  }
  if (view && drawn) {
    if (!brushClear) view->SetWallpaperListBrushSolid(false);
    view->RepaintWallpaperListNow();
    view->SetWallpaperListBrushSolid(true);
  }
  s.platform.pump->ProcessPendingMessages();
}

TThumbnailQueue::Applied TThumbnailQueue::ApplyHead() {
  AppState& s = state_;
  MainFormView* view = s.view;
  if (++s.RepaintCounter == kFullRepaintEvery) {
    s.RepaintCounter = 0;
    if (s.thumbnailView) s.thumbnailView->RepaintInFull();
  }
  const std::string path = s.PendingThumbs.Head();
  s.PendingThumbs.RemoveHead();
  if (s.ThumbFiles.IndexOfNoCase(path) >= 0) return Applied::Skipped;

  const ThumbnailResult made = maker_->Take(path);
  if (!made.ok || !thumbBitmap_ || thumbBitmap_->Empty()) {
    // A picture this system has no decoder for is not unreadable: it stays, without thumbnail.
    const int i =
        DecoderMissing(path, SystemPictureDecoders(s)) ? -1 : s.ListView1.FindItemByPath(path);
    if (i >= 0) s.ListView1.Delete(i);
    if (view) view->SetWallpaperListBrushSolid(true);
    return Applied::Failed;
  }
  std::copy(made.bgra.begin(), made.bgra.end(), thumbBitmap_->Bits());
  if (view) view->SetWallpaperListBrushSolid(false);
  if (s.Closing) return Applied::Drawn;
  s.ThumbsDirty = true;
  while (s.ThumbFiles.Count() < s.ImageList.Count()) s.ImageList.DeleteLast();
  const int i = s.ListView1.FindItemByPath(path);
  if (i < 0) return Applied::Drawn;  // the entry went meanwhile: the thumbnail is discarded
  int idx = -1;
  for (int tries = 0; tries < kMaxAddTries && idx < 0; ++tries)
    idx = s.ImageList.Add(thumbBitmap_->Bits(), std::ptrdiff_t{thumbBitmap_->Width()} * 4);
  if (idx < 0) return Applied::Drawn;
  s.ListView1.SetImageIndex(i, idx);
  s.ThumbFiles.Add(path);
  return Applied::Drawn;
}

int TThumbnailQueue::ListView1GetImageIndex(int index) {
  ListLockGuard lock(state_.ListLock);
  if (index < 0 || index >= state_.ListView1.Count()) return -1;
  const WallpaperEntry& entry = state_.ListView1.Item(index);
  if (!state_.Closing && entry.imageIndex == -1) {
    std::string path = entry.path;
    state_.PendingThumbs.RemoveFirst(path);
    state_.PendingThumbs.InsertAtHead(std::move(path));
    Wake();
  }
  return state_.ListView1.Item(index).imageIndex;
}

void TThumbnailQueue::LMDButton20Click() {
  RunExclusive(state_, [this] {
    ListLockGuard lock(state_.ListLock);
    state_.ThumbFiles.Clear();
    state_.PendingThumbs.Clear();
    maker_->Cancel();
    WallpaperList& list = state_.ListView1;
    list.BeginUpdate();
    for (int i = 0; i < list.Count(); ++i) {
      list.SetImageIndex(i, -1);
      state_.PendingThumbs.Add(list.Item(i).path);
    }
    list.EndUpdate();
    state_.ImageList.Clear();
    Wake();
  });
}

}  // namespace velmora

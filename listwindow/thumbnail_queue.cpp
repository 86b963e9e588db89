#include "listwindow/thumbnail_queue.h"

#include <algorithm>

#include "base/scope_exit.h"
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

TThumbnailQueue::TThumbnailQueue(const Parts& parts)
    : thumbs_(parts.thumbs),
      list_(parts.list),
      flags_(parts.flags),
      decoders_(parts.decoders),
      view_(parts.view),
      listView_(parts.listView),
      pump_(parts.pump),
      clock_(parts.clock),
      system_(parts.system),
      maker_(MakeInlineThumbnailMaker(parts.files)) {}

void TThumbnailQueue::SetMaker(std::unique_ptr<ThumbnailMaker> maker) { maker_ = std::move(maker); }

void TThumbnailQueue::CreateThumbBitmap() {
  thumbBitmap_ = std::make_unique<TBitmap32>();
  thumbBitmap_->SetSize(thumbs_.ImageList.Width(), thumbs_.ImageList.Height());
}

void TThumbnailQueue::FreeThumbBitmap() {
  thumbBitmap_.reset();
  maker_->Cancel();
}

void TThumbnailQueue::Wake() {
  if (!thumbs_.Timer2Idle) return;
  thumbs_.Timer2Idle = false;
  view_.SetTimerEnabled(MainTimer::Timer2, true);
}

bool TThumbnailQueue::HeadReady() {
  const std::string& head = thumbs_.PendingThumbs.Head();
  if (maker_->Ready(head)) return true;
  maker_->Prefetch(thumbs_.PendingThumbs.Lines(maker_->Lookahead()));
  // A path that already has its thumbnail is dropped without being made.
  return maker_->Ready(head) || thumbs_.ThumbFiles.IndexOfNoCase(head) >= 0;
}

void TThumbnailQueue::MakeNextThumbnails() {
  ListLockGuard lock(flags_.ListLock);
  view_.SetTimerEnabled(MainTimer::Timer2, false);
  thumbs_.Timer2Idle = false;
  const ScopeExit restart([this] {
    // Rest only once the queue is empty and its last full repaint is done.
    const bool work = !flags_.Closing && (!thumbs_.PendingThumbs.Empty() || thumbs_.RepaintCounter);
    view_.SetTimerEnabled(MainTimer::Timer2, work);
    thumbs_.Timer2Idle = !work;
  });
  Tick();
}

void TThumbnailQueue::Tick() {
  ThumbnailState& s = thumbs_;
  if (flags_.Closing) return;
  listView_.SetButtonFaceBackground();
  if (s.PendingThumbs.Empty() && s.RepaintCounter != 0) {
    s.RepaintCounter = 0;
    listView_.RepaintInFull();
  }
  while (!s.PendingThumbs.Empty() && s.PendingThumbs.Head().empty()) s.PendingThumbs.RemoveHead();
  if (s.PendingThumbs.Empty()) return;
  if (!HeadReady()) return;

  pump_.ProcessPendingMessages();
  if (flags_.Closing || s.PendingThumbs.Empty()) return;
  if (!HeadReady()) return;

  // Every finished thumbnail at the head, in queue order, until the budget is spent; the list
  // is painted and messages run once after them.
  const std::uint64_t start = clock_.SteadyMicroseconds();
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
    if (flags_.Closing) break;
    while (!s.PendingThumbs.Empty() && s.PendingThumbs.Head().empty()) s.PendingThumbs.RemoveHead();
    if (s.PendingThumbs.Empty()) break;
    if (clock_.SteadyMicroseconds() - start >= kTickBudgetMicroseconds) break;
    if (!HeadReady()) break;
  }
  if (drawn) {
    if (!brushClear) view_.SetWallpaperListBrushSolid(false);
    view_.RepaintWallpaperListNow();
    view_.SetWallpaperListBrushSolid(true);
  }
  pump_.ProcessPendingMessages();
}

TThumbnailQueue::Applied TThumbnailQueue::ApplyHead() {
  ThumbnailState& s = thumbs_;
  if (++s.RepaintCounter == kFullRepaintEvery) {
    s.RepaintCounter = 0;
    listView_.RepaintInFull();
  }
  const std::string path = s.PendingThumbs.Head();
  s.PendingThumbs.RemoveHead();
  if (s.ThumbFiles.IndexOfNoCase(path) >= 0) return Applied::Skipped;

  const ThumbnailResult made = maker_->Take(path);
  if (!made.ok || !thumbBitmap_ || thumbBitmap_->Empty()) {
    // A picture this system has no decoder for is not unreadable: it stays, without thumbnail.
    const int i = DecoderMissing(path, SystemPictureDecoders(decoders_, system_))
                      ? -1
                      : list_.FindItemByPath(path);
    if (i >= 0) list_.Delete(i);
    view_.SetWallpaperListBrushSolid(true);
    return Applied::Failed;
  }
  std::copy(made.bgra.begin(), made.bgra.end(), thumbBitmap_->Bits());
  view_.SetWallpaperListBrushSolid(false);
  if (flags_.Closing) return Applied::Drawn;
  s.ThumbsDirty = true;
  while (s.ThumbFiles.Count() < s.ImageList.Count()) s.ImageList.DeleteLast();
  const int i = list_.FindItemByPath(path);
  if (i < 0) return Applied::Drawn;  // the entry went meanwhile: the thumbnail is discarded
  int idx = -1;
  for (int tries = 0; tries < kMaxAddTries && idx < 0; ++tries)
    idx = s.ImageList.Add(thumbBitmap_->Bits(), std::ptrdiff_t{thumbBitmap_->Width()} * 4);
  if (idx < 0) return Applied::Drawn;
  list_.SetImageIndex(i, idx);
  s.ThumbFiles.Add(path);
  return Applied::Drawn;
}

int TThumbnailQueue::ImageIndexFor(int index) {
  ListLockGuard lock(flags_.ListLock);
  if (index < 0 || index >= list_.Count()) return -1;
  const WallpaperEntry& entry = list_.Item(index);
  if (!flags_.Closing && entry.imageIndex == -1) {
    std::string path = entry.path;
    thumbs_.PendingThumbs.RemoveFirst(path);
    thumbs_.PendingThumbs.InsertAtHead(std::move(path));
    Wake();
  }
  return list_.Item(index).imageIndex;
}

void TThumbnailQueue::RefreshThumbnails() {
  RunExclusive(flags_.Gate, [this] {
    ListLockGuard lock(flags_.ListLock);
    thumbs_.ThumbFiles.Clear();
    thumbs_.PendingThumbs.Clear();
    maker_->Cancel();
    list_.BeginUpdate();
    for (int i = 0; i < list_.Count(); ++i) {
      list_.SetImageIndex(i, -1);
      thumbs_.PendingThumbs.Add(list_.Item(i).path);
    }
    list_.EndUpdate();
    thumbs_.ImageList.Clear();
    Wake();
  });
}

}  // namespace velmora

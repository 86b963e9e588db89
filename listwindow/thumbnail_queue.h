// The thumbnail queue: Timer2 makes at most one thumbnail per tick from PendingThumbs, head
// first; an entry that the list draws without a thumbnail jumps to the head; a picture that
// fails costs its entry; Refresh throws every thumbnail away and queues all entries again.
//
// The decoding is the maker's (thumbnail_maker.h): inline in tests, on worker threads in the
// program. A tick applies the finished thumbnails at the head one after another, in queue
// order, each with the effects of making it, for up to 8 ms of the steady clock; it stops at
// the first head not made yet. The list is painted and messages run once, after the last.
// Timer2 rests while there is nothing to do and starts again when a path is queued.
//
// UI thread only. A tick lets pending messages run twice, so any handler (Exit included) can
// run inside it; it re-checks Closing and the queue after the first and touches no list after
// the second.
//
// It works on the thumbnail state, the wallpaper list and the process flags it is given, draws
// through the two views (which do nothing before the window binds them) and lets messages run
// through the pump; it keeps none of them.
#pragma once

#include <memory>

#include "core/app_state.h"
#include "core/main_form_view.h"
#include "core/subsystem_calls.h"
#include "core/thumbnail_list_view.h"
#include "core/wallpaper_list.h"
#include "imaging/bitmap32.h"
#include "listwindow/thumbnail_maker.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/message_pump.h"
#include "platform/system.h"

namespace velmora {

class TThumbnailQueue : public ThumbnailQueue {
 public:
  // What the queue works on and through; each outlives it. `files` feeds the inline maker,
  // `system` names the picture decoders on first use.
  struct Parts {
    ThumbnailState& thumbs;
    WallpaperList& list;
    ProcessFlags& flags;
    PictureDecoderState& decoders;
    MainFormView& view;
    ThumbnailListView& listView;
    MessagePump& pump;
    Clock& clock;
    FileSystem& files;
    System& system;
  };

  // Makes thumbnails inline until SetMaker gives it another maker.
  explicit TThumbnailQueue(const Parts& parts);
  void SetMaker(std::unique_ptr<ThumbnailMaker> maker);

  void CreateThumbBitmap() override;
  void FreeThumbBitmap() override;
  void MakeNextThumbnails() override;
  int ImageIndexFor(int index) override;
  void RefreshThumbnails() override;

  // The work bitmap; null before the main window's creation and after the shutdown.
  const TBitmap32* ThumbBitmap() const { return thumbBitmap_.get(); }

 private:
  // What taking the head came to: dropped unmade (it has its thumbnail), a picture that failed
  // (its entry removed), or a picture drawn (added to ImageList unless its entry went).
  enum class Applied { Skipped, Failed, Drawn };

  void Tick();
  Applied ApplyHead();
  bool HeadReady();
  void Wake();

  ThumbnailState& thumbs_;
  WallpaperList& list_;
  ProcessFlags& flags_;
  PictureDecoderState& decoders_;
  MainFormView& view_;
  ThumbnailListView& listView_;
  MessagePump& pump_;
  Clock& clock_;
  System& system_;
  std::unique_ptr<ThumbnailMaker> maker_;
  std::unique_ptr<TBitmap32> thumbBitmap_;
};

}  // namespace velmora

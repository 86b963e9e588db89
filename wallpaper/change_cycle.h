// `ChangeWallpaper`: one change of the wallpaper, from picking the next (or a random) picture of
// ListView1 to the refreshed desktop, with the progress window while the picture loads.
//
// Life: made by the composition root before the message loop runs; lives to the end of the
// process. Runs on the UI thread, entered through Dispatch by the tray's "Change Wallpaper", the
// global hot key and the scheduler's tick. It lets pending messages run once at its end, so
// another change can run nested inside it; nothing guards against that.
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "core/subsystem_calls.h"
#include "core/wallpaper_list.h"
#include "platform/files.h"
#include "platform/message_pump.h"
#include "wallpaper/monitor_picking.h"
#include "wallpaper/picture_file_loader.h"
#include "wallpaper/progress_view.h"
#include "wallpaper/wallpaper_render.h"
#include "wallpaper/wallpaper_settings.h"

namespace velmora {

class ChangeCycle : public WallpaperChanger {
 public:
  // What the cycle picks from and works through; each outlives it. `random` draws the random
  // order, `pump` lets messages run at the end, `files` feeds the header reader.
  struct Parts {
    WallpaperList& list;
    std::mt19937& random;
    MessagePump& pump;
    FileSystem& files;
  };

  // The references outlive the cycle.
  ChangeCycle(const Parts& parts, WallpaperSettings& settings, PictureLoader loader,
              WallpaperRenderer& renderer);
  ChangeCycle(const ChangeCycle&) = delete;
  ChangeCycle& operator=(const ChangeCycle&) = delete;

  // Non-owning; null until the window exists (no progress is shown then).
  void SetProgressView(ProgressView* view) { progress_ = view; }

  // Picks the next (or a random) item of ListView1, loads it and renders it.
  void ChangeWallpaper() override;
  // Loads the picture file and renders it as a change to it does (the preview's "Apply
  // Wallpaper" for a picture it shows from a reduced decode).
  void RenderPictureFile(const std::string& path);
  // The picture's progress handler while the progress window is shown.
  void LoadProgress(std::uint8_t percentDone);
  // The file this run applied last, loaded again and rendered for the screen as it is now: no
  // other picture is chosen, no progress is shown and "LastTime" stays. Nothing happens when no
  // file was applied or it is gone; a file that no longer decodes throws.
  void RenderAgainForScreen();

  // A picture file's size from its header alone, nullopt when it does not read; by default the
  // picture service's header readers.
  using HeaderSizeFn = std::function<std::optional<PictureSize>(const std::string& path)>;
  void SetHeaderSizeReader(HeaderSizeFn reader) { headerSize_ = std::move(reader); }

  // The ListView1 index last chosen, -1 when none; survives collection switches.
  int LastWallpaperIndex = -1;

 private:
  // The picture at `path` into `bitmap`, decoded no larger than the position mode draws it, then
  // rendered with the geometry of its full size.
  void LoadAndRender(const std::string& path, TBitmap32& bitmap, const ProgressFn& progress,
                     RenderKind kind = RenderKind::Change);

  // Each monitor's picture file loaded for that monitor, on one wallpaper.
  void RenderPerMonitor(const MonitorLayout& layout, const std::vector<std::string>& files,
                        const ProgressFn& progress, RenderKind kind);
  std::vector<std::string> PickPerMonitor(const MonitorLayout& layout, int count);

  int Random(int n) const;

  WallpaperList& list_;
  std::mt19937& random_;
  MessagePump& pump_;
  FileSystem& files_;
  WallpaperSettings& settings_;
  PictureLoader loader_;
  WallpaperRenderer& renderer_;
  ProgressView* progress_ = nullptr;
  MonitorPicker picker_;
  HeaderSizeFn headerSize_;
};

}  // namespace velmora

// The preview of the selected wallpaper entry: the picture in the "Preview" box (`Image`), its
// size and depth (`ImageInfo`) and its path (`FileNameLabel`), and "Apply Wallpaper" (also the
// list's double click), which makes the previewed picture the wallpaper.
//
// Life: made by the composition root over its parts, before any window; it listens to the list's
// select events from then on, each run through the message guard, so a picture that fails to load
// ends only this handler. The Win32 side (preview_window.h) sets the view once its controls exist
// and clears it before they go. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/app_state.h"
#include "core/message_guard.h"
#include "imaging/bitmap32.h"
#include "platform/files.h"

namespace velmora {

// The size of the preview control in pixels.
struct PreviewSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const PreviewSize&, const PreviewSize&) = default;
};

// What the logic asks of the preview's controls.
class PreviewView {
 public:
  virtual ~PreviewView() = default;
  // The whole text; a path that does not fit is only drawn shortened.
  virtual void SetImageInfo(const std::string& text) = 0;
  virtual void SetFileNameLabel(const std::string& text) = 0;
  // The picture changed: the control repaints (from Fitted()).
  virtual void PreviewChanged() = 0;
  virtual PreviewSize PreviewControlSize() const = 0;
};

// "Apply Wallpaper"'s calls into the wallpaper engine.
class PreviewWallpaper {
 public:
  virtual ~PreviewWallpaper() = default;
  // RenderWallpaper of `source` as it is, made from the picture file `file`; an empty source does
  // nothing.
  virtual void RenderWallpaper(TBitmap32& source, const std::string& file) = 0;
  // Loads the picture file and renders it exactly as a change to it would.
  virtual void RenderPictureFile(const std::string& path) = 0;
};

// A picture as the preview loads it: `bitmap` holds the decoded pixels, which may be fewer than
// the picture's own when the reader decoded it reduced for the control's size.
struct PreviewPicture {
  TBitmap32 bitmap;
  int width = 0;  // the picture's own size
  int height = 0;
  int bitsPerPixel = 0;  // as the file stored it
};

using PreviewLoader =
    std::function<void(const std::string& path, PreviewSize control, PreviewPicture& out)>;

// The program's loader: the picture service through `files` (which outlives the loader).
PreviewLoader LoadPreviewPicture(FileSystem& files);

// "2 Colors" ... "True Color" for 1, 4, 8, 15, 16, 24 and 32 bits per pixel; empty otherwise.
std::string DepthName(int bitsPerPixel);
// "1024 x 768      True Color": the size, six blanks and the depth name.
std::string ImageInfoText(int width, int height, int bitsPerPixel);

// Where a picture of w by h pixels lies in a control of `control` size: scaled by the smaller
// of the two ratios (small pictures are enlarged), at least one pixel each way, centred. Empty
// when either is empty.
TRect FitPreview(int width, int height, PreviewSize control);

class WallpaperPreview : public WallpaperListListener {
 public:
  // What the preview works on and through; each outlives it. `files` says whether the shown
  // picture's file is still there.
  struct Parts {
    WallpaperList& list;
    ProcessFlags& flags;
    MessageGuard& messages;
    FileSystem& files;
  };

  // `wallpaper` (non-owning) may be null: "Apply Wallpaper" then does nothing.
  WallpaperPreview(const Parts& parts, PreviewLoader loader, PreviewWallpaper* wallpaper);
  ~WallpaperPreview() override;
  WallpaperPreview(const WallpaperPreview&) = delete;
  WallpaperPreview& operator=(const WallpaperPreview&) = delete;

  // Non-owning; null while there is no window.
  void SetView(PreviewView* view) { view_ = view; }

  // The list's select event for entry(index). A deselection, or any change while Move Up or
  // Move Down runs, is ignored; the first selected entry's picture is loaded unless it is the
  // one shown; the labels follow. A failed load changes nothing and throws.
  void SelectionChanged(int index, bool selected);  // `ListView1SelectItem`
  // "Apply Wallpaper" and the list's double click.
  void ApplyWallpaper();  // `LMDButton1Click`

  // The preview bitmap ("Apply Wallpaper" passes it on); empty until the first load.
  TBitmap32& Bitmap() { return picture_.bitmap; }
  const PreviewPicture& Picture() const { return picture_; }
  const std::string& ImageInfo() const { return imageInfo_; }
  const std::string& FileNameLabel() const { return fileNameLabel_; }
  // The serial of the entry whose picture is shown; 0 for none.
  std::uint64_t LastPreviewItem() const { return lastPreviewItem_; }

  // The picture resampled for a control of `control` size, and where it lies there. Made once
  // per picture and size; a repaint only copies it.
  struct Fit {
    TBitmap32 pixels;
    TRect rect;
  };
  const Fit& Fitted(PreviewSize control);
  // How often Fitted resampled, for tests.
  int FitsMade() const { return fitsMade_; }

 private:
  void EntrySelected(int index, bool selected) override;
  void EntryDeleted(const WallpaperEntry& entry, int index) override;

  WallpaperList& list_;
  ProcessFlags& flags_;
  MessageGuard& messages_;
  FileSystem& files_;
  PreviewLoader loader_;
  PreviewWallpaper* wallpaper_;
  PreviewView* view_ = nullptr;
  PreviewPicture picture_;
  std::string path_;  // the file of the shown picture
  std::uint64_t lastPreviewItem_ = 0;
  std::string imageInfo_, fileNameLabel_;
  Fit fit_;
  PreviewSize fitFor_;
  std::uint64_t pictureGeneration_ = 0, fitGeneration_ = 0;
  int fitsMade_ = 0;
};

}  // namespace velmora

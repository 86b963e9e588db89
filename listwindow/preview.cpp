#include "listwindow/preview.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "imaging/picture.h"

namespace velmora {

namespace {

// The size a picture of `full` size is drawn at in the preview; a reduced decode needs no more.
PictureSize PreviewDrawSize(PictureSize full, PreviewSize control) {
  const TRect r = FitPreview(static_cast<int>(full.width), static_cast<int>(full.height), control);
  if (r.Right <= r.Left) return full;  // no control to fit: no reduction
  return {static_cast<std::uint32_t>(r.Right - r.Left),
          static_cast<std::uint32_t>(r.Bottom - r.Top)};
}

}  // namespace

PreviewLoader LoadPreviewPicture(FileSystem& files) {
  return [&files](const std::string& path, PreviewSize control, PreviewPicture& out) {
    TPicture picture;
    // Decode no more than the control shows (a JPEG at 1/2, 1/4 or 1/8); Width() and
    // Height() stay the picture's own size.
    picture.DrawSize = [control](PictureSize full) { return PreviewDrawSize(full, control); };
    picture.LoadFromFile(files, path);
    out.width = picture.Width();
    out.height = picture.Height();
    AssignPicture(out.bitmap, std::move(picture));
    out.bitsPerPixel = out.bitmap.SourceBitsPerPixel();
  };
}

std::string DepthName(int bitsPerPixel) {
  switch (bitsPerPixel) {
    case 1:
      return "2 Colors";
    case 4:
      return "16 Colors";
    case 8:
      return "256 Colors";
    case 15:
    case 16:
      return "High Color";
    case 24:
    case 32:
      return "True Color";
    default:
      return {};
  }
}

std::string ImageInfoText(int width, int height, int bitsPerPixel) {
  return std::to_string(width) + " x " + std::to_string(height) + "      " +
         DepthName(bitsPerPixel);
}

TRect FitPreview(int width, int height, PreviewSize control) {
  if (width <= 0 || height <= 0 || control.width <= 0 || control.height <= 0) return {};
  const std::int64_t w = width, h = height, cw = control.width, ch = control.height;
  std::int64_t fw = cw, fh = ch;
  if (w * ch > h * cw)
    fh = std::max<std::int64_t>(1, (2 * cw * h + w) / (2 * w));  // rounded
  else
    fw = std::max<std::int64_t>(1, (2 * ch * w + h) / (2 * h));
  const int left = static_cast<int>((cw - fw) / 2), top = static_cast<int>((ch - fh) / 2);
  return {left, top, left + static_cast<int>(fw), top + static_cast<int>(fh)};
}

WallpaperPreview::WallpaperPreview(const Parts& parts, PreviewLoader loader,
                                   PreviewWallpaper* wallpaper)
    : list_(parts.list),
      flags_(parts.flags),
      messages_(parts.messages),
      files_(parts.files),
      loader_(std::move(loader)),
      wallpaper_(wallpaper) {
  picture_.bitmap.SetStretchFilter(TStretchFilter::Spline);
  list_.AddListener(this);
}

WallpaperPreview::~WallpaperPreview() { list_.RemoveListener(this); }

// The select event is an entry of its own: a picture that fails to load ends this handler, not
// the list operation that changed the selection.
void WallpaperPreview::EntrySelected(int index, bool selected) {
  messages_.Run("TMainForm.ListView1SelectItem", [&] { SelectionChanged(index, selected); });
}

// An emptied list (a switch, New, Delete, every entry removed) leaves nothing to preview.
void WallpaperPreview::EntryDeleted(const WallpaperEntry&, int) {
  if (list_.Count() > 0 || lastPreviewItem_ == 0) return;
  picture_.bitmap.SetSize(0, 0);
  picture_.width = picture_.height = picture_.bitsPerPixel = 0;
  path_.clear();
  lastPreviewItem_ = 0;
  imageInfo_.clear();
  fileNameLabel_.clear();
  ++pictureGeneration_;
  if (view_) {
    view_->SetImageInfo(imageInfo_);
    view_->SetFileNameLabel(fileNameLabel_);
    view_->PreviewChanged();
  }
}

void WallpaperPreview::SelectionChanged(int index, bool selected) {
  if (flags_.MovingItems || !selected) return;
  const WallpaperList& list = list_;
  const int first = list.FirstSelectedIndex();
  if (first < 0 || index < 0 || index >= list.Count()) return;
  if (index == first && list.Item(first).serial != lastPreviewItem_) {
    const std::string path = list.Item(first).path;
    PreviewPicture loaded;
    loader_(path, view_ ? view_->PreviewControlSize() : PreviewSize{}, loaded);
    // The preview bitmap keeps its place and filter: the engine knows it by its address.
    const TStretchFilter filter = picture_.bitmap.StretchFilter();
    picture_ = std::move(loaded);
    picture_.bitmap.SetStretchFilter(filter);
    path_ = path;
    ++pictureGeneration_;
    if (view_) view_->PreviewChanged();
  }
  lastPreviewItem_ = list.Item(first).serial;
  imageInfo_ = ImageInfoText(picture_.width, picture_.height, picture_.bitsPerPixel);
  fileNameLabel_ = list.Item(index).path;
  if (view_) {
    view_->SetImageInfo(imageInfo_);
    view_->SetFileNameLabel(fileNameLabel_);
  }
}

void WallpaperPreview::ApplyWallpaper() {
  if (!wallpaper_) return;
  TBitmap32& bitmap = picture_.bitmap;
  // A reduced decode is not the picture: the wallpaper is made from the whole file, as a change
  // to it would be; once the file is gone (Delete File), the shown pixels are all there is.
  if (!bitmap.Empty() && (bitmap.Width() != picture_.width || bitmap.Height() != picture_.height) &&
      files_.IsFile(path_))
    wallpaper_->RenderPictureFile(path_);
  else
    wallpaper_->RenderWallpaper(bitmap, path_);
}

const WallpaperPreview::Fit& WallpaperPreview::Fitted(PreviewSize control) {
  if (fitGeneration_ == pictureGeneration_ && fitFor_ == control) return fit_;
  const TBitmap32& bitmap = picture_.bitmap;
  const TRect rect = FitPreview(picture_.width, picture_.height, control);
  Fit fit;
  fit.rect = rect;
  if (!bitmap.Empty()) {
    fit.pixels.SetSize(rect.Right - rect.Left, rect.Bottom - rect.Top);
    ResampleInto(bitmap.View(), fit.pixels.View(), {0, 0, fit.pixels.Width(), fit.pixels.Height()},
                 TStretchFilter::Spline);
    ++fitsMade_;
  }
  fit_ = std::move(fit);
  fitFor_ = control;
  fitGeneration_ = pictureGeneration_;
  return fit_;
}

}  // namespace velmora

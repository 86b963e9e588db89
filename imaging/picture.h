// A picture loaded from a file by the reader that the file's extension selects (see
// picture_formats.h), and the bitmap's file input and output. Used on the UI thread: the change
// cycle and the preview turn a picture into a TBitmap32, the thumbnail queue draws it scaled.
#pragma once

#include <string>

#include "imaging/bitmap32.h"
#include "imaging/picture_formats.h"
#include "imaging/picture_reader.h"
#include "imaging/resample.h"
#include "platform/files.h"

namespace velmora {

class TPicture {
 public:
  // Reads the file through `files` (with the side file its format names) and decodes it. Throws
  // PictureError for an extension that is not registered ("Unknown picture file extension
  // (.ext)"), a file that cannot be read or is larger than kMaxPictureFileBytes, data the reader
  // rejects, or a picture too large for memory; the picture then keeps what it held.
  void LoadFromFile(FileSystem& files, const std::string& path);

  // The picture's size as the file declares it, also when the pixels were decoded smaller.
  int Width() const { return static_cast<int>(FullSize().width); }
  int Height() const { return static_cast<int>(FullSize().height); }
  PictureSize FullSize() const {
    return content_.fullSize.width ? content_.fullSize
                                   : PictureSize{content_.width, content_.height};
  }
  bool Empty() const { return content_.width == 0 || content_.height == 0; }
  PictureFamily Family() const { return family_; }

  // The pixels as a bitmap takes them: alpha 255, transparent parts laid over black, except
  // that a format whose reader keeps the fourth bytes (a 32-bit Windows bitmap) keeps them
  // (alphaFromSource tells which).
  const DecodedPicture& Content() const { return content_; }
  // Moves the content out; the picture is empty afterwards.
  DecodedPicture TakeContent();

  // Resamples the whole picture into `rect` of `destination`, as TBitmap32::DrawTo does. A
  // picture that keeps its file (a metafile) is played again straight at the rectangle's size
  // instead, so it stays sharp.
  void Draw(TBitmap32& destination, const TRect& rect,
            TStretchFilter filter = TStretchFilter::Linear) const;
  // The same with the resampler's instructions and threads chosen.
  void Draw(TBitmap32& destination, const TRect& rect, TStretchFilter filter,
            ResampleOptions options) const;

  // The destination size hint: when set before a load, it tells the size the picture will be
  // drawn at, given its full size. A reader with a scaled decode (JPEG) may then decode at 1/2,
  // 1/4 or 1/8, never below that size; Content() holds the smaller pixels, Width() and
  // Height() stay the full size. Empty: a full decode.
  DrawSizeFn DrawSize;

  // Called while loading with percentDone from 0 (first) to 100 (last, on success), never
  // going back. An exception it throws abandons the load.
  ProgressFn OnProgress;

 private:
  DecodedPicture content_;
  PictureFamily family_ = PictureFamily::Bitmap;
  const PictureReader* reader_ = nullptr;
  std::string file_;  // the file's bytes, for a format that keeps them
};

// Takes the picture's size and pixels (see TPicture::Content) and its depth as the bitmap's
// SourceBitsPerPixel; an empty picture empties the bitmap. The moving form leaves the picture
// empty and copies nothing. Throws PictureError when memory runs out, leaving the bitmap.
void AssignPicture(TBitmap32& bitmap, const TPicture& picture);
void AssignPicture(TBitmap32& bitmap, TPicture&& picture);
// Loads a picture (see TPicture::LoadFromFile) into the bitmap. On failure the bitmap keeps
// what it held.
void LoadBitmapFile(TBitmap32& bitmap, FileSystem& files, const std::string& path);
// Writes a bottom-up 32-bit BMP with a 40-byte header and no colour table, through a temporary
// file that then replaces `path`, so a failed save leaves an existing file as it was.
void SaveBitmapFile(const TBitmap32& bitmap, FileSystem& files, Clock& clock,
                    const std::string& path);

}  // namespace velmora

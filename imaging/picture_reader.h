// The contract of every picture reader, in two phases. Inspect reads the headers (bytes in; the
// size, the depth, the orientation where the file states one, and the plan of the decode out)
// and allocates no pixels. The caller then checks the size against the limits below, claims the
// pixels from the decode budget and hands them to Decode, which writes them and reports
// progress. Readers are hermetic: no file I/O of their own, no globals, no clock, no callbacks
// but progress. No reader reads past its input. A reader that rejects its input throws
// PictureError; it never crashes or hangs.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "imaging/picture_error.h"
#include "imaging/pixel_memory.h"
#include "platform/files.h"

namespace velmora {

// Hard limits for every decoded picture.
inline constexpr std::uint32_t kMaxPictureSide = 65535;
inline constexpr std::uint64_t kMaxPicturePixels = 268435456;  // 2^28

// Picture files above this are refused before they are read.
inline constexpr std::uint64_t kMaxPictureFileBytes = std::uint64_t{1} << 30;

// Throws PictureError unless 1 <= width, height <= kMaxPictureSide and width * height <=
// kMaxPicturePixels. Returns the pixel count.
std::uint64_t CheckPictureSize(std::uint64_t width, std::uint64_t height);

// The size a picture will be drawn at, so that a reader may decode it smaller.
struct PictureSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const PictureSize&, const PictureSize&) = default;
};
// Given the picture's full size, the size of the rectangle it will be drawn into.
using DrawSizeFn = std::function<PictureSize(PictureSize full)>;

// The scale 1/n (n = 1, 2, 4 or 8) at which a picture of `full` size may be decoded for drawing
// into `draw`: the smallest decode that is still at least as large as `draw` on both sides.
int ScaledDecodeDenominator(PictureSize full, PictureSize draw);

// A decoded picture: BGRA bytes, rows top-down, stride = width * 4, no padding. Colours are not
// premultiplied by alpha.
struct DecodedPicture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  PixelBytes bgra;
  int sourceBitsPerPixel = 32;   // the depth the file stored (1, 4, 8, 16, 24, 32, 48, 64, ...)
  bool alphaFromSource = false;  // the fourth bytes came from the file (else they are 255)
  // The size the file declares when the decode was scaled down; 0 x 0 when it was not.
  PictureSize fullSize{};
  std::shared_ptr<DecodeMemory> memory;  // the budget held by `bgra`
};

// Sizes picture.bgra to `bytes`, each one `fill`, after taking them from the decode budget.
void AllocatePixels(DecodedPicture& picture, std::uint64_t bytes, std::uint8_t fill = 0);

// Called with 0..100 while a reader works; may be empty.
using ProgressFn = std::function<void(std::uint8_t percentDone)>;

// Progress that calls back only when the percentage moves; reports 0 when made.
class ProgressSteps {
 public:
  explicit ProgressSteps(const ProgressFn& progress) : progress_(progress) { Report(0); }
  // Reports done/total of the work as a percentage.
  void Step(std::uint64_t done, std::uint64_t total) {
    if (total == 0) return;
    Report(static_cast<std::uint8_t>(done >= total ? 100 : done * 100 / total));
  }
  void Done() { Report(100); }
  void Report(std::uint8_t percent) {
    if (!progress_ || percent == last_) return;
    last_ = percent;
    progress_(percent);
  }

 private:
  const ProgressFn& progress_;
  int last_ = -1;
};

// What a reader is handed: the whole file, or the open file for a reader that streams, and the
// bytes of the side file its format names (empty when there is none or it cannot be read).
struct PictureInput {
  std::span<const std::uint8_t> data{};
  std::span<const std::uint8_t> side{};
  ByteSource* source = nullptr;  // for a reader that streams; data is then empty
};

// How a decode takes its pixels from the caller.
enum class PixelClaim : std::uint8_t {
  Whole,         // all of them, before the decode starts
  RowsTopDown,   // row by row in file order, so that a file whose rows give out early fails
  RowsBottomUp,  // before it claims the whole picture; put top-down when the decode ends
  Adopted,       // none: a reader that knows the size only once it has decoded (the
                 // Encapsulated PostScript preview) hands over pixels claimed by another
};

// What Inspect found.
struct PictureLayout {
  PictureSize size;        // the pixels Decode writes
  PictureSize fullSize{};  // the size the file declares, when the decode is scaled down
  int sourceBitsPerPixel = 32;
  bool alphaFromSource = false;
  // The Exif orientation 1..8 where the file states one, else 0. Decode writes the pixels as
  // stored; the canvas turns them upright when it finishes.
  int orientation = 0;
  PixelClaim claim = PixelClaim::Whole;
  // What each pixel holds before the decode writes it.
  std::uint8_t blankColour = 0;
  std::uint8_t blankAlpha = 255;
  // What the reader found in the headers and needs again to decode. It may point into the
  // input, which the caller keeps until the decode ends.
  std::any plan;
};

// The caller's pixels for one decode, claimed from the decode budget as the layout says.
class PictureCanvas {
 public:
  // Claims a Whole layout's pixels at once; `picture` takes the layout's size and depth.
  PictureCanvas(DecodedPicture& picture, const PictureLayout& layout);

  std::uint32_t Width() const { return picture_.width; }
  std::uint32_t Height() const { return picture_.height; }
  // Every pixel, rows top-down, stride Width() * 4 (a row claim takes them all).
  std::uint8_t* Pixels();
  // The bytes of the row that comes `fileRow`th in the file.
  std::uint8_t* Row(std::uint32_t fileRow);

  // What only the decode finds out.
  void SetSourceBitsPerPixel(int bits) { picture_.sourceBitsPerPixel = bits; }
  void SetAlphaFromSource(bool fromSource) { picture_.alphaFromSource = fromSource; }
  // An Adopted claim's pixels, decoded by another reader into a picture of its own.
  void Adopt(DecodedPicture&& decoded) { picture_ = std::move(decoded); }

  // Gives every row, puts them top-down and turns them upright.
  void Finish();

 private:
  void Grow(std::uint64_t rows);

  DecodedPicture& picture_;
  PixelClaim claim_;
  std::uint8_t blankColour_, blankAlpha_;
  int orientation_;
  std::uint32_t rows_ = 0;
};

class PictureReader {
 public:
  virtual ~PictureReader() = default;

  // Whether Decode reads input.source as it goes; the others are handed the whole file.
  virtual bool Streams() const { return false; }
  // For a picture that will be drawn at drawSize(full size) a reader with a scaled decode may
  // lay out fewer pixels (never fewer than that size), setting fullSize. An empty drawSize is a
  // full decode.
  virtual PictureLayout Inspect(const PictureInput& input, const DrawSizeFn& drawSize) const = 0;
  virtual void Decode(const PictureInput& input, const PictureLayout& layout, PictureCanvas& canvas,
                      ProgressSteps& steps) const = 0;
  // For a format whose picture keeps its file: the file drawn again straight at width x height.
  // Throws PictureError where the reader cannot.
  virtual DecodedPicture Render(std::span<const std::uint8_t> data, std::uint32_t width,
                                std::uint32_t height) const;

  // Both phases, through ReadPicture.
  DecodedPicture Read(std::span<const std::uint8_t> data, const ProgressFn& progress) const;
  DecodedPicture ReadForSize(std::span<const std::uint8_t> data, const ProgressFn& progress,
                             const DrawSizeFn& drawSize) const;
  // From a source: a reader that streams reads only what it needs as it decodes; the others
  // have the whole source in memory first. The source's PlatformError passes through.
  DecodedPicture ReadFrom(ByteSource& source, const ProgressFn& progress,
                          const DrawSizeFn& drawSize) const;
};

// The caller's side of the contract: inspects, checks the size against the limits, claims the
// pixels and decodes into them, reporting progress from 0 to 100. A reader that does not stream
// gets input.source read whole first.
DecodedPicture ReadPicture(const PictureReader& reader, const PictureInput& input,
                           const ProgressFn& progress, const DrawSizeFn& drawSize);

}  // namespace velmora

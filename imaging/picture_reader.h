// The contract of every picture reader: bytes (or a source of them) in, a 32-bit picture out.
// Readers are hermetic: no file I/O of their own, no globals, no clock. Every size is checked
// against the limits below with overflow-safe arithmetic before anything is allocated, and no
// reader reads past `data`. A reader that rejects its input throws PictureError; it never crashes
// or hangs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/error.h"
#include "imaging/pixel_memory.h"
#include "platform/files.h"

namespace velmora {

class PictureError : public Error {
 public:
  using Error::Error;
};

// Hard limits for every decoded picture.
inline constexpr std::uint32_t kMaxPictureSide = 65535;
inline constexpr std::uint64_t kMaxPicturePixels = 268435456;  // 2^28

// Picture files above this are refused before they are read.
inline constexpr std::uint64_t kMaxPictureFileBytes = std::uint64_t{1} << 30;
// What all decoded pictures of the process may hold at once, whichever thread decodes them: the
// largest picture (2^28 pixels, 1 GiB) and change to spare.
inline constexpr std::uint64_t kDefaultDecodeMemoryBudget = std::uint64_t{1536} << 20;

// Throws PictureError unless 1 <= width, height <= kMaxPictureSide and width * height <=
// kMaxPicturePixels. Returns the pixel count.
std::uint64_t CheckPictureSize(std::uint64_t width, std::uint64_t height);

// A decoded picture's share of the process's decode budget, released with the last copy of the
// picture that holds it. Thread-safe.
class DecodeMemory {
 public:
  DecodeMemory() = default;
  DecodeMemory(const DecodeMemory&) = delete;
  DecodeMemory& operator=(const DecodeMemory&) = delete;
  ~DecodeMemory();
  // Makes this share `bytes` large; throws PictureError, keeping the share, when the budget
  // cannot give that much.
  void Hold(std::uint64_t bytes);
  std::uint64_t Held() const { return held_; }

 private:
  std::uint64_t held_ = 0;
};

// The budget (kDefaultDecodeMemoryBudget until set) and what the shares hold now.
std::uint64_t DecodeMemoryBudget();
void SetDecodeMemoryBudget(std::uint64_t bytes);
std::uint64_t DecodeMemoryInUse();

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

class PictureReader {
 public:
  virtual ~PictureReader() = default;
  virtual DecodedPicture Read(std::span<const std::uint8_t> data,
                              const ProgressFn& progress) const = 0;
  // As Read, for a picture that will be drawn at drawSize(full size): a reader with a scaled
  // decode may return fewer pixels (never fewer than that size) and sets fullSize then. An
  // empty drawSize is a full decode.
  virtual DecodedPicture ReadForSize(std::span<const std::uint8_t> data, const ProgressFn& progress,
                                     const DrawSizeFn& drawSize) const {
    (void)drawSize;
    return Read(data, progress);
  }
  // As ReadForSize, from a source. A reader that streams reads only what it needs as it
  // decodes; the others have the whole source in memory first. The source's PlatformError
  // passes through.
  virtual DecodedPicture ReadFrom(ByteSource& source, const ProgressFn& progress,
                                  const DrawSizeFn& drawSize) const;
};

// A reader whose decode can take a draw size: Read is ReadForSize without one.
class ScalingPictureReader : public PictureReader {
 public:
  DecodedPicture Read(std::span<const std::uint8_t> data, const ProgressFn& progress) const final {
    return ReadForSize(data, progress, nullptr);
  }
  DecodedPicture ReadForSize(std::span<const std::uint8_t> data, const ProgressFn& progress,
                             const DrawSizeFn& drawSize) const override = 0;
};

}  // namespace velmora

/*
 * Runs a reader's two phases and provides the pixels it writes into. ReadPicture, where Read,
 * ReadForSize and ReadFrom all end, brings the input into memory if needed, calls Inspect, checks
 * the size, builds a PictureCanvas from the layout, calls Decode and finishes the canvas. The
 * canvas charges each growth to the picture's DecodeMemory share before it allocates, so a picture
 * over the budget fails before its pixels are claimed.
 */
#include "imaging/picture_reader.h"

#include <algorithm>
#include <new>

#include "imaging/exif_orientation.h"

namespace velmora {

void AllocatePixels(DecodedPicture& picture, std::uint64_t bytes, std::uint8_t fill) {
  if (!picture.memory) picture.memory = std::make_shared<DecodeMemory>();
  picture.memory->Hold(bytes);
  if (bytes > picture.bgra.max_size()) throw std::bad_alloc();
  picture.bgra.assign(static_cast<std::size_t>(bytes), fill);
}

PictureCanvas::PictureCanvas(DecodedPicture& picture, const PictureLayout& layout)
    : picture_(picture),
      claim_(layout.claim),
      blankColour_(layout.blankColour),
      blankAlpha_(layout.blankAlpha),
      orientation_(layout.orientation) {
  picture_.width = layout.size.width;
  picture_.height = layout.size.height;
  picture_.fullSize = layout.fullSize;
  picture_.sourceBitsPerPixel = layout.sourceBitsPerPixel;
  picture_.alphaFromSource = layout.alphaFromSource;
  if (claim_ == PixelClaim::Whole) Grow(picture_.height);
}

std::uint8_t* PictureCanvas::Pixels() {
  Grow(picture_.height);
  return picture_.bgra.data();
}

// The pointer holds only until a later call grows the buffer, which may move it. With a height of
// 100, asking for rows 0, 16, 32 and 64 in turn grows it to 16, 32, 64 and 100 rows.
std::uint8_t* PictureCanvas::Row(std::uint32_t fileRow) {
  if (fileRow >= rows_) Grow(std::max<std::uint64_t>(fileRow + std::uint64_t{1}, rows_ * 2));
  return picture_.bgra.data() + std::size_t{fileRow} * picture_.width * 4;
}

void PictureCanvas::Finish() {
  if (claim_ == PixelClaim::Adopted) return;
  // Rows the decode did not ask for are added here as blank pixels.
  Grow(picture_.height);
  // Row placed a bottom-up file's rows from the buffer's start, so pairs are swapped from both
  // ends inwards; with an odd count the middle row stays.
  if (claim_ == PixelClaim::RowsBottomUp) {
    const std::size_t stride = std::size_t{picture_.width} * 4;
    std::uint8_t* p = picture_.bgra.data();
    for (std::size_t a = 0, b = picture_.height - 1; a < b; ++a, --b)
      std::swap_ranges(p + a * stride, p + a * stride + stride, p + b * stride);
  }
  MakeUpright(picture_, orientation_);
}

void PictureCanvas::Grow(std::uint64_t rows) {
  // Rows come in blocks that double, so that the copies stay few.
  rows = std::min<std::uint64_t>(std::max<std::uint64_t>(rows, 16), picture_.height);
  if (rows <= rows_) return;
  const std::uint64_t bytes = rows * picture_.width * 4;
  if (!picture_.memory) picture_.memory = std::make_shared<DecodeMemory>();
  picture_.memory->Hold(bytes);
  if (bytes > picture_.bgra.max_size()) throw std::bad_alloc();
  const std::size_t old = picture_.bgra.size();
  if (old == 0) {
    picture_.bgra.assign(static_cast<std::size_t>(bytes), blankColour_);
  } else {
    picture_.bgra.reserve(static_cast<std::size_t>(bytes));
    picture_.bgra.resize(static_cast<std::size_t>(bytes), blankColour_);
  }
  // The fill above set all four bytes to the colour. Only the new pixels get their alpha here,
  // since the old ones may already be decoded.
  if (blankAlpha_ != blankColour_)
    for (std::size_t i = old + 3; i < picture_.bgra.size(); i += 4) picture_.bgra[i] = blankAlpha_;
  rows_ = static_cast<std::uint32_t>(rows);
}

DecodedPicture ReadPicture(const PictureReader& reader, const PictureInput& input,
                           const ProgressFn& progress, const DrawSizeFn& drawSize) {
  PictureInput in = input;
  // Declared at this level because in.data, and a plan made from it, may point into it until
  // Decode ends.
  std::vector<std::uint8_t> bytes;
  if (in.data.empty() && in.source && !reader.Streams()) {
    in.data = in.source->InMemory();
    if (in.data.empty() && in.source->Size() > 0) {
      if (in.source->Size() > kMaxPictureFileBytes) throw PictureError("file too large");
      bytes.resize(static_cast<std::size_t>(in.source->Size()));
      // ReadAt may give fewer bytes than asked; the second resize cuts the buffer to what was
      // read, so no tail of zeros passes for file data.
      bytes.resize(in.source->ReadAt(0, bytes.data(), bytes.size()));
      in.data = bytes;
    }
    in.source = nullptr;
  }
  ProgressSteps steps(progress);
  const PictureLayout layout = reader.Inspect(in, drawSize);
  // Must come before the canvas, whose constructor may claim the whole picture. An Adopted layout
  // has no size to check yet.
  if (layout.claim != PixelClaim::Adopted) CheckPictureSize(layout.size.width, layout.size.height);
  DecodedPicture picture;
  PictureCanvas canvas(picture, layout);
  reader.Decode(in, layout, canvas, steps);
  canvas.Finish();
  steps.Done();
  return picture;
}

DecodedPicture PictureReader::Read(std::span<const std::uint8_t> data,
                                   const ProgressFn& progress) const {
  return ReadPicture(*this, {.data = data}, progress, nullptr);
}

DecodedPicture PictureReader::ReadForSize(std::span<const std::uint8_t> data,
                                          const ProgressFn& progress,
                                          const DrawSizeFn& drawSize) const {
  return ReadPicture(*this, {.data = data}, progress, drawSize);
}

DecodedPicture PictureReader::ReadFrom(ByteSource& source, const ProgressFn& progress,
                                       const DrawSizeFn& drawSize) const {
  return ReadPicture(*this, {.source = &source}, progress, drawSize);
}

DecodedPicture PictureReader::Render(std::span<const std::uint8_t>, std::uint32_t,
                                     std::uint32_t) const {
  throw PictureError("this picture is not drawn again at other sizes");
}

// A picture of 4000 x 3000 drawn at 900 x 600 fails n = 8 (7200 > 4000) and passes n = 4 (3600 and
// 2400), for a decode of 1000 x 750.
int ScaledDecodeDenominator(PictureSize full, PictureSize draw) {
  for (int n : {8, 4, 2})
    if (full.width >= std::uint64_t{draw.width} * n &&
        full.height >= std::uint64_t{draw.height} * n)
      return n;
  return 1;
}

std::uint64_t CheckPictureSize(std::uint64_t width, std::uint64_t height) {
  if (width < 1 || height < 1)
    throw PictureError("picture has no pixels (" + std::to_string(width) + " x " +
                       std::to_string(height) + ")");
  if (width > kMaxPictureSide || height > kMaxPictureSide)
    throw PictureError("picture side over " + std::to_string(kMaxPictureSide) + " pixels (" +
                       std::to_string(width) + " x " + std::to_string(height) + ")");
  const std::uint64_t pixels = width * height;  // both <= 65535: no overflow
  // The side limits alone would let too much through: 16384 x 16384 is exactly the limit and
  // passes, 16385 x 16384 throws.
  if (pixels > kMaxPicturePixels)
    throw PictureError("picture over " + std::to_string(kMaxPicturePixels) + " pixels (" +
                       std::to_string(width) + " x " + std::to_string(height) + ")");
  return pixels;
}

}  // namespace velmora

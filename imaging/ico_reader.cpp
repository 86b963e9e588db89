/*
 * Picks one image out of an icon or cursor file and leaves the decoding to the PNG or DIB reader.
 * Inspect walks the directory, measures each entry that lies within the file and keeps the best
 * one. The chosen reader, its image bytes and its own layout travel to Decode inside the layout's
 * plan. Those bytes are a view into the input, so the file data must stay alive until Decode has
 * run.
 */
#include "imaging/ico_reader.h"

#include <cstring>

#include "imaging/bmp_reader.h"
#include "imaging/codec_readers.h"
#include "imaging/reader_bytes.h"

namespace velmora {
namespace {

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

struct Candidate {
  std::span<const std::uint8_t> image;
  bool png = false;
  std::uint64_t area = 0;
  int bits = 0;
};

// Size and depth from the image itself: directories are often wrong about them.
bool Measure(Candidate& candidate) {
  ByteCursor c(candidate.image, "Windows icon");
  try {
    if (candidate.image.size() >= 8 && std::memcmp(candidate.image.data(), kPngSignature, 8) == 0) {
      c.Seek(16);
      const std::uint64_t w = c.U32BE(), h = c.U32BE();
      const int depth = c.U8(), colourType = c.U8();
      // Samples per pixel by PNG colour type, grey and palette pictures having one: 8-bit RGBA
      // counts as 8 * 4 = 32 bits.
      const int channels = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
      candidate.png = true;
      candidate.area = w * h;
      candidate.bits = depth * channels;
      return true;
    }
    const std::uint32_t headerSize = c.U32LE();
    std::int64_t w, h;
    if (headerSize == 12) {
      w = c.U16LE();
      h = c.U16LE();
      c.Skip(2);
    } else {
      w = static_cast<std::int32_t>(c.U32LE());
      h = static_cast<std::int32_t>(c.U32LE());
      c.Skip(2);
    }
    candidate.bits = c.U16LE();
    if (w < 0) return false;
    // The stored height spans the colour rows and the AND mask, hence the half: 32 x 64 gives
    // 1024, the same as a 32 x 32 PNG.
    candidate.area = static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h < 0 ? -h : h) / 2;
    return true;
  } catch (const PictureError&) {
    // A failed read rules out this entry alone; Inspect goes on to the next.
    return false;
  }
}

// The image the icon shows, read by the reader of its kind.
struct IconPlan {
  const PictureReader* reader = nullptr;
  PictureInput image;
  PictureLayout layout;
};

class IcoReaderImpl final : public PictureReader {
 public:
  PictureLayout Inspect(const PictureInput& input, const DrawSizeFn& drawSize) const override {
    const auto data = input.data;
    ByteCursor c(data, "Windows icon");
    const std::uint16_t reserved = c.U16LE(), type = c.U16LE(), count = c.U16LE();
    if (reserved != 0 || (type != 1 && type != 2)) c.Fail("not an icon file");
    if (count == 0) c.Fail("no images");
    const std::uint64_t directoryEnd = 6 + std::uint64_t{count} * 16;
    Candidate best;
    bool found = false;
    for (unsigned i = 0; i < count; ++i) {
      c.Seek(6 + i * 16 + 8);
      const std::uint32_t bytes = c.U32LE(), offset = c.U32LE();
      // Comparing bytes with what is left after offset avoids a 32-bit sum that could wrap.
      if (offset < directoryEnd || offset > data.size() || bytes > data.size() - offset) continue;
      Candidate candidate{data.subspan(offset, bytes)};
      if (!Measure(candidate)) continue;
      // On a full tie the earlier entry stays.
      if (!found || candidate.area > best.area ||
          (candidate.area == best.area && candidate.bits > best.bits)) {
        best = candidate;
        found = true;
      }
    }
    if (!found) c.Fail("no readable image in the directory");
    IconPlan plan{best.png ? &PngReader() : &IconDibReader(), {.data = best.image}, {}};
    plan.layout = plan.reader->Inspect(plan.image, drawSize);
    // The caller sees the inner reader's layout with the plan swapped; the inner plan survives in
    // IconPlan, where Decode needs it.
    PictureLayout layout = plan.layout;
    layout.plan = std::move(plan);
    return layout;
  }

  void Decode(const PictureInput&, const PictureLayout& layout, PictureCanvas& canvas,
              ProgressSteps& steps) const override {
    const auto& plan = std::any_cast<const IconPlan&>(layout.plan);
    plan.reader->Decode(plan.image, plan.layout, canvas, steps);
  }
};

}  // namespace

const PictureReader& IcoReader() {
  static const IcoReaderImpl reader;
  return reader;
}

}  // namespace velmora

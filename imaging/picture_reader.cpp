#include "imaging/picture_reader.h"

#include <atomic>
#include <new>

namespace velmora {
namespace {

std::atomic<std::uint64_t> budget{kDefaultDecodeMemoryBudget};
std::atomic<std::uint64_t> inUse{0};

}  // namespace

DecodeMemory::~DecodeMemory() { inUse.fetch_sub(held_); }

void DecodeMemory::Hold(std::uint64_t bytes) {
  if (bytes <= held_) {
    inUse.fetch_sub(held_ - bytes);
    held_ = bytes;
    return;
  }
  const std::uint64_t more = bytes - held_;
  std::uint64_t now = inUse.load();
  do {
    if (more > budget.load() || now > budget.load() - more)
      throw PictureError("not enough decode memory for " + std::to_string(bytes >> 20) +
                         " MiB of pixels");
  } while (!inUse.compare_exchange_weak(now, now + more));
  held_ = bytes;
}

std::uint64_t DecodeMemoryBudget() { return budget.load(); }
void SetDecodeMemoryBudget(std::uint64_t bytes) { budget.store(bytes); }
std::uint64_t DecodeMemoryInUse() { return inUse.load(); }

void AllocatePixels(DecodedPicture& picture, std::uint64_t bytes, std::uint8_t fill) {
  if (!picture.memory) picture.memory = std::make_shared<DecodeMemory>();
  picture.memory->Hold(bytes);
  if (bytes > picture.bgra.max_size()) throw std::bad_alloc();
  picture.bgra.assign(static_cast<std::size_t>(bytes), fill);
}

DecodedPicture PictureReader::ReadFrom(ByteSource& source, const ProgressFn& progress,
                                       const DrawSizeFn& drawSize) const {
  std::span<const std::uint8_t> data = source.InMemory();
  std::vector<std::uint8_t> bytes;
  if (data.empty() && source.Size() > 0) {
    if (source.Size() > kMaxPictureFileBytes) throw PictureError("file too large");
    bytes.resize(static_cast<std::size_t>(source.Size()));
    bytes.resize(source.ReadAt(0, bytes.data(), bytes.size()));
    data = bytes;
  }
  return ReadForSize(data, progress, drawSize);
}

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
  if (pixels > kMaxPicturePixels)
    throw PictureError("picture over " + std::to_string(kMaxPicturePixels) + " pixels (" +
                       std::to_string(width) + " x " + std::to_string(height) + ")");
  return pixels;
}

}  // namespace velmora

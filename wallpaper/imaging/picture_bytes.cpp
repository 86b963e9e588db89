#include "wallpaper/imaging/picture_bytes.h"

namespace velmora {

std::span<const std::uint8_t> PictureBytes::Bytes(std::uint64_t offset, std::uint64_t count) const {
  if (offset > data_.size() || count > data_.size() - offset)
    Fail("truncated (" + std::to_string(count) + " bytes wanted at " + std::to_string(offset) +
         ", file has " + std::to_string(data_.size()) + ")");
  return data_.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(count));
}

std::span<const std::uint8_t> PictureBytes::From(std::uint64_t offset) const {
  if (offset >= data_.size()) return {};
  return data_.subspan(static_cast<std::size_t>(offset));
}

std::uint16_t PictureBytes::U16LE(std::uint64_t offset) const {
  auto b = Bytes(offset, 2);
  return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

std::uint16_t PictureBytes::U16BE(std::uint64_t offset) const {
  auto b = Bytes(offset, 2);
  return static_cast<std::uint16_t>((b[0] << 8) | b[1]);
}

std::uint32_t PictureBytes::U32LE(std::uint64_t offset) const {
  auto b = Bytes(offset, 4);
  return std::uint32_t{b[0]} | (std::uint32_t{b[1]} << 8) | (std::uint32_t{b[2]} << 16) |
         (std::uint32_t{b[3]} << 24);
}

std::uint32_t PictureBytes::U32BE(std::uint64_t offset) const {
  auto b = Bytes(offset, 4);
  return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) |
         std::uint32_t{b[3]};
}

void PictureBytes::Fail(const std::string& problem) const {
  throw PictureError(std::string(what_) + ": " + problem);
}

DecodedPicture NewPicture(std::uint32_t width, std::uint32_t height, int sourceBitsPerPixel) {
  const std::uint64_t pixels = CheckPictureSize(width, height);
  DecodedPicture picture;
  picture.width = width;
  picture.height = height;
  picture.sourceBitsPerPixel = sourceBitsPerPixel;
  picture.bgra.resize(static_cast<std::size_t>(pixels * 4));
  for (std::size_t i = 3; i < picture.bgra.size(); i += 4) picture.bgra[i] = 255;
  return picture;
}

ProgressSteps::ProgressSteps(const ProgressFn& progress) : progress_(progress) {
  if (progress_) progress_(0);
}

void ProgressSteps::Step(std::uint64_t done, std::uint64_t total) {
  if (!progress_ || total == 0) return;
  const int percent = static_cast<int>(done >= total ? 100 : done * 100 / total);
  if (percent > last_ && percent < 100) {
    last_ = percent;
    progress_(static_cast<std::uint8_t>(percent));
  }
}

void ProgressSteps::Done() {
  if (progress_) progress_(100);
}

}  // namespace velmora

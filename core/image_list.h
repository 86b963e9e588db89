// `ImageList`: the thumbnails of the wallpaper list, 72 by 54 pixels each, without mask. Images
// are appended at the end and an entry's image index names one. The Win32 list view shows a real
// image list that follows this model through its observer. UI thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace velmora {

inline constexpr int kThumbWidth = 72;
inline constexpr int kThumbHeight = 54;

class ImageListObserver {
 public:
  virtual ~ImageListObserver() = default;
  virtual void ImagesReset() = 0;          // images were removed
  virtual void ImageAdded(int index) = 0;  // one image appended
  virtual void AttachedChanged() = 0;      // the list view shows the images, or stops to
};

class TImageList {
 public:
  // Blue, green, red bytes, rows top-down, no padding: what a cell of the cache's image file
  // and a 24-bit screen bitmap hold.
  static constexpr int kBytesPerPixel = 3;
  static constexpr std::size_t kImageBytes = std::size_t{kThumbWidth} * kThumbHeight * 3;

  int Width() const { return kThumbWidth; }
  int Height() const { return kThumbHeight; }
  int Count() const { return static_cast<int>(images_.size()); }

  // Copies a 72 by 54 picture of blue, green, red, alpha bytes (`stride` bytes per row) as a new
  // last image. Returns its index, or -1 when it could not be added (no memory).
  int Add(const std::uint8_t* bgra, std::ptrdiff_t stride);
  void DeleteLast();
  void Clear();
  // kImageBytes of image `index`.
  const std::uint8_t* Image(int index) const {
    return images_[static_cast<std::size_t>(index)].get();
  }

  // Whether the wallpaper list shows these images (the cache load detaches them while it adds).
  bool Attached() const { return attached_; }
  void SetAttached(bool attached);

  // Non-owning; the observer unregisters itself (nullptr) before it goes away.
  void SetObserver(ImageListObserver* observer) { observer_ = observer; }

  // For tests: the next `n` adds report failure.
  int refuseAdds = 0;

 private:
  std::vector<std::unique_ptr<std::uint8_t[]>> images_;
  bool attached_ = true;
  ImageListObserver* observer_ = nullptr;
};

}  // namespace velmora

// `ImageList`: the thumbnails of the wallpaper list, 72 by 54 pixels each, without mask. Images
// are appended at the end and an entry's image index names one. The Win32 list view shows the
// images through its observer. UI thread only.
//
// An image is a view of 24-bit rows. New thumbnails are copied into blocks the list owns; the
// cache load adds views into the mapped image file, or into the sheets it read the file's rows
// into, which the list keeps alive while any of its images lies in them, so a collection's
// images come and go in a few blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace velmora {

inline constexpr int kThumbWidth = 72;
inline constexpr int kThumbHeight = 54;

// Blue, green, red bytes: `top` is the first row, `stride` the step to the next one (negative
// when the rows lie bottom-up in memory).
struct ImageView {
  const std::uint8_t* top = nullptr;
  std::ptrdiff_t stride = 0;
  const std::uint8_t* Row(int y) const { return top + y * stride; }
  const std::uint8_t* Pixel(int x, int y) const { return Row(y) + x * 3; }
};

class ImageListObserver {
 public:
  virtual ~ImageListObserver() = default;
  virtual void ImagesReset() = 0;          // images were removed
  virtual void ImageAdded(int index) = 0;  // one image appended
  virtual void AttachedChanged() = 0;      // the list view shows the images, or stops to
};

// A block of memory the cache load reads cells into, whole rows of cells at a time. The image
// list hands out blocks and takes them back when it is cleared for the next collection, so a
// switch reuses the memory it just let go of instead of freeing one block and faulting in another.
struct ImageSheet {
  static constexpr std::size_t kMostBytes = std::size_t{12} << 20;
  std::unique_ptr<std::uint8_t[]> bytes;  // not filled
  std::size_t size = 0;
};

class TImageList {
 public:
  static constexpr int kBytesPerPixel = 3;
  static constexpr std::size_t kRowBytes = std::size_t{kThumbWidth} * kBytesPerPixel;
  static constexpr std::size_t kImageBytes = kRowBytes * kThumbHeight;

  TImageList() = default;
  TImageList(const TImageList&) = delete;
  TImageList& operator=(const TImageList&) = delete;

  int Width() const { return kThumbWidth; }
  int Height() const { return kThumbHeight; }
  int Count() const { return static_cast<int>(images_.size()); }

  // Copies a 72 by 54 picture of blue, green, red, alpha bytes (`stride` bytes per row) as a new
  // last image. Returns its index, or -1 when it could not be added (no memory).
  int Add(const std::uint8_t* bgra, std::ptrdiff_t stride);
  // Appends a view into `sheet`'s bytes, which the list holds from now until no image lies in
  // them any more. Returns its index, or -1 when it could not be added.
  int AddView(const std::shared_ptr<const void>& sheet, ImageView image);
  // Room for `count` images in all, when there is memory for it.
  void Reserve(int count);
  void DeleteLast();
  void Clear();
  // As Clear, but keeps the sheets that no one else holds for TakeSheet, until DropSpareSheets.
  void ClearKeepingSheets();
  // A sheet of at least `bytes` (at most ImageSheet::kMostBytes) to fill: a kept one of about
  // that size or a new one; null when there is no memory for it.
  std::shared_ptr<ImageSheet> TakeSheet(std::size_t bytes);
  void DropSpareSheets() { spare_.clear(); }
  // The bytes of the sheets handed out that are still in use (for tests and benchmarks).
  std::size_t SheetBytesInUse() const;
  ImageView Image(int index) const;

  // Whether the wallpaper list shows these images (the cache load detaches them while it adds).
  bool Attached() const { return attached_; }
  void SetAttached(bool attached);

  // Non-owning; the observer unregisters itself (nullptr) before it goes away.
  void SetObserver(ImageListObserver* observer) { observer_ = observer; }

  // For tests: the next `n` adds report failure.
  int refuseAdds = 0;

 private:
  static constexpr std::uint32_t kOwned = 0xFFFFFFFF;
  static constexpr int kBlockImages = 64;  // copied images to an owned block
  struct Entry {
    const std::uint8_t* top;
    std::ptrdiff_t stride;
    std::uint32_t sheet;  // index into sheets_, or kOwned
  };
  bool Append(const Entry& entry);
  void Release();  // every image, sheet and block

  std::vector<Entry> images_;
  struct Sheet {
    std::shared_ptr<const void> bytes;
    int images;  // that lie in it
  };
  std::vector<Sheet> sheets_;
  std::vector<std::weak_ptr<ImageSheet>> lent_;  // handed out by TakeSheet
  std::vector<ImageSheet> spare_;
  std::vector<std::unique_ptr<std::uint8_t[]>> blocks_;  // the copies, kBlockImages to a block
  int owned_ = 0;                                        // copies in blocks_
  bool attached_ = true;
  ImageListObserver* observer_ = nullptr;
};

}  // namespace velmora

#include "core/image_list.h"

#include <new>

namespace velmora {

int TImageList::Add(const std::uint8_t* bgra, std::ptrdiff_t stride) {
  if (refuseAdds > 0) {
    --refuseAdds;
    return -1;
  }
  std::unique_ptr<std::uint8_t[]> image(new (std::nothrow) std::uint8_t[kImageBytes]);
  if (!image) return -1;
  std::uint8_t* out = image.get();
  for (int y = 0; y < kThumbHeight; ++y) {
    const std::uint8_t* in = bgra + y * stride;
    for (int x = 0; x < kThumbWidth; ++x, in += 4, out += 3) {
      out[0] = in[0];
      out[1] = in[1];
      out[2] = in[2];
    }
  }
  try {
    images_.push_back(std::move(image));
  } catch (const std::bad_alloc&) {
    return -1;
  }
  if (observer_) observer_->ImageAdded(Count() - 1);
  return Count() - 1;
}

void TImageList::DeleteLast() {
  if (images_.empty()) return;
  images_.pop_back();
  if (observer_) observer_->ImagesReset();
}

void TImageList::Clear() {
  images_.clear();
  images_.shrink_to_fit();
  if (observer_) observer_->ImagesReset();
}

void TImageList::SetAttached(bool attached) {
  if (attached == attached_) return;
  attached_ = attached;
  if (observer_) observer_->AttachedChanged();
}

}  // namespace velmora

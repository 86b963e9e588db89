/*
 * Keeps thumbnails as entries that point at pixel rows, either in blocks allocated here for copies
 * or in sheets shared with the caller. Both kinds of add end in Append and undo their own
 * bookkeeping when it fails. The copy count and the images counted per sheet tell DeleteLast when
 * memory can go. Sheets lent by TakeSheet are remembered weakly, so that ClearKeepingSheets can
 * collect those nobody else holds and a later TakeSheet can reuse them.
 */
#include "core/image_list.h"

#include <algorithm>
#include <new>

namespace velmora {

// A failed push_back leaves images_ as it was, so the caller only has to roll back its own block
// or sheet. The observer is told last, when the new index can already be read.
bool TImageList::Append(const Entry& entry) {
  try {
    images_.push_back(entry);
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (observer_) observer_->ImageAdded(Count() - 1);
  return true;
}

int TImageList::Add(const std::uint8_t* bgra, std::ptrdiff_t stride) {
  if (refuseAdds > 0) {
    --refuseAdds;
    return -1;
  }
  // Copies fill blocks in order: with 64 copies the next goes to block 1 at offset 0. Growing
  // blocks_ moves only the pointers, so entries into older blocks stay valid.
  const auto block = static_cast<std::size_t>(owned_ / kBlockImages);
  const bool fresh = block == blocks_.size();
  if (fresh) {
    std::unique_ptr<std::uint8_t[]> bytes(new (std::nothrow)
                                              std::uint8_t[kImageBytes * kBlockImages]);
    if (!bytes) return -1;
    try {
      blocks_.push_back(std::move(bytes));
    } catch (const std::bad_alloc&) {
      return -1;
    }
  }
  std::uint8_t* image = blocks_[block].get() + (owned_ % kBlockImages) * kImageBytes;
  std::uint8_t* out = image;
  for (int y = 0; y < kThumbHeight; ++y) {
    const std::uint8_t* in = bgra + y * stride;
    // The source steps 4 bytes and the copy 3, which drops alpha.
    for (int x = 0; x < kThumbWidth; ++x, in += 4, out += 3) {
      out[0] = in[0];
      out[1] = in[1];
      out[2] = in[2];
    }
  }
  if (!Append({image, static_cast<std::ptrdiff_t>(kRowBytes), kOwned})) {
    // owned_ has not been raised yet, so a block opened for this image must go too, or blocks_
    // would no longer match the count.
    if (fresh) blocks_.pop_back();
    return -1;
  }
  ++owned_;
  return Count() - 1;
}

int TImageList::AddView(const std::shared_ptr<const void>& sheet, ImageView image) {
  if (refuseAdds > 0) {
    --refuseAdds;
    return -1;
  }
  // Only the last record is compared, so consecutive views of one sheet share a record. Records
  // leave only from the end, which keeps the indices stored in entries valid.
  const bool fresh = sheets_.empty() || sheets_.back().bytes != sheet;
  if (fresh) {
    try {
      sheets_.push_back({sheet, 0});
    } catch (const std::bad_alloc&) {
      return -1;
    }
  }
  ++sheets_.back().images;
  if (!Append({image.top, image.stride, static_cast<std::uint32_t>(sheets_.size() - 1)})) {
    if (--sheets_.back().images == 0 && fresh) sheets_.pop_back();
    return -1;
  }
  return Count() - 1;
}

void TImageList::Reserve(int count) {
  try {
    if (count > Count()) images_.reserve(static_cast<std::size_t>(count));
  } catch (const std::bad_alloc&) {
    // The adds grow it as they go.
  }
}

ImageView TImageList::Image(int index) const {
  const Entry& entry = images_[static_cast<std::size_t>(index)];
  return {entry.top, entry.stride};
}

void TImageList::DeleteLast() {
  if (images_.empty()) return;
  // Copied, since a reference would dangle after pop_back.
  const Entry last = images_.back();
  images_.pop_back();
  if (last.sheet == kOwned) {
    --owned_;
    // Rounds up to the blocks still needed: going from 65 copies to 64 gives (64 + 63) / 64 = 1,
    // so the second block is freed.
    if (blocks_.size() > static_cast<std::size_t>((owned_ + kBlockImages - 1) / kBlockImages))
      blocks_.pop_back();
  } else {
    --sheets_[last.sheet].images;
    while (!sheets_.empty() && sheets_.back().images == 0) sheets_.pop_back();
  }
  if (observer_) observer_->ImagesReset();
}

void TImageList::Clear() {
  lent_.clear();
  spare_.clear();
  Release();
}

void TImageList::ClearKeepingSheets() {
  std::vector<std::shared_ptr<ImageSheet>> kept;
  try {
    kept.reserve(lent_.size());
    // Room is made here because the push_back into spare_ below runs outside the try.
    spare_.reserve(spare_.size() + lent_.size());
    for (const std::weak_ptr<ImageSheet>& sheet : lent_)
      if (std::shared_ptr<ImageSheet> alive = sheet.lock()) kept.push_back(std::move(alive));
  } catch (const std::bad_alloc&) {
    kept.clear();  // nothing kept: they are freed as by Clear
  }
  lent_.clear();
  // The list's own references must go before the use counts are read. After that a count of 1
  // means only `kept` holds the sheet; one still held elsewhere is not taken.
  sheets_.clear();
  for (std::shared_ptr<ImageSheet>& sheet : kept)
    if (sheet.use_count() == 1) spare_.push_back(std::move(*sheet));
  kept.clear();
  Release();
}

void TImageList::Release() {
  images_.clear();
  images_.shrink_to_fit();
  sheets_.clear();
  blocks_.clear();
  owned_ = 0;
  if (observer_) observer_->ImagesReset();
}

std::shared_ptr<ImageSheet> TImageList::TakeSheet(std::size_t bytes) {
  if (bytes == 0 || bytes > ImageSheet::kMostBytes) return nullptr;
  try {
    auto sheet = std::make_shared<ImageSheet>();
    // A kept sheet of about the size asked for, so that little of it lies unused.
    const auto fits = [bytes](const ImageSheet& s) {
      // Up to a quarter over is accepted: a request for 1000 bytes takes a spare of 1000 to 1250.
      // The first test also keeps the unsigned subtraction from wrapping.
      return s.size >= bytes && s.size - bytes <= bytes / 4;
    };
    if (auto kept = std::find_if(spare_.begin(), spare_.end(), fits); kept != spare_.end()) {
      *sheet = std::move(*kept);
      spare_.erase(kept);
    } else {
      sheet->bytes.reset(new (std::nothrow) std::uint8_t[bytes]);
      if (!sheet->bytes) return nullptr;
      sheet->size = bytes;
    }
    lent_.push_back(sheet);
    return sheet;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

std::size_t TImageList::SheetBytesInUse() const {
  std::size_t bytes = 0;
  // Sheets already freed stay in lent_ as expired pointers and add nothing.
  for (const std::weak_ptr<ImageSheet>& sheet : lent_)
    if (const std::shared_ptr<ImageSheet> alive = sheet.lock()) bytes += alive->size;
  return bytes;
}

void TImageList::SetAttached(bool attached) {
  if (attached == attached_) return;
  attached_ = attached;
  if (observer_) observer_->AttachedChanged();
}

}  // namespace velmora

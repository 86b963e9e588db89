// Memory for large pixel buffers. A fresh block of tens of megabytes costs a page fault per 4 KiB
// page the first time it is touched, which for a 24 Mpx picture outweighs the resampling; so
// blocks of at least kPixelMemoryMinBlock are kept when freed and handed out again by the next
// allocation that fits. At most kPixelMemorySpareCap bytes are kept, and the change scheduler's
// tick gives back what has been idle for kPixelMemoryIdle, so a resting program holds none.
// Thread-safe.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "imaging/picture_error.h"

namespace velmora {

inline constexpr std::size_t kPixelMemoryMinBlock = std::size_t{1} << 20;
inline constexpr std::size_t kPixelMemorySpareCap = std::size_t{128} << 20;
inline constexpr std::chrono::seconds kPixelMemoryIdle{30};

// Raw blocks; like operator new and delete (the same size must be passed back). Throws
// std::bad_alloc.
void* AllocatePixelMemory(std::size_t bytes);
void FreePixelMemory(void* block, std::size_t bytes) noexcept;

// Gives back the spare blocks that have waited at least `idle` (all of them for zero).
void ReleaseSparePixelMemory(std::chrono::steady_clock::duration idle = {});
// The bytes of the spare blocks now held.
std::size_t SparePixelMemory();

template <class T>
struct PixelAllocator {
  using value_type = T;
  PixelAllocator() = default;
  template <class U>
  PixelAllocator(const PixelAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    return static_cast<T*>(AllocatePixelMemory(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept { FreePixelMemory(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const PixelAllocator<U>&) const noexcept {
    return true;
  }
};

// The bytes of a decoded picture or bitmap.
using PixelBytes = std::vector<std::uint8_t, PixelAllocator<std::uint8_t>>;

// What all decoded pictures of the process may hold at once, whichever thread decodes them: the
// largest picture (2^28 pixels, 1 GiB) and change to spare.
inline constexpr std::uint64_t kDefaultDecodeMemoryBudget = std::uint64_t{1536} << 20;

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

}  // namespace velmora

/*
 * Recycles large pixel blocks and counts the bytes that decoded pictures hold. AllocatePixelMemory
 * looks for a fitting spare before it turns to operator new, and FreePixelMemory puts large blocks
 * on a spare list that all threads share under one mutex. DecodeMemory is separate bookkeeping:
 * its shares add up in an atomic total checked against the budget, and it allocates no pixels
 * itself.
 */
#include "imaging/pixel_memory.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>

namespace velmora {
namespace {

// A large block starts with its usable size, so that a block given out for a smaller request
// still goes back whole.
constexpr std::size_t kHeader = 64;
// Rounding capacities up lets a block serve later requests of nearly the same size: 1.5 MiB takes
// 2 MiB.
constexpr std::size_t kRound = std::size_t{1} << 20;

struct Spare {
  unsigned char* start;  // the header
  std::size_t capacity;
  std::chrono::steady_clock::time_point since;
};

struct SpareList {
  std::mutex lock;
  std::vector<Spare> blocks;  // oldest first
  std::size_t bytes = 0;
};

SpareList& Spares() {
  static SpareList* list = new SpareList;  // never destroyed: blocks may be freed at exit
  return *list;
}

std::size_t& CapacityOf(unsigned char* start) { return *reinterpret_cast<std::size_t*>(start); }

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
    // The first test keeps the subtraction from wrapping. With a budget of 1536 MiB and 1200 in
    // use, 400 more fails because 1200 > 1136. A failed exchange reloads now, so the test runs
    // again on the fresh total.
    if (more > budget.load() || now > budget.load() - more)
      throw PictureError("not enough decode memory for " + std::to_string(bytes >> 20) +
                         " MiB of pixels");
  } while (!inUse.compare_exchange_weak(now, now + more));
  held_ = bytes;
}

std::uint64_t DecodeMemoryBudget() { return budget.load(); }
void SetDecodeMemoryBudget(std::uint64_t bytes) { budget.store(bytes); }
std::uint64_t DecodeMemoryInUse() { return inUse.load(); }

void* AllocatePixelMemory(std::size_t bytes) {
  if (bytes < kPixelMemoryMinBlock) return ::operator new(bytes);
  SpareList& list = Spares();
  {
    // The smallest spare that fits and is not more than twice the request.
    std::lock_guard guard(list.lock);
    // A 10 MiB request may take a spare of 20 MiB but not one of 21, so small pictures do not tie
    // up big blocks.
    auto best = list.blocks.end();
    for (auto it = list.blocks.begin(); it != list.blocks.end(); ++it)
      if (it->capacity >= bytes && it->capacity / 2 <= bytes &&
          (best == list.blocks.end() || it->capacity < best->capacity))
        best = it;
    if (best != list.blocks.end()) {
      unsigned char* start = best->start;
      list.bytes -= best->capacity;
      list.blocks.erase(best);
      return start + kHeader;
    }
  }
  if (bytes > static_cast<std::size_t>(-1) - kHeader - kRound) throw std::bad_alloc();
  const std::size_t capacity = (bytes + kRound - 1) / kRound * kRound;
  unsigned char* start;
  try {
    start = static_cast<unsigned char*>(::operator new(kHeader + capacity));
  } catch (const std::bad_alloc&) {
    // The list's lock was released at the end of the scope above; this call takes it again and
    // would deadlock if it were still held.
    ReleaseSparePixelMemory();
    start = static_cast<unsigned char*>(::operator new(kHeader + capacity));
  }
  CapacityOf(start) = capacity;
  return start + kHeader;
}

void FreePixelMemory(void* block, std::size_t bytes) noexcept {
  if (!block) return;
  // The size passed back must fall on the same side of this limit as at allocation, because a
  // small block has no header to step back to.
  if (bytes < kPixelMemoryMinBlock) {
    ::operator delete(block);
    return;
  }
  unsigned char* start = static_cast<unsigned char*>(block) - kHeader;
  const std::size_t capacity = CapacityOf(start);
  if (capacity > kPixelMemorySpareCap) {
    ::operator delete(start);
    return;
  }
  SpareList& list = Spares();
  std::lock_guard guard(list.lock);
  // The function is noexcept, so a block that the list has no room to record is freed instead.
  try {
    list.blocks.push_back({start, capacity, std::chrono::steady_clock::now()});
  } catch (const std::bad_alloc&) {
    ::operator delete(start);
    return;
  }
  list.bytes += capacity;
  // Over the cap the oldest go first.
  while (list.bytes > kPixelMemorySpareCap) {
    // The newest block fits the cap alone, so the loop ends before reaching it. Spares of 60 and
    // 40 MiB plus a new 50 make 150; dropping the 60 leaves 90.
    list.bytes -= list.blocks.front().capacity;
    ::operator delete(list.blocks.front().start);
    list.blocks.erase(list.blocks.begin());
  }
}

void ReleaseSparePixelMemory(std::chrono::steady_clock::duration idle) {
  SpareList& list = Spares();
  std::lock_guard guard(list.lock);
  const auto now = std::chrono::steady_clock::now();
  // The predicate itself frees the block and lowers the total, which relies on its being applied
  // just once to each entry.
  std::erase_if(list.blocks, [&](const Spare& s) {
    if (now - s.since < idle) return false;
    list.bytes -= s.capacity;
    ::operator delete(s.start);
    return true;
  });
}

std::size_t SparePixelMemory() {
  SpareList& list = Spares();
  std::lock_guard guard(list.lock);
  return list.bytes;
}

}  // namespace velmora

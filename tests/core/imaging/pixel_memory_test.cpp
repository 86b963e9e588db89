// The spare blocks of large pixel buffers: reused, cleared for their next owner, bounded.
#include "imaging/pixel_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace velmora {
namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

class PixelMemory : public ::testing::Test {
 protected:
  void SetUp() override { ReleaseSparePixelMemory(); }
  void TearDown() override { ReleaseSparePixelMemory(); }
};

TEST_F(PixelMemory, AFreedPictureBufferIsReusedAndComesBackCleared) {
  const std::uint8_t* first;
  {
    PixelBytes picture(24 * kMiB, 0xAB);
    first = picture.data();
  }
  EXPECT_EQ(SparePixelMemory(), 24 * kMiB);
  // A slightly smaller picture takes the same block and sees none of the old pixels.
  PixelBytes next(24 * kMiB - 4000);
  EXPECT_EQ(next.data(), first);
  EXPECT_EQ(SparePixelMemory(), 0u);
  EXPECT_TRUE(std::all_of(next.begin(), next.end(), [](std::uint8_t b) { return b == 0; }));
  // A block more than twice the request is not handed out; small buffers are never kept.
  next = PixelBytes();
  PixelBytes small(5 * kMiB);
  EXPECT_NE(small.data(), first);
  EXPECT_EQ(SparePixelMemory(), 24 * kMiB);
  { PixelBytes tiny(kPixelMemoryMinBlock - 1); }
  EXPECT_EQ(SparePixelMemory(), 24 * kMiB);
}

TEST_F(PixelMemory, SparesStayUnderTheCapAndGoWhenIdle) {
  void* blocks[3];
  for (void*& b : blocks) b = AllocatePixelMemory(50 * kMiB);
  for (void* b : blocks) FreePixelMemory(b, 50 * kMiB);
  EXPECT_EQ(SparePixelMemory(), 100 * kMiB);  // the oldest went over the cap
  void* huge = AllocatePixelMemory(kPixelMemorySpareCap + kMiB);
  FreePixelMemory(huge, kPixelMemorySpareCap + kMiB);
  EXPECT_EQ(SparePixelMemory(), 100 * kMiB);

  ReleaseSparePixelMemory(std::chrono::hours(1));
  EXPECT_EQ(SparePixelMemory(), 100 * kMiB);
  ReleaseSparePixelMemory(std::chrono::seconds(0));
  EXPECT_EQ(SparePixelMemory(), 0u);
}

}  // namespace
}  // namespace velmora

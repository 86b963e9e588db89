// Resampling against values worked by hand, and the SIMD path against the portable one.
#include "imaging/resample.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

namespace velmora {
namespace {

// One grey row: every channel of pixel i holds values[i].
struct GreyImage {
  int width, height;
  std::vector<std::uint8_t> bytes;
  GreyImage(int w, int h, std::uint8_t fill = 7) : width(w), height(h), bytes(w * h * 4, fill) {}
  static GreyImage Row(const std::vector<int>& values) {
    GreyImage image(static_cast<int>(values.size()), 1);
    for (std::size_t i = 0; i < values.size(); ++i)
      for (int c = 0; c < 4; ++c) image.bytes[i * 4 + c] = static_cast<std::uint8_t>(values[i]);
    return image;
  }
  ConstPixelView In() const { return {bytes.data(), width, height, width * 4}; }
  PixelView Out() { return {bytes.data(), width, height, width * 4}; }
  std::vector<int> Blues() const {
    std::vector<int> out;
    for (std::size_t i = 0; i < bytes.size(); i += 4) out.push_back(bytes[i]);
    return out;
  }
};

TEST(Resample, TinyCasesMatchHandComputedValues) {
  struct Case {
    const char* name;
    std::vector<int> source;
    int destinationWidth;
    TRect rect;
    TStretchFilter filter;
    std::vector<int> want;
  } cases[] = {
      // B-spline weights at distances 0.25, 0.75, 1.25, normalised over the pixels that exist.
      {"spline 2 -> 4", {0, 255}, 4, {0, 0, 4, 1}, TStretchFilter::Spline, {26, 87, 168, 229}},
      {"linear 2 -> 4", {0, 255}, 4, {0, 0, 4, 1}, TStretchFilter::Linear, {0, 64, 191, 255}},
      {"nearest 2 -> 4", {0, 255}, 4, {0, 0, 4, 1}, TStretchFilter::Nearest, {0, 0, 255, 255}},
      {"nearest 3 -> 2", {10, 20, 30}, 2, {0, 0, 2, 1}, TStretchFilter::Nearest, {10, 30}},
      // Shrinking by 2 widens the triangle to 4 source pixels: weights .75 .75 .25 of 1.75.
      {"linear 4 -> 2", {0, 0, 255, 255}, 2, {0, 0, 2, 1}, TStretchFilter::Linear, {36, 219}},
      // The rectangle reaches past the destination: weights are those of the whole rectangle.
      {"spline past the right", {0, 255}, 3, {0, 0, 4, 1}, TStretchFilter::Spline, {26, 87, 168}},
      {"linear from left of 0", {0, 255}, 3, {-1, 0, 3, 1}, TStretchFilter::Linear, {64, 191, 255}},
      {"linear inside", {0, 255}, 6, {1, 0, 5, 1}, TStretchFilter::Linear, {7, 0, 64, 191, 255, 7}},
      {"1 pixel spline", {99}, 3, {0, 0, 3, 1}, TStretchFilter::Spline, {99, 99, 99}},
      {"1 pixel linear", {99}, 2, {0, 0, 5, 1}, TStretchFilter::Linear, {99, 99}},
      {"empty rectangle", {0, 255}, 2, {1, 0, 1, 1}, TStretchFilter::Linear, {7, 7}},
      {"rectangle outside", {0, 255}, 2, {2, 0, 9, 1}, TStretchFilter::Spline, {7, 7}},
  };
  for (const auto& c : cases) {
    const GreyImage source = GreyImage::Row(c.source);
    GreyImage destination(c.destinationWidth, 1);
    ResampleInto(source.In(), destination.Out(), c.rect, c.filter);
    EXPECT_EQ(destination.Blues(), c.want) << c.name;
  }
}

TEST(Resample, OnePixelSourceFillsTheRectangleInBothDirections) {
  GreyImage source(1, 1);
  source.bytes = {1, 2, 3, 4};
  for (auto filter : {TStretchFilter::Nearest, TStretchFilter::Linear, TStretchFilter::Spline}) {
    GreyImage destination(5, 4, 0);
    ResampleInto(source.In(), destination.Out(), {1, 1, 4, 3}, filter);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 5; ++x) {
        const bool inside = x >= 1 && x < 4 && y >= 1 && y < 3;
        const std::uint8_t* p = &destination.bytes[(y * 5 + x) * 4];
        const std::vector<int> have{p[0], p[1], p[2], p[3]};
        const std::vector<int> want = inside ? std::vector<int>{1, 2, 3, 4} : std::vector<int>(4);
        EXPECT_EQ(have, want) << "filter " << static_cast<int>(filter) << " at " << x << "," << y;
      }
  }
}

// Every SIMD path and every split over threads against the portable path on one thread, on
// sizes that leave odd tails: odd widths, one pixel, enlarging and shrinking, rectangles that
// reach past the destination, and sizes large enough to be split into blocks of rows.
TEST(Resample, AllPathsAndThreadSplitsGiveTheSameBytes) {
  struct Case {
    int sourceWidth, sourceHeight, destinationWidth, destinationHeight;
    TRect rect;
  } cases[] = {
      {37, 23, 41, 29, {0, 0, 101, 67}},         // enlarge
      {37, 23, 41, 29, {0, 0, 9, 5}},            // shrink
      {37, 23, 41, 29, {-13, -7, 40, 31}},       // past every edge
      {37, 23, 41, 29, {3, 2, 4, 3}},            // one destination pixel
      {37, 23, 41, 29, {5, 0, 6, 40}},           // one column
      {1, 1, 7, 3, {0, 0, 7, 3}},                // one source pixel
      {1, 9, 5, 4, {0, 0, 5, 4}},                // one source column
      {13, 1, 3, 2, {0, 0, 3, 2}},               // one source row
      {999, 3, 31, 2, {0, 0, 31, 2}},            // wide windows
      {2001, 1499, 997, 743, {0, 0, 998, 744}},  // shrink, odd sizes, many row blocks
      {301, 203, 1111, 777, {0, 0, 1111, 777}},  // enlarge, odd sizes
      {640, 480, 1921, 1081, {-1, -1, 1921, 1081}},
  };
  const ResampleOptions paths[] = {
      {ResampleSimd::Sse2, 1}, {ResampleSimd::Avx2, 1}, {ResampleSimd::Sse2, 3},
      {ResampleSimd::Avx2, 2}, {ResampleSimd::Avx2, 7}, {ResampleSimd::Portable, 5},
  };
  std::mt19937 random(42);
  for (const auto& c : cases) {
    GreyImage source(c.sourceWidth, c.sourceHeight);
    for (auto& b : source.bytes) b = static_cast<std::uint8_t>(random());
    for (auto filter : {TStretchFilter::Linear, TStretchFilter::Spline}) {
      GreyImage want(c.destinationWidth, c.destinationHeight, 0);
      ResampleIntoPortable(source.In(), want.Out(), c.rect, filter);
      for (const auto& path : paths) {
        GreyImage have(c.destinationWidth, c.destinationHeight, 0);
        ResampleInto(source.In(), have.Out(), c.rect, filter, path);
        EXPECT_TRUE(have.bytes == want.bytes)
            << c.sourceWidth << "x" << c.sourceHeight << " into rect " << c.rect.Left << ","
            << c.rect.Top << "," << c.rect.Right << "," << c.rect.Bottom << " of "
            << c.destinationWidth << "x" << c.destinationHeight << ", filter "
            << static_cast<int>(filter) << ", simd " << static_cast<int>(path.simd) << ", "
            << path.threads << " threads";
      }
    }
  }
  if (BestResampleSimd() != ResampleSimd::Avx2)
    std::printf("note: no AVX2 on this processor; its cases ran the SSE2 path\n");
}

}  // namespace
}  // namespace velmora

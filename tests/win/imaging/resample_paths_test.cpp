// The Windows build's resampling paths: AVX2 code and helper threads run here as they do on a
// user's machine (32-byte vectors on a 16-byte aligned stack, winpthreads), against the portable
// path.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "imaging/resample.h"

namespace velmora {
namespace {

TEST(WinResample, Avx2AndThreadsGiveThePortableBytes) {
  const int sw = 1203, sh = 801, dw = 641, dh = 427;
  std::vector<std::uint8_t> source(std::size_t{sw} * sh * 4);
  std::mt19937 random(7);
  for (auto& b : source) b = static_cast<std::uint8_t>(random());
  const ConstPixelView in{source.data(), sw, sh, sw * 4};
  for (auto filter : {TStretchFilter::Linear, TStretchFilter::Spline}) {
    for (TRect rect : {TRect{0, 0, dw + 1, dh + 1}, TRect{-5, -3, 2 * dw, 2 * dh}}) {
      std::vector<std::uint8_t> want(std::size_t{dw} * dh * 4), have(want.size());
      ResampleIntoPortable(in, {want.data(), dw, dh, dw * 4}, rect, filter);
      for (ResampleOptions options :
           {ResampleOptions{ResampleSimd::Avx2, 4}, ResampleOptions{ResampleSimd::Sse2, 3},
            ResampleOptions{BestResampleSimd(), DefaultResampleThreads()}}) {
        ResampleInto(in, {have.data(), dw, dh, dw * 4}, rect, filter, options);
        EXPECT_TRUE(have == want) << "filter " << static_cast<int>(filter) << ", simd "
                                  << static_cast<int>(options.simd) << ", " << options.threads
                                  << " threads, rect right " << rect.Right;
      }
    }
  }
}

}  // namespace
}  // namespace velmora

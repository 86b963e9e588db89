// What the benchmarks share: photograph-like pictures, real files on the local disk, and the
// 24 Mpx JPEG that the scripts also hand to ImageMagick and libvips.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

// After <cstdio>, which jpeglib.h needs.
#include <jpeglib.h>

#include "base/error.h"
#include "bench/disk_files.h"
#include "imaging/bitmap32.h"

namespace velmora {

// A photograph-like picture: plasma (smooth value noise over several scales, each channel its
// own) plus a little grain, so that neither the codecs nor the resampler meet an easy case.
inline TBitmap32 PhotoLike(int width, int height) {
  TBitmap32 b;
  b.SetSize(width, height);
  std::minstd_rand random(1);
  struct Octave {
    int cell, amplitude;
  };
  const Octave octaves[] = {{700, 70}, {180, 34}, {45, 14}, {11, 6}};
  std::vector<int> sums(static_cast<std::size_t>(width) * 3);
  std::vector<std::vector<float>> lattices;
  for (const Octave& o : octaves) {
    const int lw = width / o.cell + 2, lh = height / o.cell + 2;
    std::vector<float> lattice(static_cast<std::size_t>(lw) * lh * 3);
    for (float& v : lattice) v = static_cast<float>(random() % 2001) / 1000.0f - 1.0f;
    lattices.push_back(std::move(lattice));
  }
  for (int y = 0; y < height; ++y) {
    std::fill(sums.begin(), sums.end(), 128 * 256);
    for (std::size_t k = 0; k < std::size(octaves); ++k) {
      const Octave& o = octaves[k];
      const int lw = width / o.cell + 2;
      const float fy = static_cast<float>(y % o.cell) / o.cell;
      const float sy = fy * fy * (3 - 2 * fy);
      const float* top = &lattices[k][static_cast<std::size_t>(y / o.cell) * lw * 3];
      const float* bottom = top + static_cast<std::size_t>(lw) * 3;
      for (int x = 0; x < width; ++x) {
        const int cx = x / o.cell;
        const float fx = static_cast<float>(x % o.cell) / o.cell;
        const float sx = fx * fx * (3 - 2 * fx);
        for (int c = 0; c < 3; ++c) {
          const std::size_t i = static_cast<std::size_t>(cx) * 3 + c;
          const float upper = top[i] + (top[i + 3] - top[i]) * sx;
          const float lower = bottom[i] + (bottom[i + 3] - bottom[i]) * sx;
          sums[static_cast<std::size_t>(x) * 3 + c] +=
              static_cast<int>((upper + (lower - upper) * sy) * o.amplitude * 256);
        }
      }
    }
    std::uint8_t* row = b.ScanLine(y);
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < 3; ++c) {
        const int grain = static_cast<int>(random() % 29) - 14;
        row[x * 4 + c] = static_cast<std::uint8_t>(
            std::clamp(sums[static_cast<std::size_t>(x) * 3 + c] / 256 + grain, 0, 255));
      }
      row[x * 4 + 3] = 255;
    }
  }
  return b;
}

inline void WriteJpeg(const TBitmap32& picture, const std::string& path) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) throw PlatformError("fopen " + path, 0);
  jpeg_compress_struct c{};
  jpeg_error_mgr errors{};
  c.err = jpeg_std_error(&errors);
  jpeg_create_compress(&c);
  jpeg_stdio_dest(&c, out);
  c.image_width = static_cast<JDIMENSION>(picture.Width());
  c.image_height = static_cast<JDIMENSION>(picture.Height());
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 90, TRUE);
  jpeg_start_compress(&c, TRUE);
  std::vector<JSAMPLE> row(static_cast<std::size_t>(picture.Width()) * 3);
  while (c.next_scanline < c.image_height) {
    const std::uint8_t* bgra = picture.ScanLine(static_cast<int>(c.next_scanline));
    for (int x = 0; x < picture.Width(); ++x) {
      row[x * 3 + 0] = bgra[x * 4 + 2];
      row[x * 3 + 1] = bgra[x * 4 + 1];
      row[x * 3 + 2] = bgra[x * 4 + 0];
    }
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&c, rows, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::fclose(out);
}

// The folder of the benchmarks' files, with a trailing slash: VELMORA_BENCH_DIR, or one in the
// temporary folder. The scripts read the same files.
inline std::string BenchDir() {
  const char* dir = std::getenv("VELMORA_BENCH_DIR");
  std::string path =
      dir && *dir ? dir : (std::filesystem::temp_directory_path() / "velmora_bench").string();
  std::filesystem::create_directories(path);
  return path + "/";
}

// BenchDir() + "photo_6000x4000.jpg", a photograph-like 24 Mpx JPEG, written when missing.
inline std::string BenchPhotoJpeg() {
  const std::string jpeg = BenchDir() + "photo_6000x4000.jpg";
  if (!std::filesystem::exists(jpeg)) WriteJpeg(PhotoLike(6000, 4000), jpeg);
  return jpeg;
}

}  // namespace velmora

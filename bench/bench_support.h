// What the benchmarks share: photograph-like pictures, real files on the local disk, and the
// 24 Mpx JPEG that the scripts also hand to ImageMagick and libvips.
#pragma once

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

#include "platform/error.h"
#include "platform/files.h"
#include "wallpaper/imaging/bitmap32.h"

namespace velmora {

// Smooth content with some noise, like a photograph, so that no path is unusually easy.
inline TBitmap32 PhotoLike(int width, int height) {
  TBitmap32 b;
  b.SetSize(width, height);
  std::minstd_rand random(1);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = b.ScanLine(y);
    for (int x = 0; x < width; ++x) {
      row[x * 4 + 0] = static_cast<std::uint8_t>((x * 255 / width) ^ (random() & 15));
      row[x * 4 + 1] = static_cast<std::uint8_t>((y * 255 / height) ^ (random() & 15));
      row[x * 4 + 2] = static_cast<std::uint8_t>(((x + y) / 16) & 255);
      row[x * 4 + 3] = 255;
    }
  }
  return b;
}

// Real files on the local disk, as the program's Win32 file system writes them.
class DiskFiles : public FileSystem {
 public:
  bool IsFile(const std::string& path) override {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f) std::fclose(f);
    return f != nullptr;
  }
  std::string ReadWholeFile(const std::string& path) override {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) throw PlatformError("fopen", 0);
    std::string bytes;
    char buffer[1 << 16];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
    std::fclose(f);
    return bytes;
  }
  void WriteWholeFile(const std::string& path, std::string_view bytes) override {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw PlatformError("fopen", 0);
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (std::fclose(f) != 0 || !ok) throw PlatformError("fwrite", 0);
  }
  void MoveOver(const std::string& from, const std::string& to) override {
    if (std::rename(from.c_str(), to.c_str()) != 0) throw PlatformError("rename", 0);
  }
  bool RemoveFile(const std::string& path) override { return std::remove(path.c_str()) == 0; }
  bool MoveTo(const std::string&, const std::string&) override { return false; }
  void CopyOver(const std::string&, const std::string&) override {
    throw PlatformError("CopyOver is not used by the benchmarks");
  }
  void CreateFolder(const std::string&) override {}
  std::optional<std::uint64_t> LastWriteTime(const std::string&) override { return std::nullopt; }
};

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

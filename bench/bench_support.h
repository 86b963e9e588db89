// What the benchmarks share: photograph-like pictures and real files on the local disk.
#pragma once

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>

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
};

}  // namespace velmora

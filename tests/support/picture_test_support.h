// Helpers for the reader tests: decoding with progress checked, comparing pixels, and the
// cross-check against ImageMagick, which writes a picture in a format and a raw RGBA dump of how
// it reads that file back.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "imaging/picture_reader.h"
#include "support/reader_test_support.h"

namespace velmora::test {

// Decodes and checks that progress starts at 0, ends at 100 and never goes back.
inline DecodedPicture Decode(const PictureReader& reader, const Bytes& data) {
  ProgressLog progress;
  DecodedPicture picture = reader.Read(data, progress.Fn());
  EXPECT_TRUE(progress.RanFromZeroTo100()) << "have " << progress.Summary();
  EXPECT_TRUE(std::is_sorted(progress.seen.begin(), progress.seen.end()));
  return picture;
}

// Pixel (x, y) as 0xAARRGGBB.
inline std::uint32_t Argb(const DecodedPicture& p, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t* d = p.bgra.data() + (std::size_t{y} * p.width + x) * 4;
  return (std::uint32_t{d[3]} << 24) | (std::uint32_t{d[2]} << 16) | (std::uint32_t{d[1]} << 8) |
         d[0];
}

// Every pixel, row by row, as 0xAARRGGBB.
inline std::vector<std::uint32_t> ArgbPixels(const DecodedPicture& p) {
  std::vector<std::uint32_t> out;
  for (std::uint32_t y = 0; y < p.height; ++y)
    for (std::uint32_t x = 0; x < p.width; ++x) out.push_back(Argb(p, x, y));
  return out;
}

inline Bytes ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFileBytes(const std::filesystem::path& path, const Bytes& data) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

// Debian's ImageMagick; a `convert` elsewhere on the PATH may be something else.
inline const char* kConvert = "/usr/bin/convert";

inline bool HaveConvert() { return std::filesystem::exists(kConvert); }

// A scratch folder for convert's files, removed at the end.
class MagickDir {
 public:
  MagickDir() {
    dir_ = std::filesystem::temp_directory_path() /
           ("velmora-magick-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir_);
  }
  ~MagickDir() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  std::filesystem::path operator/(const std::string& name) const { return dir_ / name; }

  // Runs convert with the given arguments (already quoted where needed).
  bool Convert(const std::string& args) const {
    const std::string command = std::string(kConvert) + " " + args + " 2>/dev/null";
    return std::system(command.c_str()) == 0;
  }

  // How ImageMagick reads `file`: 8-bit RGBA rows, top first.
  Bytes Rgba(const std::filesystem::path& file, const std::string& readOptions = "") const {
    const auto dump = dir_ / "dump.rgba";
    std::string args = "'";
    args += file.string();
    args += "' " + readOptions + " -depth 8 'rgba:";
    args += dump.string();
    args += "'";
    if (!Convert(args)) return {};
    return ReadFileBytes(dump);
  }

 private:
  std::filesystem::path dir_;
};

// Compares our decode with ImageMagick's RGBA dump; channels may differ by `tolerance`.
inline void ExpectSameAsMagick(const DecodedPicture& ours, const Bytes& rgba, int tolerance,
                               bool withAlpha, const std::string& label) {
  ASSERT_EQ(rgba.size(), ours.bgra.size())
      << label << ": have " << ours.width << " x " << ours.height;
  int bad = 0;
  for (std::size_t i = 0; i < rgba.size() / 4 && bad < 5; ++i) {
    const std::uint8_t* m = rgba.data() + i * 4;
    const std::uint8_t* o = ours.bgra.data() + i * 4;
    const int diff[4] = {o[2] - m[0], o[1] - m[1], o[0] - m[2], withAlpha ? o[3] - m[3] : 0};
    for (int d : diff)
      if (std::abs(d) > tolerance) {
        ADD_FAILURE() << label << ": pixel " << i % ours.width << "," << i / ours.width
                      << " have RGBA " << int{o[2]} << " " << int{o[1]} << " " << int{o[0]} << " "
                      << int{o[3]} << ", want " << int{m[0]} << " " << int{m[1]} << " " << int{m[2]}
                      << " " << int{m[3]};
        ++bad;
        break;
      }
  }
}

// Has ImageMagick write its built-in "rose:" picture with each variant's options into a file of
// the variant's extension, and checks that `reader` decodes that file as ImageMagick reads it.
struct MagickVariant {
  std::string options;
  std::string extension;
  int tolerance = 0;
};

inline void ExpectDecodesLikeMagick(const PictureReader& reader,
                                    const std::vector<MagickVariant>& variants,
                                    const std::string& readOptions = "") {
  const MagickDir dir;
  for (const auto& v : variants) {
    const std::string label = v.extension + " " + v.options;
    SCOPED_TRACE(label);
    const auto file = dir / ("picture." + v.extension);
    ASSERT_TRUE(dir.Convert("rose: " + v.options + " '" + file.string() + "'"));
    const DecodedPicture ours = Decode(reader, ReadFileBytes(file));
    ExpectSameAsMagick(ours, dir.Rgba(file, readOptions), v.tolerance, true, label);
  }
}

}  // namespace velmora::test

// Small picture files made in the tests: Windows bitmaps by a writer of our own, the mainstream
// formats by the codec libraries' encoders.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "imaging/picture_reader.h"

namespace velmora::fixtures {

std::string Le(std::uint32_t value, int bytes);
std::vector<std::uint8_t> Bytes(const std::string& s);

struct BmpSpec {
  int headerSize = 40;  // 12 (OS/2 1.x), 40, 56, 108, 124
  int width = 0;
  int height = 0;  // negative: rows stored top-down
  int bits = 24;
  std::uint32_t compression = 0;
  std::vector<std::uint32_t> palette{};  // 0xRRGGBB
  std::vector<std::uint32_t> masks{};    // red, green, blue and maybe alpha
  std::string pixels{};                  // as stored
  bool fileHeader = true;
};
std::string BmpFile(const BmpSpec& spec);

// Pixel values (palette indices, 16- or 32-bit words, 0xRRGGBB for 24 bits), top row first,
// packed into 4-byte aligned rows in the order the file stores them.
std::string BmpRows(int width, int bits, const std::vector<std::uint32_t>& values, bool bottomUp);

// Samples as libpng takes them, rows top-down, no filter bytes.
std::string PngFile(int width, int height, int colourType, int bitDepth,
                    const std::vector<std::uint8_t>& samples, bool interlaced = false,
                    const std::vector<std::uint32_t>& palette = {},
                    const std::vector<std::uint8_t>& transparency = {});

// components: 1 grey, 3 RGB, 4 CMYK (written with an Adobe marker, so inverted values).
std::string JpegFile(int width, int height, int components,
                     const std::vector<std::uint8_t>& samples, bool progressive = false);

struct GifSpec {
  int screenWidth = 0, screenHeight = 0;
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<std::uint32_t> palette{};  // 0xRRGGBB, a power of two entries
  std::vector<std::uint8_t> indices{};   // top row first
  int transparent = -1;
  bool interlaced = false;
  bool localPalette = false;
};
std::string GifFile(const GifSpec& spec);

// Contiguous samples, rows top-down. extraAlpha: one unassociated alpha sample per pixel.
std::string TiffFile(int width, int height, int samplesPerPixel, int bitsPerSample, int photometric,
                     const std::vector<std::uint8_t>& samples, int compression = 1,
                     bool extraAlpha = false, int tileSize = 0,
                     const std::vector<std::uint16_t>& colourMap = {});

// A JPEG with an Exif APP1 segment, holding only the orientation, put right after its SOI marker.
std::string WithExifOrientation(const std::string& jpeg, int orientation,
                                bool littleEndian = false);

// Decoded pixels as 0xAARRGGBB, top row first.
std::vector<std::uint32_t> Argb(const DecodedPicture& picture);

}  // namespace velmora::fixtures

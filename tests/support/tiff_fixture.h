// Small TIFF files written with libtiff, for the readers that hand TIFF data to the codec.
#pragma once

#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace velmora::test {

struct TiffSpec {
  std::uint32_t width = 1, height = 1;
  // Exactly 1 selects 1-bit samples with 0 as white; any other count is written as 8-bit RGB.
  std::uint16_t samples = 3;  // 1 for bilevel fax pages
  std::uint16_t compression = COMPRESSION_NONE;
  // Must hold height times the row size WriteTiff works out: a row 10 pixels wide takes 2 bytes
  // when bilevel, 30 with 3 samples.
  std::vector<std::uint8_t> rows;  // packed, row after row
};

// Writes a temporary file and returns its bytes, or an empty vector when it cannot be created.
// Calls in one process reuse the same path, so they must not overlap.
inline std::vector<std::uint8_t> WriteTiff(const TiffSpec& s) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("velmora_fixture_" + std::to_string(getpid()) + ".tif");
  TIFF* tif = TIFFOpen(path.string().c_str(), "w");
  if (tif == nullptr) return {};
  const bool bilevel = s.samples == 1;
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, s.width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, s.height);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, s.samples);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bilevel ? 1 : 8);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, bilevel ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, s.compression);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, s.height);
  const std::size_t rowBytes = bilevel ? (s.width + 7) / 8 : std::size_t{s.width} * s.samples;
  std::vector<std::uint8_t> row(rowBytes);
  for (std::uint32_t y = 0; y < s.height; ++y) {
    // TIFFWriteScanline takes a non-const buffer that the codec may alter, so it gets a copy and
    // the spec stays intact.
    std::copy_n(s.rows.begin() + y * rowBytes, rowBytes, row.begin());
    TIFFWriteScanline(tif, row.data(), y, 0);
  }
  // Closing writes out the buffered strip and the directory, so it has to come before the file is
  // read back.
  TIFFClose(tif);
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  std::filesystem::remove(path);
  return bytes;
}

}  // namespace velmora::test

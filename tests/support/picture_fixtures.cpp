/*
 * Builds small picture files in memory, as byte strings, for the decoding tests. Bitmaps and the
 * Exif segment are put together field by field, while PNG, JPEG, GIF and TIFF go through the
 * libraries' encoders, which write to memory instead of a file. Sample rows are found by offset,
 * so a caller must pass enough samples for the size it names. An encoder's output is complete only
 * after its closing call, so the result is returned after that.
 */
#include "support/picture_fixtures.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

// After <cstdio>, which jpeglib.h needs.
#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

namespace velmora::fixtures {

// Lowest byte first: Le(0x1234, 2) gives 34 12. Bytes above the count are dropped, which the
// 3-byte palette entries rely on.
std::string Le(std::uint32_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  return out;
}

std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// The header, masks and palette gather in one string, so that its length gives the pixel offset.
std::string BmpFile(const BmpSpec& s) {
  std::string info;
  // This header has 16-bit sizes and no fields for compression, masks or a palette count, so those
  // settings have no effect here.
  if (s.headerSize == 12) {
    info = Le(12, 4) + Le(s.width, 2) + Le(s.height, 2) + Le(1, 2) + Le(s.bits, 2);
  } else {
    // The cast stores a negative height as two's complement: -2 becomes FE FF FF FF, which marks
    // top-down rows.
    info = Le(s.headerSize, 4) + Le(s.width, 4) + Le(static_cast<std::uint32_t>(s.height), 4) +
           Le(1, 2) + Le(s.bits, 2) + Le(s.compression, 4) + Le(0, 4) + Le(0, 4) + Le(0, 4) +
           Le(static_cast<std::uint32_t>(s.palette.size()), 4) + Le(0, 4);
    // Longer headers hold the masks themselves, from byte 40 on. Four are written, absent ones as
    // 0, which makes 56 bytes; a 108-byte header then gets 52 zero bytes.
    if (s.headerSize > 40) {
      for (std::size_t i = 0; i < 4; ++i) info += Le(i < s.masks.size() ? s.masks[i] : 0, 4);
      info.resize(s.headerSize, '\0');
    } else {
      // After a 40-byte header the masks are separate data before the palette, as many as were
      // given.
      for (auto m : s.masks) info += Le(m, 4);
    }
  }
  // A 0xRRGGBB entry comes out as blue, green, red; only the 12-byte header's palette lacks the
  // fourth byte.
  for (auto c : s.palette) info += s.headerSize == 12 ? Le(c, 3) : Le(c, 4);
  if (!s.fileHeader) return info + s.pixels;
  // 14 bytes of file header come first: with a 40-byte header and two palette colours the pixels
  // start at 14 + 40 + 8 = 62.
  const std::size_t offset = 14 + info.size();
  return "BM" + Le(static_cast<std::uint32_t>(offset + s.pixels.size()), 4) + Le(0, 4) +
         Le(static_cast<std::uint32_t>(offset), 4) + info + s.pixels;
}

// The height follows from the number of values, so width must not be 0 and an incomplete last row
// is dropped.
std::string BmpRows(int width, int bits, const std::vector<std::uint32_t>& values, bool bottomUp) {
  const int height = static_cast<int>(values.size()) / width;
  // Rounds the row up to whole 32-bit words: 3 pixels of 24 bits are 72 bits, giving 12 bytes, the
  // last 3 of them zero padding.
  const std::size_t stride = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
  std::string out(stride * height, '\0');
  for (int y = 0; y < height; ++y) {
    char* row = &out[stride * (bottomUp ? height - 1 - y : y)];
    for (int x = 0; x < width; ++x) {
      const std::uint32_t v = values[y * width + x];
      if (bits < 8) {
        const int bit = x * bits;
        // The leftmost pixel takes the highest bits: at 4 bits, x = 0 shifts by 4 and x = 1 by 0.
        // The OR keeps the neighbours already stored, so a value must fit its bit count.
        row[bit / 8] = static_cast<char>(row[bit / 8] | v << (8 - bits - bit % 8));
      } else {
        for (int i = 0; i < bits / 8; ++i) row[x * bits / 8 + i] = static_cast<char>(v >> (8 * i));
      }
    }
  }
  return out;
}

namespace {

void PngWrite(png_structp png, png_bytep data, png_size_t n) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), n);
}
// Passed although it does nothing, because libpng's default flush would treat the string pointer
// as a FILE*.
void PngFlush(png_structp) {}

}  // namespace

std::string PngFile(int width, int height, int colourType, int bitDepth,
                    const std::vector<std::uint8_t>& samples, bool interlaced,
                    const std::vector<std::uint32_t>& palette,
                    const std::vector<std::uint8_t>& transparency) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // With no error handler given, libpng jumps back here on an error.
  if (setjmp(png_jmpbuf(png))) throw std::runtime_error("libpng could not write the fixture");
  png_set_write_fn(png, &out, PngWrite, PngFlush);
  png_set_IHDR(png, info, width, height, bitDepth, colourType,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> colours;
  for (auto c : palette)
    colours.push_back(
        {static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8), static_cast<png_byte>(c)});
  if (!colours.empty()) png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
  png_color_16 trnsColour{};
  if (!transparency.empty()) {
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
      png_set_tRNS(png, info, transparency.data(), static_cast<int>(transparency.size()), nullptr);
    } else {
      // Outside palette pictures only the first transparency byte counts, as the grey level to be
      // made transparent.
      trnsColour.gray = transparency[0];
      png_set_tRNS(png, info, nullptr, 0, &trnsColour);
    }
  }
  png_write_info(png, info);
  // Taken from the sample count, so it fits any colour type and depth: 16 bytes in 2 rows are 8
  // per row.
  const std::size_t rowBytes = samples.size() / height;
  // Gives 7 passes for Adam7 and 1 otherwise. Each pass is handed all the full rows, and libpng
  // picks out the pixels it needs.
  const int passes = png_set_interlace_handling(png);
  for (int pass = 0; pass < passes; ++pass)
    for (int y = 0; y < height; ++y)
      png_write_row(png, const_cast<png_bytep>(&samples[y * rowBytes]));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

std::string JpegFile(int width, int height, int components,
                     const std::vector<std::uint8_t>& samples, bool progressive) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr errors;
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // libjpeg allocates the buffer and settles its address and size when compression finishes, so it
  // is copied after that and freed here by hand.
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = width;
  cinfo.image_height = height;
  cinfo.input_components = components;
  // Must be set before the defaults, which choose the file's own colour space from it.
  cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 100, TRUE);
  if (progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(&samples[cinfo.next_scanline * width * components]);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  std::string out(reinterpret_cast<char*>(buffer), size);
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return out;
}

namespace {

// Returning the full count tells giflib that the write succeeded.
int GifWrite(GifFileType* gif, const GifByteType* data, int n) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), n);
  return n;
}

}  // namespace

std::string GifFile(const GifSpec& s) {
  std::string out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, GifWrite, &error);
  std::vector<GifColorType> colours;
  for (auto c : s.palette)
    colours.push_back({static_cast<GifByteType>(c >> 16), static_cast<GifByteType>(c >> 8),
                       static_cast<GifByteType>(c)});
  // giflib makes a map only for a power of two entries. It copies the colours, and the map is
  // freed at the end.
  ColorMapObject* map = GifMakeMapObject(static_cast<int>(colours.size()), colours.data());
  // The transparency extension belongs to GIF89a, and the version is written with the screen
  // descriptor, so it is chosen first.
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, s.screenWidth, s.screenHeight, 8, 0, s.localPalette ? nullptr : map);
  if (s.transparent >= 0) {
    // The flag 1 says that a transparent index follows, after two bytes of zero delay. The block
    // must precede the image it applies to.
    const GifByteType control[4] = {1, 0, 0, static_cast<GifByteType>(s.transparent)};
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control);
  }
  EGifPutImageDesc(gif, s.left, s.top, s.width, s.height, s.interlaced,
                   s.localPalette ? map : nullptr);
  std::vector<int> order;
  // giflib only records the interlace flag, so the rows must be sent in file order: for 8 rows 0,
  // 4, 2, 6, 1, 3, 5, 7.
  if (s.interlaced) {
    for (int start : {0, 4, 2, 1})
      for (int y = start; y < s.height; y += start == 0 || start == 4 ? 8 : start == 2 ? 4 : 2)
        order.push_back(y);
  } else {
    for (int y = 0; y < s.height; ++y) order.push_back(y);
  }
  for (int y : order) EGifPutLine(gif, const_cast<GifPixelType*>(&s.indices[y * s.width]), s.width);
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

namespace {

// Acts as the file for libtiff, which seeks back to fill in offsets it learns later; the callbacks
// below share its position.
struct TiffBuffer {
  std::string bytes;
  std::uint64_t pos = 0;
};

tmsize_t TiffBufferRead(thandle_t h, void* out, tmsize_t n) {
  auto* b = static_cast<TiffBuffer*>(h);
  // Reads stop at the end: asking for 8 bytes at position 5 of 8 gives 3, and past the end 0.
  const std::uint64_t k =
      std::min<std::uint64_t>(n, b->pos < b->bytes.size() ? b->bytes.size() - b->pos : 0);
  std::memcpy(out, b->bytes.data() + b->pos, k);
  b->pos += k;
  return static_cast<tmsize_t>(k);
}
tmsize_t TiffBufferWrite(thandle_t h, void* in, tmsize_t n) {
  auto* b = static_cast<TiffBuffer*>(h);
  // Grows only when the write passes the end, zero-filling a gap left by a seek; earlier bytes are
  // overwritten in place.
  if (b->pos + n > b->bytes.size()) b->bytes.resize(b->pos + n);
  std::memcpy(&b->bytes[b->pos], in, n);
  b->pos += n;
  return n;
}
toff_t TiffBufferSeek(thandle_t h, toff_t off, int whence) {
  auto* b = static_cast<TiffBuffer*>(h);
  b->pos = (whence == SEEK_CUR ? b->pos : whence == SEEK_END ? b->bytes.size() : 0) + off;
  return b->pos;
}
int TiffBufferClose(thandle_t) { return 0; }
toff_t TiffBufferSize(thandle_t h) { return static_cast<TiffBuffer*>(h)->bytes.size(); }
// 0 says that mapping is not available, so libtiff uses the read callback.
int TiffBufferMap(thandle_t, void**, toff_t*) { return 0; }
void TiffBufferUnmap(thandle_t, void*, toff_t) {}

}  // namespace

std::string TiffFile(int width, int height, int samplesPerPixel, int bitsPerSample, int photometric,
                     const std::vector<std::uint8_t>& samples, int compression, bool extraAlpha,
                     int tileSize, const std::vector<std::uint16_t>& colourMap) {
  TiffBuffer buffer;
  TIFF* tif =
      TIFFClientOpen("fixture", "w", &buffer, TiffBufferRead, TiffBufferWrite, TiffBufferSeek,
                     TiffBufferClose, TiffBufferSize, TiffBufferMap, TiffBufferUnmap);
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samplesPerPixel);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bitsPerSample);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
  // The alpha sample is already counted in samplesPerPixel; this only says what it means.
  if (extraAlpha) {
    const std::uint16_t kind = EXTRASAMPLE_UNASSALPHA;
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &kind);
  }
  if (!colourMap.empty()) {
    // All reds come first, then greens, then blues. libtiff reads two to the power bitsPerSample
    // entries from each, so 8 bits need 768 values.
    const std::size_t n = colourMap.size() / 3;
    TIFFSetField(tif, TIFFTAG_COLORMAP, &colourMap[0], &colourMap[n], &colourMap[2 * n]);
  }
  const std::size_t rowBytes =
      (static_cast<std::size_t>(width) * samplesPerPixel * bitsPerSample + 7) / 8;
  if (tileSize) {
    TIFFSetField(tif, TIFFTAG_TILEWIDTH, tileSize);
    TIFFSetField(tif, TIFFTAG_TILELENGTH, tileSize);
    // Tiles are filled pixel by pixel, so a pixel must take whole bytes here.
    const std::size_t bpp = samplesPerPixel * bitsPerSample / 8;
    std::vector<std::uint8_t> tile(static_cast<std::size_t>(tileSize) * tileSize * bpp);
    for (int ty = 0; ty < height; ty += tileSize)
      for (int tx = 0; tx < width; tx += tileSize) {
        // Edge tiles are written at full size. Clearing keeps the last tile's pixels out of the
        // unused part: at width 20 with 16-pixel tiles, the second has 12 such columns.
        std::fill(tile.begin(), tile.end(), 0);
        for (int y = 0; y < tileSize && ty + y < height; ++y)
          for (int x = 0; x < tileSize && tx + x < width; ++x)
            std::memcpy(&tile[(y * tileSize + x) * bpp],
                        &samples[(ty + y) * rowBytes + (tx + x) * bpp], bpp);
        TIFFWriteTile(tif, tile.data(), tx, ty, 0, 0);
      }
  } else {
    // Two rows per strip give any picture over two rows high several strips.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 2);
    for (int y = 0; y < height; ++y)
      TIFFWriteScanline(tif, const_cast<std::uint8_t*>(&samples[y * rowBytes]), y, 0);
  }
  // Closing writes the directory through the callbacks, so the buffer must outlive it.
  TIFFClose(tif);
  return buffer.bytes;
}

// The stored order is blue, green, red, alpha, which a little-endian machine loads as 0xAARRGGBB.
std::vector<std::uint32_t> Argb(const DecodedPicture& picture) {
  std::vector<std::uint32_t> out(picture.bgra.size() / 4);
  std::memcpy(out.data(), picture.bgra.data(), out.size() * 4);
  return out;
}

std::string WithExifOrientation(const std::string& jpeg, int orientation, bool littleEndian) {
  auto u16 = [littleEndian](int v) {
    const char lo = static_cast<char>(v & 0xFF), hi = static_cast<char>(v >> 8 & 0xFF);
    return littleEndian ? std::string{lo, hi} : std::string{hi, lo};
  };
  auto u32 = [&](int v) {
    return littleEndian ? u16(v & 0xFFFF) + u16(v >> 16) : u16(v >> 16) + u16(v & 0xFFFF);
  };
  // A TIFF header pointing to a directory at offset 8, with one entry: tag 0x0112, type 3
  // (16-bit), count 1. The value fills the first half of its 4-byte field, hence the zero after
  // it; the last zero means no further directory.
  const std::string tiff = std::string(littleEndian ? "II" : "MM") + u16(42) + u32(8) + u16(1) +
                           u16(0x0112) + u16(3) + u32(1) + u16(orientation) + u16(0) + u32(0);
  const std::string body = std::string("Exif\0\0", 6) + tiff;
  // Counts its own two bytes but not the marker: 6 + 26 + 2 = 34. It is written high byte first
  // whatever the Exif byte order.
  const int length = static_cast<int>(body.size()) + 2;
  const std::string app1 = std::string("\xFF\xE1") + static_cast<char>(length >> 8) +
                           static_cast<char>(length & 0xFF) + body;
  return jpeg.substr(0, 2) + app1 + jpeg.substr(2);
}

}  // namespace velmora::fixtures

/*
 * Reads a file made of nested, length-prefixed blocks and yields either its stored composite image
 * or, without one, its raster layers blended in stored order. Inspect gathers attributes, palettes
 * and channel spans in a PspFile and moves that object into the layout's plan, from which Decode
 * later expands the pixels. Version 3 lays out its fields differently from later versions, and
 * major_ decides between them. NextBlock reports a block's id through the shared lastId_, which
 * must be tested before the next call. Channel data is not copied, so the file's bytes must
 * outlive the plan.
 */
#include "imaging/psp_reader.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "imaging/reader_bytes.h"

namespace velmora {
namespace {

constexpr const char* kFormat = "Paint Shop Pro picture";

enum BlockId : std::uint16_t {
  kImageBlock = 0,
  kColourBlock = 2,
  kLayerBankBlock = 3,
  kLayerBlock = 4,
  kChannelBlock = 5,
  kCompositeImageBlock = 9,
  kCompositeBankBlock = 16,
  kCompositeAttributesBlock = 17,
};

enum Compression : std::uint16_t { kUncompressed = 0, kRunLength = 1, kLz77 = 2 };

// Bitmap types of a channel: the colour bitmap and the transparency mask of a layer, and the
// same pair for the composite image.
bool IsColourBitmap(std::uint16_t type) { return type == 0 || type == 8; }
bool IsTransparencyMask(std::uint16_t type) { return type == 1 || type == 9; }

// One channel as stored: data is still compressed and views the file's bytes, while uncompressed
// is the size the file claims, which Expand checks before relying on it.
struct Channel {
  std::span<const std::uint8_t> data;
  std::uint32_t uncompressed = 0;
  std::uint16_t bitmapType = 0;
  std::uint16_t channelType =
      0;  // 0 the one channel of a palette or grey bitmap, 1 red, 2 green, 3 blue
};

// A layer or the composite image. left and top place a layer on the canvas and may be negative;
// the composite leaves them at 0.
struct Bitmap {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint8_t opacity = 255;
  std::uint16_t compression = kUncompressed;
  std::vector<Channel> channels;
};

// The members follow the byte order of palette entries and of the canvas, blue first.
struct Rgb {
  std::uint8_t b = 0, g = 0, r = 0;
};

bool AtBlock(const ByteCursor& c) { return c.LooksAt("~BK\0", 4); }

// The most bytes a channel's data can expand to: deflate yields at most 1032 bytes from one,
// a run at most 127 from two.
std::uint64_t MostOutput(std::uint16_t compression, std::uint64_t in) {
  // 127 bytes from 2 is just under 64 per byte, so 10 run-length bytes can back a claim of at most
  // 640. Expand refuses larger claims before it allocates.
  return compression == kLz77 ? in * 1032 + 64 : compression == kRunLength ? in * 64 : in;
}

class PspFile {
 public:
  explicit PspFile(std::span<const std::uint8_t> data) : data_(data), file_(data, kFormat) {}

  // Reads every block but the pixels'.
  PictureLayout Inspect() && {
    // The signature field takes 32 bytes, of which 27 are compared, and the two version numbers
    // end at byte 36, hence the smallest size.
    static const char kSignature[] = "Paint Shop Pro Image File\n\x1a";
    if (data_.size() < 36 || std::memcmp(data_.data(), kSignature, 27) != 0)
      file_.Fail("no Paint Shop Pro signature");
    file_.Seek(32);
    // Must be known before the first NextBlock, as the length of a block header depends on it.
    major_ = file_.U16LE();
    file_.Skip(2);  // minor version
    if (major_ < 3 || major_ > 20) file_.Fail("unknown file version " + std::to_string(major_));

    while (file_.Left() > 0) {
      // The whole block is taken from file_ here, so a case that reads only part of it, or
      // nothing, still leaves file_ at the next block.
      ByteCursor block = NextBlock(file_);
      switch (lastId_) {
        case kImageBlock:
          ReadAttributes(block);
          break;
        case kColourBlock:
          palette_ = ReadPalette(block);
          break;
        case kLayerBankBlock:
          ReadLayerBank(block);
          break;
        case kCompositeBankBlock:
          // Version 3 files are drawn from their layers even if they hold such a bank.
          if (major_ > 3) ReadCompositeBank(block);
          break;
        default:
          break;
      }
    }
    if (!haveAttributes_) file_.Fail("no image attributes block");
    PictureLayout layout;
    layout.sourceBitsPerPixel = depth_;
    // The canvas takes the composite's own size because Decode copies that image over whole.
    // Whether it has transparency is found only while rendering, so Decode reports it then.
    if (composite_) {
      layout.size = {composite_->width, composite_->height};
    } else {
      if (layers_.empty()) file_.Fail("neither a composite image nor a raster layer");
      layout.size = {width_, height_};
      layout.alphaFromSource = true;
      layout.blankColour = 255;
      layout.blankAlpha = 0;  // the layers are laid over nothing
    }
    // This empties the object, so the layout's other fields are filled in first and Inspect can
    // only be called on an rvalue. The shared pointer lets copies of the layout share one PspFile.
    layout.plan = std::make_shared<const PspFile>(std::move(*this));
    return layout;
  }

  void Decode(PictureCanvas& canvas, ProgressSteps& steps) const {
    steps.Step(1, 10);
    if (composite_) {
      bool alpha = false;
      const std::vector<std::uint8_t> composite =
          Render(*composite_, compositeDepth_,
                 compositePalette_.empty() ? palette_ : compositePalette_, alpha);
      std::copy(composite.begin(), composite.end(), canvas.Pixels());
      canvas.SetAlphaFromSource(alpha);
      return;
    }
    // Each layer is laid over the result of those before it. masked can be ignored here, since a
    // layer without a mask is rendered with alpha 255.
    for (std::size_t i = 0; i < layers_.size(); ++i) {
      bool masked = false;
      const std::vector<std::uint8_t> layer = Render(layers_[i], depth_, palette_, masked);
      Compose(layers_[i], layer, canvas);
      steps.Step(i + 2, layers_.size() + 2);
    }
  }

 private:
  // The next block's content; its id goes to lastId_.
  ByteCursor NextBlock(ByteCursor& c) {
    if (!AtBlock(c)) c.Fail("block signature missing");
    c.Skip(4);
    lastId_ = c.U16LE();
    if (major_ == 3) c.Skip(4);  // initial data chunk length
    return ByteCursor(c.Bytes(c.U32LE()), kFormat);
  }

  // From version 4 on, a block's fields sit in a chunk that starts with its own size.
  ByteCursor Chunk(ByteCursor& c) const {
    // The size counts its own 4 bytes, so 24 means that 20 bytes of fields follow. Below 4 the
    // subtraction would wrap round.
    const std::uint32_t size = c.U32LE();
    if (size < 4) c.Fail("bad chunk size");
    return ByteCursor(c.Bytes(size - 4), kFormat);
  }
  // For version 3 this returns a copy of the cursor, so reading the fields does not move c; for
  // later versions c ends up behind the chunk. ReadChannel has to allow for the difference.
  ByteCursor Fields(ByteCursor& c) const { return major_ > 3 ? Chunk(c) : c; }

  void ReadAttributes(ByteCursor& block) {
    ByteCursor f = Fields(block);
    // Read as signed, so that values above 2147483647 turn negative and are refused with the zeros
    // below.
    const auto width = static_cast<std::int32_t>(f.U32LE());
    const auto height = static_cast<std::int32_t>(f.U32LE());
    f.Skip(8 + 1);  // resolution and its unit
    compression_ = f.U16LE();
    depth_ = f.U16LE();
    f.Skip(2 + 4);  // plane count, colour count
    greyscale_ = f.U8() != 0;
    if (width < 1 || height < 1) file_.Fail("picture has no pixels");
    CheckPictureSize(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
    CheckDepth(depth_);
    CheckCompression(compression_);
    width_ = static_cast<std::uint32_t>(width);
    height_ = static_cast<std::uint32_t>(height);
    haveAttributes_ = true;
  }

  void CheckDepth(unsigned depth) const {
    if (depth != 1 && depth != 4 && depth != 8 && depth != 24 && depth != 48)
      file_.Fail(std::to_string(depth) + "-bit pictures are not supported");
  }
  void CheckCompression(unsigned compression) const {
    if (compression > kLz77)
      file_.Fail("compression " + std::to_string(compression) + " is not supported");
  }

  std::vector<Rgb> ReadPalette(ByteCursor& block) const {
    std::uint32_t count;
    if (major_ > 3) {
      // The size covers itself and the count, 8 bytes together; whatever the chunk holds beyond
      // them is skipped to reach the entries.
      const std::uint32_t size = block.U32LE();
      count = block.U32LE();
      if (size < 8) block.Fail("bad palette chunk size");
      block.Skip(size - 8);
    } else {
      count = block.U32LE();
    }
    if (count > 256) block.Fail("palette of " + std::to_string(count) + " colours");
    std::vector<Rgb> palette(count);
    for (auto& entry : palette) {
      const auto bytes = block.Bytes(4);
      // An entry takes 4 bytes, of which the last is not used.
      entry = {bytes[0], bytes[1], bytes[2]};
    }
    return palette;
  }

  Channel ReadChannel(ByteCursor& block) const {
    ByteCursor f = Fields(block);
    Channel channel;
    const std::uint32_t compressed = f.U32LE();
    channel.uncompressed = f.U32LE();
    channel.bitmapType = f.U16LE();
    channel.channelType = f.U16LE();
    // The pixel data follows the fields. In version 3 only f has moved past them; in later
    // versions f is confined to its chunk and the data comes next in block.
    ByteCursor& rest = major_ > 3 ? block : f;
    channel.data = rest.Bytes(compressed);
    return channel;
  }

  void ReadLayerBank(ByteCursor& bank) {
    while (bank.Left() > 0) {
      ByteCursor block = NextBlock(bank);
      if (lastId_ == kLayerBlock) ReadLayer(block);
    }
  }

  void ReadLayer(ByteCursor& block) {
    Bitmap layer;
    // No compression is read per layer. The value is copied as it stands now, so the attributes
    // block has to come ahead of the layer bank.
    layer.compression = compression_;
    std::int32_t rect[4];
    bool raster = true;
    bool visible = true;
    unsigned channelCount = 0;
    if (major_ > 3) {
      ByteCursor f = Chunk(block);
      f.Skip(f.U16LE());  // name
      const std::uint8_t type = f.U8();
      raster = type == 1 || type == 2;  // raster layer or floating selection
      f.Skip(16);                       // layer rectangle
      // Left, top, right and bottom of the stored pixels, with right and bottom exclusive.
      for (auto& side : rect) side = static_cast<std::int32_t>(f.U32LE());
      layer.opacity = f.U8();
      f.Skip(1);  // blend mode
      visible = (f.U8() & 1) != 0;
      if (!raster) return;
      // Later versions put extension blocks before the bitmap chunk.
      while (AtBlock(block)) NextBlock(block);
      ByteCursor bitmapInfo = Chunk(block);
      bitmapInfo.Skip(2);  // bitmap count
      channelCount = bitmapInfo.U16LE();
    } else {
      block.Skip(256 + 1 + 16);  // name, type, layer rectangle
      for (auto& side : rect) side = static_cast<std::int32_t>(block.U32LE());
      layer.opacity = block.U8();
      block.Skip(1);
      visible = block.U8() != 0;
      block.Skip(2 + 32 + 3);  // protection, link group, mask rectangles, mask flags
      block.Skip(2 + 40);      // blend ranges
      block.Skip(2);           // bitmap count
      channelCount = block.U16LE();
    }
    // Hidden and empty layers are dropped before any channel is read. The test also keeps the
    // height above zero, which Expand needs as it divides by it.
    if (!visible || rect[2] <= rect[0] || rect[3] <= rect[1]) return;
    // Taken in 64 bits because the difference of two 32-bit sides may not fit in 32: 2147483647 -
    // (-1) is one too many.
    const std::int64_t width = std::int64_t{rect[2]} - rect[0];
    const std::int64_t height = std::int64_t{rect[3]} - rect[1];
    CheckPictureSize(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height));
    layer.left = rect[0];
    layer.top = rect[1];
    layer.width = static_cast<std::uint32_t>(width);
    layer.height = static_cast<std::uint32_t>(height);
    // Stops at the declared count or at the end of the block, whichever comes first. A colour
    // channel that is missing is noticed later, in Render.
    while (layer.channels.size() < channelCount && block.Left() > 0) {
      ByteCursor channelBlock = NextBlock(block);
      if (lastId_ == kChannelBlock) layer.channels.push_back(ReadChannel(channelBlock));
    }
    layers_.push_back(std::move(layer));
  }

  void ReadCompositeBank(ByteCursor& bank) {
    ByteCursor info = Chunk(bank);
    const std::uint32_t count = info.U32LE();
    struct Attributes {
      std::int32_t width = 0, height = 0;
      std::uint16_t depth = 0, compression = 0, type = 0;
    };
    // The bank lists the attributes of its images first and then the images in the same order, so
    // entry i describes image i. A count larger than the bank can hold is cut short when the bank
    // runs out.
    std::vector<Attributes> attributes;
    for (std::uint32_t i = 0; i < count && bank.Left() > 0; ++i) {
      ByteCursor block = NextBlock(bank);
      if (lastId_ != kCompositeAttributesBlock) bank.Fail("composite attributes missing");
      ByteCursor f = Chunk(block);
      Attributes a;
      a.width = static_cast<std::int32_t>(f.U32LE());
      a.height = static_cast<std::int32_t>(f.U32LE());
      a.depth = f.U16LE();
      a.compression = f.U16LE();
      f.Skip(2 + 4);  // plane count, colour count
      a.type = f.U16LE();
      attributes.push_back(a);
    }
    for (const Attributes& a : attributes) {
      if (bank.Left() == 0) break;
      // The block is taken before deciding whether to use it; otherwise passing one over would
      // pair the remaining attributes with the wrong images.
      ByteCursor block = NextBlock(bank);
      // Type 0 is the composite; type 1, the thumbnail, is passed over, as is a JPEG image.
      if (a.type != 0 || lastId_ != kCompositeImageBlock || composite_) continue;
      if (a.width < 1 || a.height < 1) bank.Fail("composite image has no pixels");
      CheckPictureSize(static_cast<std::uint32_t>(a.width), static_cast<std::uint32_t>(a.height));
      CheckDepth(a.depth);
      CheckCompression(a.compression);
      Bitmap composite;
      composite.width = static_cast<std::uint32_t>(a.width);
      composite.height = static_cast<std::uint32_t>(a.height);
      composite.compression = a.compression;
      ByteCursor imageInfo = Chunk(block);
      imageInfo.Skip(2);  // bitmap count
      const unsigned channelCount = imageInfo.U16LE();
      while (block.Left() > 0 && composite.channels.size() < channelCount) {
        ByteCursor sub = NextBlock(block);
        // The composite may bring its own palette; if it has none, Decode falls back to palette_.
        if (lastId_ == kColourBlock) compositePalette_ = ReadPalette(sub);
        if (lastId_ == kChannelBlock) composite.channels.push_back(ReadChannel(sub));
      }
      compositeDepth_ = a.depth;
      composite_ = std::move(composite);
    }
  }

  // One channel's samples; rows may be padded to four bytes, which the stored size tells.
  struct Plane {
    std::vector<std::uint8_t> bytes;
    std::size_t stride = 0;
  };
  Plane Expand(const Channel& channel, const Bitmap& bitmap, unsigned bits) const {
    const std::uint64_t rowBytes = (std::uint64_t{bitmap.width} * bits + 7) / 8;
    const std::uint64_t padded = (rowBytes + 3) / 4 * 4;
    const std::uint64_t rows = bitmap.height;
    // A claim beyond fully padded rows is cut to them, which bounds the allocation by the bitmap's
    // dimensions.
    const std::uint64_t size = std::min<std::uint64_t>(channel.uncompressed, rows * padded);
    if (size < rows * rowBytes) file_.Fail("channel smaller than its bitmap");
    if (size > MostOutput(bitmap.compression, channel.data.size()))
      file_.Fail("channel data too short for its bitmap");
    Plane plane;
    // With 5 rows of 10 bytes, a size of 60 gives a stride of 12 and a size of 50 a stride of 10;
    // 53 does not divide evenly and falls back to 10. As size is at least rows * rowBytes, the
    // stride covers a full row and all rows lie within bytes, which the unchecked reads in Render
    // rely on.
    plane.stride = size % rows == 0 && size / rows <= padded ? size / rows : rowBytes;
    plane.bytes.resize(size);
    const auto in = channel.data;
    if (bitmap.compression == kUncompressed) {
      // The MostOutput test has already shown that in holds at least size bytes.
      std::memcpy(plane.bytes.data(), in.data(), size);
    } else if (bitmap.compression == kRunLength) {
      std::size_t i = 0;
      std::size_t o = 0;
      while (o < size) {
        if (i >= in.size()) file_.Fail("run-length channel ends early");
        // Above 128 the next byte is repeated n - 128 times, so 131 gives 3 copies; otherwise the
        // next n bytes are copied as they are. This differs from the signed control byte of
        // PackBits. Output past size is cut.
        const unsigned n = in[i++];
        if (n > 128) {
          if (i >= in.size()) file_.Fail("run-length channel ends early");
          const std::size_t kept = std::min<std::size_t>(n - 128, size - o);
          std::memset(plane.bytes.data() + o, in[i++], kept);
          o += kept;
        } else {
          if (n > in.size() - i) file_.Fail("run-length channel ends early");
          const std::size_t kept = std::min<std::size_t>(n, size - o);
          std::memcpy(plane.bytes.data() + o, in.data() + i, kept);
          i += n;
          o += kept;
        }
      }
    } else {
      z_stream z{};
      if (inflateInit(&z) != Z_OK) file_.Fail("zlib could not start");
      // zlib declares its input pointer as non-const by default but does not write through it.
      z.next_in = const_cast<Bytef*>(in.data());
      z.avail_in = static_cast<uInt>(in.size());
      z.next_out = plane.bytes.data();
      z.avail_out = static_cast<uInt>(size);
      const int status = inflate(&z, Z_FINISH);
      const bool full = z.avail_out == 0;
      // Frees zlib's state first, as a failure below leaves the function.
      inflateEnd(&z);
      // A stream may hold more than size when the claim was cut above. inflate then stops with the
      // output full and Z_OK or Z_BUF_ERROR, which is accepted; a buffer that is not full is an
      // error whatever the status.
      if (!full || (status != Z_STREAM_END && status != Z_OK && status != Z_BUF_ERROR))
        file_.Fail("LZ77 channel does not inflate to its size");
    }
    return plane;
  }

  // Turns a bitmap into BGRA pixels, with alpha from its mask or else 255, and tells through
  // masked whether there was one. Depth and palette are passed in because the composite can have
  // its own, different from those of the layers.
  std::vector<std::uint8_t> Render(const Bitmap& bitmap, unsigned depth,
                                   const std::vector<Rgb>& palette, bool& masked) const {
    const bool colour = depth >= 24;
    // Bits per sample, not per pixel: 48 gives 16, 24 gives 8, and palette or grey pictures keep
    // their depth.
    const unsigned bits = depth == 48 ? 16 : colour ? 8 : depth;
    const Channel* planes[3] = {};
    const Channel* mask = nullptr;
    for (const Channel& ch : bitmap.channels) {
      if (IsTransparencyMask(ch.bitmapType)) mask = &ch;
      if (!IsColourBitmap(ch.bitmapType)) continue;
      // Red, green and blue land in planes 0 to 2. If a channel occurs twice, the later one
      // counts.
      if (colour && ch.channelType >= 1 && ch.channelType <= 3) planes[ch.channelType - 1] = &ch;
      if (!colour && ch.channelType == 0) planes[0] = &ch;
    }
    if (!planes[0] || (colour && (!planes[1] || !planes[2])))
      file_.Fail("bitmap lacks a colour channel");
    Plane expanded[3];
    for (unsigned k = 0; k < (colour ? 3u : 1u); ++k)
      expanded[k] = Expand(*planes[k], bitmap, bits);
    Plane alpha;
    // A mask has 8 bits a pixel whatever the depth of the colours.
    if (mask) alpha = Expand(*mask, bitmap, 8);
    masked = mask != nullptr;

    std::vector<Rgb> colours = palette;
    if (!colour && colours.empty()) {
      if (!greyscale_) file_.Fail("palette picture without a palette");
      const unsigned levels = 1u << depth;
      // Spreads the greys evenly from 0 to 255: 4 bits have 16 levels in steps of 17, and 1 bit
      // gives just 0 and 255.
      for (unsigned i = 0; i < levels; ++i)
        colours.push_back(Rgb{static_cast<std::uint8_t>(i * 255 / (levels - 1)),
                              static_cast<std::uint8_t>(i * 255 / (levels - 1)),
                              static_cast<std::uint8_t>(i * 255 / (levels - 1))});
    }
    std::vector<std::uint8_t> out(std::size_t{bitmap.width} * bitmap.height * 4, 255);
    std::uint8_t* p = out.data();
    for (std::uint32_t y = 0; y < bitmap.height; ++y) {
      for (std::uint32_t x = 0; x < bitmap.width; ++x, p += 4) {
        if (colour) {
          for (unsigned k = 0; k < 3; ++k) {
            const std::uint8_t* row = expanded[k].bytes.data() + y * expanded[k].stride;
            // 16-bit samples have the low byte first here. Plane 0 is red and goes to byte 2.
            p[2 - k] =
                bits == 8 ? row[x] : Narrow16(std::uint32_t{row[2 * x + 1]} << 8 | row[2 * x]);
          }
        } else {
          const std::uint8_t* row = expanded[0].bytes.data() + y * expanded[0].stride;
          const unsigned perByte = 8 / bits;
          // The leftmost pixel sits in the highest bits: at 4 bits, x = 0 is shifted by 4 and x =
          // 1 by 0. At 8 bits perByte is 1 and the shift is 0.
          const unsigned shift = 8 - bits - (x % perByte) * bits;
          const unsigned index = row[x / perByte] >> shift & ((1u << bits) - 1);
          // An index past the end of the palette becomes black, since the table may have fewer
          // entries than the depth can address.
          const Rgb c = index < colours.size() ? colours[index] : Rgb{};
          p[0] = c.b;
          p[1] = c.g;
          p[2] = c.r;
        }
        if (mask) p[3] = alpha.bytes[y * alpha.stride + x];
      }
    }
    return out;
  }

  // Normal blending of one layer over the picture, with its opacity.
  static void Compose(const Bitmap& layer, const std::vector<std::uint8_t>& pixels,
                      PictureCanvas& picture) {
    std::uint8_t* const bgra = picture.Pixels();
    const std::uint32_t width = picture.Width(), height = picture.Height();
    for (std::uint32_t y = 0; y < layer.height; ++y) {
      // Positions are worked out in 64 bits, as top plus y may exceed 32, and pixels of the layer
      // that fall outside the canvas are skipped.
      const std::int64_t py = std::int64_t{layer.top} + y;
      if (py < 0 || py >= height) continue;
      for (std::uint32_t x = 0; x < layer.width; ++x) {
        const std::int64_t px = std::int64_t{layer.left} + x;
        if (px < 0 || px >= width) continue;
        const std::uint8_t* s = &pixels[(std::size_t{y} * layer.width + x) * 4];
        std::uint8_t* d =
            bgra + (static_cast<std::size_t>(py) * width + static_cast<std::size_t>(px)) * 4;
        const std::uint32_t a = (std::uint32_t{s[3]} * layer.opacity + 127) / 255;
        if (a == 0) continue;
        // Colours are weighted by the alpha each side contributes. With a = 128 over an opaque
        // pixel, under is 32385 and total 65025, so 200 over 100 gives 150 and the alpha stays
        // 255. Over a fully transparent pixel under is 0 and the layer's colour is taken
        // unchanged. total cannot be 0, because a is at least 1 here.
        const std::uint32_t under = std::uint32_t{d[3]} * (255 - a);
        const std::uint32_t total = a * 255 + under;  // alpha times 255
        for (int k = 0; k < 3; ++k)
          d[k] = static_cast<std::uint8_t>((s[k] * a * 255 + d[k] * under + total / 2) / total);
        d[3] = static_cast<std::uint8_t>((total + 127) / 255);
      }
    }
  }

  std::span<const std::uint8_t> data_;
  ByteCursor file_;
  std::uint16_t major_ = 0;
  std::uint16_t lastId_ = 0;
  bool haveAttributes_ = false;
  std::uint32_t width_ = 0, height_ = 0;
  std::uint16_t depth_ = 0, compression_ = 0;
  bool greyscale_ = false;
  std::vector<Rgb> palette_;
  std::vector<Bitmap> layers_;
  // The first composite image found; once set, the size comes from it and Decode leaves layers_
  // aside.
  std::optional<Bitmap> composite_;
  std::uint16_t compositeDepth_ = 0;
  std::vector<Rgb> compositePalette_;
};

PictureLayout InspectPsp(std::span<const std::uint8_t> data) { return PspFile(data).Inspect(); }
void DecodePsp(std::span<const std::uint8_t>, const PictureLayout& layout, PictureCanvas& canvas,
               ProgressSteps& steps) {
  // The data argument is not needed, as the plan's spans still view the bytes given to InspectPsp.
  // The cast must name the exact type that Inspect stored, const included, or it throws
  // std::bad_any_cast.
  std::any_cast<const std::shared_ptr<const PspFile>&>(layout.plan)->Decode(canvas, steps);
}

}  // namespace

const PictureReader& PspReader() {
  static const FileReader<InspectPsp, DecodePsp> reader;
  return reader;
}

}  // namespace velmora

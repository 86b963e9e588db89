// The mainstream formats through libjpeg-turbo, libpng, giflib and libtiff, reading from memory
// (TIFF also from a source that reads the file as it decodes).
// libjpeg and libpng report fatal errors by longjmp: every call into them goes through a small
// guard that holds the setjmp and nothing with a destructor, so the jump skips no C++ object;
// the library objects themselves are released by RAII owners outside the guard. Progress
// callbacks run only between library calls, so their exceptions never cross C frames.
#include <algorithm>
#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

// After <cstdio>, which jpeglib.h needs.
#include <gif_lib.h>
#include <jerror.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include "imaging/codec_headers.h"
#include "imaging/codec_readers.h"
#include "imaging/exif_orientation.h"
#include "imaging/picture_pixels.h"
#include "imaging/reader_bytes.h"
#include "imaging/resample.h"

namespace velmora {
namespace {

// Runs a call into libjpeg or libpng; false when the library jumped back with an error. Only
// trivially destructible objects may live between this frame and the jump.
template <class Call>
bool Guarded(std::jmp_buf& jump, const Call& call) {
  if (setjmp(jump)) return false;
  call();
  return true;
}

// The decoders of whole pictures that write into the caller's pixels: the picture claimed whole,
// clear.
PictureLayout CodecIntoCanvas(PictureLayout layout) {
  layout.claim = PixelClaim::Whole;
  layout.blankAlpha = 0;
  return layout;
}

// ---------------------------------------------------------------------------------------------
// JPEG

struct JpegErrors {
  jpeg_error_mgr manager;  // first: libjpeg hands back a pointer to it
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void JpegFail(j_common_ptr cinfo) {
  auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, errors->message);
  std::longjmp(errors->jump, 1);
}

void JpegMessage(j_common_ptr cinfo, int level) {
  // Data that ends early would be padded with grey; it counts as truncated instead.
  if (level < 0 &&
      (cinfo->err->msg_code == JWRN_JPEG_EOF || cinfo->err->msg_code == JWRN_HIT_MARKER))
    JpegFail(cinfo);
  if (level < 0) cinfo->err->num_warnings++;
}

void JpegSilent(j_common_ptr) {}

// Progressive files can hold any number of scans; a sane one has a few dozen.
void JpegScanLimit(j_common_ptr cinfo) {
  auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (d->input_scan_number > 1000) {
    auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
    std::snprintf(errors->message, sizeof errors->message, "more than 1000 scans");
    std::longjmp(errors->jump, 1);
  }
}

struct JpegDecompressor {
  jpeg_decompress_struct cinfo{};
  JpegErrors errors{};
  jpeg_progress_mgr monitor{};
  bool created = false;
  ~JpegDecompressor() {
    if (created) jpeg_destroy_decompress(&cinfo);
  }
  template <class Call>
  void Run(const Call& call) {
    if (!Guarded(errors.jump, call)) throw PictureError(std::string("JPEG: ") + errors.message);
  }
};

// The decompressor from Inspect, which reads the header and sizes the output, to the end of the
// decode.
struct JpegPlan {
  std::shared_ptr<JpegDecompressor> d;
  bool cmyk = false;
};

class JpegReaderImpl final : public PictureReader {
 public:
  PictureLayout Inspect(const PictureInput& input, const DrawSizeFn& drawSize) const override {
    PictureLayout layout = InspectCodec(CodecFormat::Jpeg, input, drawSize);
    // The codec leaves the pixels as stored; the caller turns them upright.
    const DrawSizeFn stored =
        StoredDrawSize(std::any_cast<const CodecPlan&>(layout.plan).drawSize, layout.orientation);
    JpegPlan plan{std::make_shared<JpegDecompressor>()};
    JpegDecompressor& d = *plan.d;
    jpeg_decompress_struct* cinfo = &d.cinfo;
    cinfo->err = jpeg_std_error(&d.errors.manager);
    d.errors.manager.error_exit = JpegFail;
    d.errors.manager.emit_message = JpegMessage;
    d.errors.manager.output_message = JpegSilent;
    d.Run([&] { jpeg_create_decompress(cinfo); });
    d.created = true;
    // Multi-scan files keep every coefficient until the end: 512 MiB holds about 170 Mpx.
    cinfo->mem->max_memory_to_use = 512l << 20;
    d.monitor.progress_monitor = JpegScanLimit;
    cinfo->progress = &d.monitor;
    const auto data = input.data;
    d.Run([&] {
      jpeg_mem_src(cinfo, data.data(), static_cast<unsigned long>(data.size()));
      jpeg_read_header(cinfo, TRUE);
    });
    CheckPictureSize(cinfo->image_width, cinfo->image_height);
    const PictureSize full{cinfo->image_width, cinfo->image_height};
    const int scale = stored ? ScaledDecodeDenominator(full, stored(full)) : 1;
    cinfo->scale_num = 1;
    cinfo->scale_denom = static_cast<unsigned>(scale);
    plan.cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    cinfo->out_color_space = plan.cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    // The codec's own rounding of a scaled decode.
    d.Run([&] { jpeg_calc_output_dimensions(cinfo); });
    layout.size = {cinfo->output_width, cinfo->output_height};
    layout.fullSize = scale > 1 ? full : PictureSize{};
    layout.sourceBitsPerPixel = cinfo->num_components * 8;
    layout.plan = std::move(plan);
    return CodecIntoCanvas(std::move(layout));
  }

  void Decode(const PictureInput&, const PictureLayout& layout, PictureCanvas& canvas,
              ProgressSteps& steps) const override {
    const JpegPlan& plan = std::any_cast<const JpegPlan&>(layout.plan);
    JpegDecompressor& d = *plan.d;
    jpeg_decompress_struct* cinfo = &d.cinfo;
    d.Run([&] { jpeg_start_decompress(cinfo); });
    if (cinfo->output_width != canvas.Width() || cinfo->output_height != canvas.Height())
      throw PictureError("JPEG: the decoder's size differs from the header's");
    const std::size_t w = canvas.Width(), h = canvas.Height();
    std::uint8_t* pixels = canvas.Pixels();
    // Adobe writes CMYK inverted; others store ink amounts.
    const bool cmyk = plan.cmyk, inverted = cinfo->saw_Adobe_marker;
    constexpr int kBand = 16;
    std::vector<std::uint8_t> cmykRows(cmyk ? w * 4 * kBand : 0);
    while (cinfo->output_scanline < cinfo->output_height) {
      const std::size_t first = cinfo->output_scanline;
      JSAMPROW rows[kBand];
      const int band = static_cast<int>(std::min<std::size_t>(kBand, h - first));
      for (int i = 0; i < band; ++i)
        rows[i] = cmyk ? &cmykRows[i * w * 4] : &pixels[(first + i) * w * 4];
      JDIMENSION got = 0;
      d.Run([&] { got = jpeg_read_scanlines(cinfo, rows, band); });
      if (got == 0) throw PictureError("JPEG: decoder made no progress");
      if (cmyk) {
        for (std::size_t i = 0; i < got; ++i) {
          const std::uint8_t* in = &cmykRows[i * w * 4];
          std::uint8_t* out = &pixels[(first + i) * w * 4];
          for (std::size_t x = 0; x < w; ++x) {
            const unsigned k = inverted ? in[x * 4 + 3] : 255 - in[x * 4 + 3];
            for (int c = 0; c < 3; ++c) {
              const unsigned ink = inverted ? in[x * 4 + c] : 255 - in[x * 4 + c];
              out[x * 4 + 2 - c] = static_cast<std::uint8_t>((ink * k + 127) / 255);
            }
            out[x * 4 + 3] = 255;
          }
        }
      }
      steps.Step(cinfo->output_scanline, h);
    }
    steps.Done();
  }
};

// ---------------------------------------------------------------------------------------------
// PNG

struct PngSource {
  std::span<const std::uint8_t> data;
  std::size_t pos = 0;
  std::jmp_buf jump;
  char message[256] = {};
};

[[noreturn]] void PngFail(png_structp png, png_const_charp message) {
  auto* source = static_cast<PngSource*>(png_get_error_ptr(png));
  std::snprintf(source->message, sizeof source->message, "%s", message);
  std::longjmp(source->jump, 1);
}

void PngWarn(png_structp, png_const_charp) {}

void PngRead(png_structp png, png_bytep out, png_size_t count) {
  auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
  if (count > source->data.size() - source->pos) png_error(png, "file ends early");
  std::memcpy(out, source->data.data() + source->pos, count);
  source->pos += count;
}

struct PngDecoder {
  PngSource source;
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngDecoder() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
  template <class Call>
  void Run(const Call& call) {
    if (!Guarded(source.jump, call)) throw PictureError(std::string("PNG: ") + source.message);
  }
};

class PngReaderImpl final : public PictureReader {
 public:
  PictureLayout Inspect(const PictureInput& input, const DrawSizeFn& drawSize) const override {
    return CodecIntoCanvas(InspectCodec(CodecFormat::Png, input, drawSize));
  }
  void Decode(const PictureInput& input, const PictureLayout& layout, PictureCanvas& canvas,
              ProgressSteps& steps) const override {
    const std::span<const std::uint8_t> data = input.data;
    PngDecoder d;
    d.source.data = data;
    d.Run([&] {
      d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &d.source, PngFail, PngWarn);
    });
    if (!d.png) throw PictureError("PNG: cannot create the decoder");
    png_structp png = d.png;
    d.Run([&] {
      d.info = png_create_info_struct(png);
      if (!d.info) png_error(png, "cannot create the decoder");
      png_set_read_fn(png, &d.source, PngRead);
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
      // Mutated inputs keep their checksums wrong; the fuzzer should get past them.
      png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
#ifdef PNG_IGNORE_ADLER32
      png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
#endif
      png_set_user_limits(png, kMaxPictureSide, kMaxPictureSide);
      png_read_info(png, d.info);
    });
    png_infop info = d.info;
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    CheckPictureSize(w, h);
    if (w != layout.size.width || h != layout.size.height)
      throw PictureError("PNG: the codec's size differs from the header's");
    const int depth = png_get_bit_depth(png, info);
    const int type = png_get_color_type(png, info);
    const int channels = png_get_channels(png, info);

    canvas.SetSourceBitsPerPixel(depth * channels);
    const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    const bool alpha = (type & PNG_COLOR_MASK_ALPHA) != 0 || transparency;
    canvas.SetAlphaFromSource(alpha);
    int passes = 1;
    d.Run([&] {
      if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
      if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
      if (transparency) png_set_tRNS_to_alpha(png);
      if (depth == 16) png_set_scale_16(png);
      if (!(type & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
      png_set_bgr(png);
      if (!alpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
      passes = png_set_interlace_handling(png);
      png_read_update_info(png, info);
    });
    if (png_get_rowbytes(png, info) != std::size_t{w} * 4)
      throw PictureError("PNG: unexpected row layout");

    std::uint8_t* const pixels = canvas.Pixels();
    constexpr png_uint_32 kBand = 16;
    for (int pass = 0; pass < passes; ++pass) {
      for (png_uint_32 y = 0; y < h; y += kBand) {
        png_bytep rows[kBand];
        const png_uint_32 band = std::min(kBand, h - y);
        for (png_uint_32 i = 0; i < band; ++i) rows[i] = pixels + std::size_t{y + i} * w * 4;
        d.Run([&] { png_read_rows(png, rows, nullptr, band); });
        steps.Step(static_cast<std::uint64_t>(pass) * h + y + band,
                   static_cast<std::uint64_t>(passes) * h);
      }
    }
  }
};

// ---------------------------------------------------------------------------------------------
// GIF

struct GifSource {
  std::span<const std::uint8_t> data;
  std::size_t pos = 0;
};

int GifRead(GifFileType* gif, GifByteType* out, int count) {
  auto* source = static_cast<GifSource*>(gif->UserData);
  const std::size_t n = std::min<std::size_t>(count, source->data.size() - source->pos);
  std::memcpy(out, source->data.data() + source->pos, n);
  source->pos += n;
  return static_cast<int>(n);
}

class GifFile {
 public:
  explicit GifFile(GifSource& source) {
    int error = 0;
    gif_ = DGifOpen(&source, GifRead, &error);
    if (!gif_) Fail(error);
  }
  ~GifFile() {
    int error;
    DGifCloseFile(gif_, &error);
  }
  GifFileType* operator->() const { return gif_; }
  GifFileType* Get() const { return gif_; }
  void Check(int result) const {
    if (result == GIF_ERROR) Fail(gif_->Error);
  }
  [[noreturn]] static void Fail(int error) {
    const char* text = GifErrorString(error);
    throw PictureError(std::string("GIF: ") + (text ? text : "unreadable file"));
  }

 private:
  GifFileType* gif_ = nullptr;
};

class GifReaderImpl final : public PictureReader {
 public:
  PictureLayout Inspect(const PictureInput& input, const DrawSizeFn& drawSize) const override {
    return CodecIntoCanvas(InspectCodec(CodecFormat::Gif, input, drawSize));
  }
  void Decode(const PictureInput& input, const PictureLayout& inspected, PictureCanvas& canvas,
              ProgressSteps& steps) const override {
    const GifLayout& layout = std::any_cast<const CodecPlan&>(inspected.plan).gif;
    GifSource source{input.data};
    GifFile gif(source);
    int transparent = -1;
    for (;;) {
      GifRecordType record;
      gif.Check(DGifGetRecordType(gif.Get(), &record));
      if (record == TERMINATE_RECORD_TYPE) throw PictureError("GIF: no image in the file");
      if (record == EXTENSION_RECORD_TYPE) {
        int code;
        GifByteType* block = nullptr;
        gif.Check(DGifGetExtension(gif.Get(), &code, &block));
        if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4)
          transparent = (block[1] & 1) ? block[4] : -1;
        while (block) gif.Check(DGifGetExtensionNext(gif.Get(), &block));
        continue;
      }
      if (record == IMAGE_DESC_RECORD_TYPE) break;
    }
    gif.Check(DGifGetImageDesc(gif.Get()));
    const GifImageDesc& frame = gif->Image;
    if (frame.Left < 0 || frame.Top < 0 || frame.Width < 1 || frame.Height < 1)
      throw PictureError("GIF: bad frame rectangle");
    const std::uint64_t fw = frame.Width, fh = frame.Height;
    if (fw != layout.frame.width || fh != layout.frame.height)
      throw PictureError("GIF: unreadable image descriptor");
    const std::uint64_t left = layout.left, top = layout.top;
    const std::uint64_t w = layout.picture.width, h = layout.picture.height;
    const ColorMapObject* map = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    std::uint32_t palette[256];
    for (int i = 0; i < 256; ++i)  // without a colour table: a grey ramp
      palette[i] = 0xFF000000u | static_cast<std::uint32_t>(i) * 0x010101u;
    if (map)
      for (int i = 0; i < std::min(map->ColorCount, 256); ++i) {
        const GifColorType& c = map->Colors[i];
        palette[i] =
            0xFF000000u | std::uint32_t{c.Red} << 16 | std::uint32_t{c.Green} << 8 | c.Blue;
      }
    if (transparent >= 0) palette[transparent] = 0;
    const int mapBits = map ? map->BitsPerPixel : 8;

    canvas.SetSourceBitsPerPixel(mapBits <= 1 ? 1 : mapBits <= 4 ? 4 : 8);
    canvas.SetAlphaFromSource(transparent >= 0 || fw != w || fh != h);
    std::uint8_t* const pixels = canvas.Pixels();  // outside the frame: clear
    std::vector<GifPixelType> line(fw);
    // Interlaced rows come in four passes: every 8th from 0, every 8th from 4, every 4th
    // from 2, every 2nd from 1.
    static constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
    const int passes = frame.Interlace ? 4 : 1;
    std::uint64_t done = 0;
    for (int pass = 0; pass < passes; ++pass) {
      const std::uint64_t start = frame.Interlace ? kStart[pass] : 0;
      const std::uint64_t step = frame.Interlace ? kStep[pass] : 1;
      for (std::uint64_t y = start; y < fh; y += step) {
        gif.Check(DGifGetLine(gif.Get(), line.data(), frame.Width));
        std::uint8_t* out = pixels + ((top + y) * w + left) * 4;
        for (std::uint64_t x = 0; x < fw; ++x) std::memcpy(out + x * 4, &palette[line[x]], 4);
        steps.Step(++done, fh);
      }
    }
  }
};

// ---------------------------------------------------------------------------------------------
// TIFF

// libtiff reads through the source as it decodes; a source in memory is also handed over as a
// mapped file, which libtiff reads without copying.
struct TiffSource {
  ByteSource& bytes;
  std::span<const std::uint8_t> memory;
  std::uint64_t size = 0;
  std::uint64_t pos = 0;
  char message[256] = {};
};

tmsize_t TiffRead(thandle_t handle, void* out, tmsize_t count) {
  auto* source = static_cast<TiffSource*>(handle);
  if (count < 0 || source->pos >= source->size) return 0;
  const std::size_t n =
      std::min<std::uint64_t>(static_cast<std::uint64_t>(count), source->size - source->pos);
  std::size_t got = 0;
  try {
    got = source->bytes.ReadAt(source->pos, out, n);
  } catch (const std::exception& e) {
    // Never through libtiff's frames. A failed read counts as the end of the file: libtiff
    // takes -1 as a length on some paths.
    if (!source->message[0]) std::snprintf(source->message, sizeof source->message, "%s", e.what());
    return 0;
  }
  source->pos += got;
  return static_cast<tmsize_t>(got);
}

tmsize_t TiffWrite(thandle_t, void*, tmsize_t) { return -1; }

toff_t TiffSeek(thandle_t handle, toff_t offset, int whence) {
  auto* source = static_cast<TiffSource*>(handle);
  const std::uint64_t base = whence == SEEK_CUR   ? source->pos
                             : whence == SEEK_END ? source->size
                                                  : 0;
  if (offset > UINT64_MAX - base) return static_cast<toff_t>(-1);
  source->pos = base + offset;
  return source->pos;
}

int TiffClose(thandle_t) { return 0; }
toff_t TiffSize(thandle_t handle) { return static_cast<TiffSource*>(handle)->size; }
// Mapping hands libtiff the bytes themselves; it only reads a mapped file (it maps real files
// read-only).
int TiffMap(thandle_t handle, void** base, toff_t* size) {
  auto* source = static_cast<TiffSource*>(handle);
  if (source->memory.empty()) return 0;
  *base = const_cast<std::uint8_t*>(source->memory.data());
  *size = source->memory.size();
  return 1;
}
void TiffUnmap(thandle_t, void*, toff_t) {}

int TiffError(TIFF*, void* user, const char* module, const char* format, va_list args) {
  auto* source = static_cast<TiffSource*>(user);
  char text[200];
  std::vsnprintf(text, sizeof text, format, args);
  if (!source->message[0])
    std::snprintf(source->message, sizeof source->message, "%s%s%s", module ? module : "",
                  module ? ": " : "", text);
  return 1;
}

int TiffWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// Strips of 8-bit RGB at most this large are decoded by strip, straight into the picture.
constexpr tmsize_t kMaxDirectStripBytes = tmsize_t{16} << 20;

// libtiff's handle on the file from Inspect, which reads the first directory, to the end of the
// decode.
struct TiffSession {
  TiffSession(ByteSource* stream, std::span<const std::uint8_t> data)
      : memory(data), source{stream ? *stream : memory, {}, 0} {
    source.memory = source.bytes.InMemory();
    source.size = source.bytes.Size();
  }
  ~TiffSession() {
    if (tif) TIFFClose(tif);
  }
  TiffSession(const TiffSession&) = delete;
  TiffSession& operator=(const TiffSession&) = delete;

  [[noreturn]] void Fail(const char* what) const {
    throw PictureError(std::string("TIFF: ") + (source.message[0] ? source.message : what));
  }

  MemoryByteSource memory;
  TiffSource source;
  TIFF* tif = nullptr;
};

struct TiffPlan {
  std::shared_ptr<TiffSession> session;
  bool plainRgb = false;
  int n = 1;  // a plain RGB image shrunk at 1/n as its strips come
};

class TiffReaderImpl final : public PictureReader {
 public:
  bool Streams() const override { return true; }

  PictureLayout Inspect(const PictureInput& input, const DrawSizeFn& drawSize) const override {
    PictureLayout layout = InspectCodec(CodecFormat::Tiff, input, drawSize);
    // The directory libtiff reads is the first, whose orientation the header check read. The
    // codec leaves the pixels as stored; the caller turns them upright.
    const DrawSizeFn stored =
        StoredDrawSize(std::any_cast<const CodecPlan&>(layout.plan).drawSize, layout.orientation);
    TiffPlan plan{std::make_shared<TiffSession>(input.source, input.data)};
    TiffSession& session = *plan.session;
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, TiffError, &session.source);
    TIFFOpenOptionsSetWarningHandlerExtR(options, TiffWarning, nullptr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t{512} << 20);
    session.tif = TIFFClientOpenExt("picture", "r", &session.source, TiffRead, TiffWrite, TiffSeek,
                                    TiffClose, TiffSize, TiffMap, TiffUnmap, options);
    TIFFOpenOptionsFree(options);
    if (!session.tif) session.Fail("not a TIFF file");
    TIFF* tif = session.tif;

    std::uint32_t w = 0, h = 0;
    std::uint16_t bitsPerSample = 1, samplesPerPixel = 1;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bitsPerSample);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samplesPerPixel);
    CheckPictureSize(w, h);
    const PictureSize full{w, h};
    // Two 16-bit fields of the file: their product need not fit an int.
    layout.sourceBitsPerPixel = static_cast<int>(
        std::min<std::uint32_t>(std::uint32_t{bitsPerSample} * samplesPerPixel, 0xFFFF));
    layout.size = full;
    plan.plainRgb = IsPlainRgb(tif, bitsPerSample, samplesPerPixel, w, h);
    if (plan.plainRgb && stored) plan.n = ScaledDecodeDenominator(full, stored(full));
    if (plan.n > 1) {
      const BlockShrink shrink(w, plan.n, 3);
      layout.size = {shrink.Out(w), shrink.Out(h)};
      layout.fullSize = full;
    }
    // Strips come in order: a file whose strips give out fails before it claims every row.
    layout.claim = PixelClaim::RowsTopDown;
    layout.plan = std::move(plan);
    return layout;
  }

  void Decode(const PictureInput&, const PictureLayout& layout, PictureCanvas& canvas,
              ProgressSteps& steps) const override {
    const TiffPlan& plan = std::any_cast<const TiffPlan&>(layout.plan);
    const TiffSession& session = *plan.session;
    const PictureSize full = layout.fullSize.width ? layout.fullSize : layout.size;
    auto fail = [&](const char* what) { session.Fail(what); };
    if (plan.plainRgb)
      DecodeRgbStrips(session.tif, full, plan.n, canvas, steps, fail);
    else
      DecodeAny(session.tif, full.width, full.height, canvas, steps, fail);
    steps.Done();
  }

 private:
  // Contiguous 8-bit RGB in strips: the common photograph, which libtiff decodes
  // strip by strip straight into our rows.
  static bool IsPlainRgb(TIFF* tif, std::uint16_t bits, std::uint16_t samples, std::uint32_t w,
                         std::uint32_t h) {
    std::uint16_t photometric = 0, planar = 0, format = 0;
    std::uint32_t rowsPerStrip = 0;
    if (TIFFIsTiled(tif) || bits != 8 || samples != 3 ||
        !TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric) || photometric != PHOTOMETRIC_RGB)
      return false;
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    return planar == PLANARCONFIG_CONTIG && format == SAMPLEFORMAT_UINT && rowsPerStrip >= 1 &&
           std::uint64_t{std::min(rowsPerStrip, h)} * w * 3 <=
               static_cast<std::uint64_t>(kMaxDirectStripBytes);
  }

  template <class Fail>
  static void DecodeRgbStrips(TIFF* tif, PictureSize full, int n, PictureCanvas& canvas,
                              ProgressSteps& steps, const Fail& fail) {
    const std::uint32_t w = full.width, h = full.height;
    std::uint32_t rowsPerStrip = 0;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    rowsPerStrip = std::clamp<std::uint32_t>(rowsPerStrip, 1, h);
    const std::size_t rowBytes = std::size_t{w} * 3;
    BlockShrink shrink(w, n, 3);
    std::vector<std::uint8_t> strip(n > 1 ? rowsPerStrip * rowBytes : 0);
    std::uint32_t outRow = 0;
    for (std::uint32_t y = 0, index = 0; y < h; y += rowsPerStrip, ++index) {
      const std::uint32_t rows = std::min(rowsPerStrip, h - y);
      const tmsize_t bytes = static_cast<tmsize_t>(rows * rowBytes);
      if (n == 1) {
        // Decoded into the last three quarters of the rows' own bytes, then spread forward to
        // four bytes a pixel: each pixel is read before anything is written over it.
        canvas.Row(y + rows - 1);
        std::uint8_t* out = canvas.Row(y);
        const std::size_t pixels = std::size_t{rows} * w;
        const std::uint8_t* rgb = out + pixels;
        if (TIFFReadEncodedStrip(tif, index, out + pixels, bytes) != bytes)
          fail("cannot decode the image");
        for (std::size_t i = 0; i < pixels; ++i) {
          const std::uint8_t r = rgb[i * 3], g = rgb[i * 3 + 1], b = rgb[i * 3 + 2];
          out[i * 4] = b;
          out[i * 4 + 1] = g;
          out[i * 4 + 2] = r;
          out[i * 4 + 3] = 255;
        }
      } else {
        if (TIFFReadEncodedStrip(tif, index, strip.data(), bytes) != bytes)
          fail("cannot decode the image");
        for (std::uint32_t r = 0; r < rows; ++r) {
          shrink.Add(&strip[r * rowBytes]);
          if (shrink.Full() || y + r + 1 == h) shrink.Emit(canvas.Row(outRow++));
        }
      }
      steps.Step(y + rows, h);
    }
  }

  template <class Fail>
  static void DecodeAny(TIFF* tif, std::uint32_t w, std::uint32_t h, PictureCanvas& canvas,
                        ProgressSteps& steps, const Fail& fail) {
    char why[1024] = {};
    TIFFRGBAImage image{};
    if (!TIFFRGBAImageOK(tif, why) || !TIFFRGBAImageBegin(&image, tif, 1, why)) fail(why);
    struct Ender {
      TIFFRGBAImage* image;
      ~Ender() { TIFFRGBAImageEnd(image); }
    } ender{&image};
    // The rows as stored: the turn comes after, for every orientation alike.
    image.orientation = ORIENTATION_TOPLEFT;
    image.req_orientation = ORIENTATION_TOPLEFT;

    // Bands of whole strips or tiles, so that none is decoded twice.
    std::uint32_t band = 0;
    if (TIFFIsTiled(tif))
      TIFFGetFieldDefaulted(tif, TIFFTAG_TILELENGTH, &band);
    else
      TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &band);
    band = std::clamp<std::uint32_t>(band, 1, h);
    if (band < 64) band *= (64 + band - 1) / band;
    for (std::uint32_t y = 0; y < h; y += band) {
      const std::uint32_t rows = std::min(band, h - y);
      image.row_offset = static_cast<int>(y);
      image.col_offset = 0;
      canvas.Row(y + rows - 1);
      std::uint8_t* out = canvas.Row(y);
      if (!TIFFRGBAImageGet(&image, reinterpret_cast<std::uint32_t*>(out), w, rows))
        fail("cannot decode the image");
      // Packed ABGR to BGRA bytes. Colours come premultiplied, which is the picture laid over
      // black, so alpha becomes 255.
      for (std::size_t i = 0, n = std::size_t{rows} * w * 4; i < n; i += 4) {
        std::swap(out[i], out[i + 2]);
        out[i + 3] = 255;
      }
      steps.Step(y + rows, h);
    }
  }
};

}  // namespace

const PictureReader& JpegReader() {
  static const JpegReaderImpl reader;
  return reader;
}

const PictureReader& PngReader() {
  static const PngReaderImpl reader;
  return reader;
}

const PictureReader& GifReader() {
  static const GifReaderImpl reader;
  return reader;
}

const PictureReader& TiffReader() {
  static const TiffReaderImpl reader;
  return reader;
}

}  // namespace velmora

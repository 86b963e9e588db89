// The mainstream formats through the Windows Imaging Component: the bytes as an in-memory stream,
// the container's own decoder, frame 0 converted to 32bppBGRA. COM is initialised for the call
// (apartment-threaded, the UI thread's model) and released after it.
#include <wincodec.h>
#include <windows.h>
#include <wrl/client.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "imaging/codec_headers.h"
#include "imaging/codec_readers.h"
#include "imaging/exif_orientation.h"
#include "imaging/optional_codec_readers.h"
#include "imaging/resample.h"
#include "platform/win32/scoped_handle.h"

namespace velmora {
namespace {

using Microsoft::WRL::ComPtr;

// The decoder's own scaled decode (IWICBitmapSourceTransform), which MinGW's wincodec.h lacks.
struct WicSourceTransform : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE CopyPixels(const WICRect* rect, UINT width, UINT height,
                                               WICPixelFormatGUID* format,
                                               WICBitmapTransformOptions transform, UINT stride,
                                               UINT bufferSize, BYTE* buffer) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetClosestSize(UINT* width, UINT* height) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetClosestPixelFormat(WICPixelFormatGUID* format) = 0;
  virtual HRESULT STDMETHODCALLTYPE DoesSupportTransform(WICBitmapTransformOptions transform,
                                                         BOOL* supported) = 0;
};
constexpr GUID kIidWicSourceTransform = {
    0x3B16811B, 0x6A43, 0x4EC9, {0xB7, 0x13, 0x3D, 0x5A, 0x0C, 0x13, 0xB9, 0x40}};

class WicCall {
 public:
  explicit WicCall(const char* format) : format_(format) {}
  void operator()(HRESULT hr, const char* call) const {
    if (FAILED(hr)) {
      char code[16];
      std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(hr));
      throw PictureError(std::string(format_) + ": " + call + " failed (" + code + ")");
    }
  }

 private:
  const char* format_;
};

// Rows copied from the codec in one call.
constexpr UINT kBand = 64;

// The codec's objects for one picture, from its Inspect to the end of its decode. COM goes last.
struct WicSession {
  ScopedCom com;
  ComPtr<IWICImagingFactory> factory;
  ComPtr<IWICStream> stream;
  ComPtr<IWICBitmapDecoder> decoder;
  ComPtr<IWICBitmapFrameDecode> frame;
  ComPtr<WicSourceTransform> transform;  // for a scaled decode
};

// How the frame reaches the caller's pixels.
enum class WicDecode : std::uint8_t {
  Frame,   // band by band, as stored
  Placed,  // a GIF frame at its place on the picture
  Scaled,  // the JPEG decoder's own decode at 1/n
  Shrunk,  // band by band, averaged in n x n blocks
};

struct WicPlan {
  std::shared_ptr<WicSession> session;
  WicDecode how = WicDecode::Frame;
  PictureSize frame;  // the codec's size of the frame
  GifLayout gif;
  int n = 1;
  WICPixelFormatGUID scaledFormat{};
};

class WicReader : public PictureReader {
 public:
  WicReader(const GUID& container, CodecFormat format, const char* name)
      : container_(container), format_(format), name_(name) {}

  // The header is checked before the codec sees the file; then the codec is asked its frame's
  // size and depth, and whether it decodes smaller, so that the caller claims the exact pixels.
  PictureLayout Inspect(const PictureInput& input, const DrawSizeFn& drawSize) const override {
    if (input.data.empty()) throw PictureError(std::string(name_) + ": empty file");
    if (input.data.size() > 0xFFFFFFFFu)
      throw PictureError(std::string(name_) + ": file too large");
    PictureLayout layout = InspectCodec(format_, input, drawSize);
    const CodecPlan& codec = std::any_cast<const CodecPlan&>(layout.plan);
    // A GIF's codec tells the frame's size.
    const PictureSize declared = format_ == CodecFormat::Gif ? codec.gif.frame : layout.size;
    WicPlan plan;
    plan.gif = codec.gif;
    plan.session = Open(input.data);
    WicSession& session = *plan.session;
    const WicCall check(name_);
    UINT w = 0, h = 0;
    check(session.frame->GetSize(&w, &h), "GetSize");
    CheckPictureSize(w, h);
    if (declared.width && (w != declared.width || h != declared.height))
      throw PictureError(std::string(name_) + ": the codec's size differs from the header's");
    plan.frame = {w, h};
    layout.sourceBitsPerPixel = SourceBits(session.factory.Get(), session.frame.Get());
    layout.alphaFromSource = container_ != GUID_ContainerFormatJpeg;
    layout.blankAlpha = 0;
    layout.size = plan.frame;
    layout.claim = PixelClaim::RowsTopDown;  // a file whose data gives out fails early

    // The codec leaves the pixels as stored, whatever the Exif orientation says: the caller
    // turns them upright after the decode.
    const DrawSizeFn stored = StoredDrawSize(codec.drawSize, layout.orientation);
    const bool scalable =
        container_ == GUID_ContainerFormatJpeg || container_ == GUID_ContainerFormatTiff;
    const int n = scalable && stored ? ScaledDecodeDenominator(declared, stored(declared)) : 1;
    if (container_ == GUID_ContainerFormatJpeg && n > 1 && CanScale(session, declared, n, plan)) {
      plan.how = WicDecode::Scaled;
      layout.claim = PixelClaim::Whole;
    } else if (container_ == GUID_ContainerFormatTiff && n > 1) {
      plan.how = WicDecode::Shrunk;
    } else if (container_ == GUID_ContainerFormatGif) {
      plan.how = WicDecode::Placed;
      layout.size = codec.gif.picture;  // outside the frame: clear
      layout.claim = PixelClaim::Whole;
    }
    if (plan.how == WicDecode::Scaled || plan.how == WicDecode::Shrunk) {
      plan.n = n;
      layout.size = {ScaledSide(declared.width, n), ScaledSide(declared.height, n)};
      layout.fullSize = declared;
    }
    layout.plan = std::move(plan);
    return layout;
  }

  void Decode(const PictureInput&, const PictureLayout& layout, PictureCanvas& canvas,
              ProgressSteps& steps) const override {
    const WicPlan& plan = std::any_cast<const WicPlan&>(layout.plan);
    WicSession& session = *plan.session;
    const WicCall check(name_);
    if (plan.how == WicDecode::Scaled && DecodeScaled(session, plan, canvas)) return;

    ComPtr<IWICFormatConverter> converter;
    check(session.factory->CreateFormatConverter(&converter), "CreateFormatConverter");
    check(converter->Initialize(session.frame.Get(), GUID_WICPixelFormat32bppBGRA,
                                WICBitmapDitherTypeNone, nullptr, 0, WICBitmapPaletteTypeCustom),
          "FormatConverter::Initialize");
    // A scaled decode that the decoder offered but then failed is shrunk to the same size.
    if (plan.how == WicDecode::Shrunk || plan.how == WicDecode::Scaled) {
      DecodeShrunk(converter.Get(), layout.fullSize, plan.n, canvas, steps);
      return;
    }
    const UINT w = plan.frame.width, h = plan.frame.height;
    const bool placed = plan.how == WicDecode::Placed;
    const UINT canvasStride = canvas.Width() * 4;
    // Band by band straight into the caller's rows.
    for (UINT y = 0; y < h; y += kBand) {
      const UINT rows = std::min(kBand, h - y);
      const WICRect rect{0, static_cast<INT>(y), static_cast<INT>(w), static_cast<INT>(rows)};
      BYTE* out;
      if (placed) {
        out =
            canvas.Pixels() + (std::size_t{plan.gif.top + y} * canvas.Width() + plan.gif.left) * 4;
      } else {
        canvas.Row(y + rows - 1);
        out = canvas.Row(y);
      }
      const UINT bytes = canvasStride * (rows - 1) + w * 4;
      check(converter->CopyPixels(&rect, canvasStride, bytes, out), "CopyPixels");
      steps.Step(y + rows, h);
    }
    steps.Done();
  }

 private:
  static std::uint32_t ScaledSide(std::uint32_t side, int n) {
    return (side + static_cast<std::uint32_t>(n) - 1) / static_cast<std::uint32_t>(n);
  }

  std::shared_ptr<WicSession> Open(std::span<const std::uint8_t> data) const {
    const WicCall check(name_);
    auto session = std::make_shared<WicSession>();
    check(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                             IID_PPV_ARGS(&session->factory)),
          "CoCreateInstance(WICImagingFactory)");
    check(session->factory->CreateStream(&session->stream), "CreateStream");
    check(session->stream->InitializeFromMemory(const_cast<BYTE*>(data.data()),
                                                static_cast<DWORD>(data.size())),
          "InitializeFromMemory");
    if (container_ == GUID_NULL) {
      check(session->factory->CreateDecoderFromStream(
                session->stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand, &session->decoder),
            "CreateDecoderFromStream");
    } else {
      check(session->factory->CreateDecoder(container_, nullptr, &session->decoder),
            "CreateDecoder");
      check(session->decoder->Initialize(session->stream.Get(), WICDecodeMetadataCacheOnDemand),
            "Initialize");
    }
    check(session->decoder->GetFrame(0, &session->frame), "GetFrame");
    return session;
  }

  // A frame drawn at 1/n or less, copied band by band and averaged in n x n blocks as the rows
  // come: the frame itself is never held whole.
  void DecodeShrunk(IWICBitmapSource* source, PictureSize full, int n, PictureCanvas& canvas,
                    ProgressSteps& steps) const {
    const WicCall check(name_);
    BlockShrink shrink(full.width, n, 4);
    // Whole blocks in every band but the last.
    const UINT band = kBand / static_cast<UINT>(n) * static_cast<UINT>(n);
    const UINT stride = full.width * 4;
    std::vector<BYTE> rows(std::size_t{stride} * std::min(band, full.height));
    std::uint32_t outRow = 0;
    for (UINT y = 0; y < full.height; y += band) {
      const UINT count = std::min(band, full.height - y);
      const WICRect rect{0, static_cast<INT>(y), static_cast<INT>(full.width),
                         static_cast<INT>(count)};
      check(source->CopyPixels(&rect, stride, stride * count, rows.data()), "CopyPixels");
      for (UINT r = 0; r < count; ++r) {
        shrink.Add(&rows[std::size_t{r} * stride]);
        if (shrink.Full() || y + r + 1 == full.height) shrink.Emit(canvas.Row(outRow++));
      }
      steps.Step(y + count, full.height);
    }
    steps.Done();
  }

  // Whether the JPEG decoder's own scaled decode (its source transform) gives the picture at
  // 1/n in a format that can be widened to BGRA; else the frame is shrunk as it is copied.
  static bool CanScale(WicSession& session, PictureSize full, int n, WicPlan& plan) {
    if (FAILED(session.frame->QueryInterface(
            kIidWicSourceTransform, reinterpret_cast<void**>(session.transform.GetAddressOf()))))
      return false;
    const UINT sw = ScaledSide(full.width, n), sh = ScaledSide(full.height, n);
    UINT cw = sw, ch = sh;
    if (FAILED(session.transform->GetClosestSize(&cw, &ch)) || cw != sw || ch != sh) return false;
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
    if (FAILED(session.transform->GetClosestPixelFormat(&format))) return false;
    if (!IsEqualGUID(format, GUID_WICPixelFormat32bppBGRA) &&
        !IsEqualGUID(format, GUID_WICPixelFormat32bppBGR) &&
        !IsEqualGUID(format, GUID_WICPixelFormat24bppBGR) &&
        !IsEqualGUID(format, GUID_WICPixelFormat8bppGray))
      return false;
    plan.scaledFormat = format;
    return true;
  }

  // The scaled decode into the caller's pixels; false when the decoder fails at it after all.
  static bool DecodeScaled(WicSession& session, const WicPlan& plan, PictureCanvas& canvas) {
    WICPixelFormatGUID format = plan.scaledFormat;
    const bool bgra = IsEqualGUID(format, GUID_WICPixelFormat32bppBGRA) ||
                      IsEqualGUID(format, GUID_WICPixelFormat32bppBGR);
    const UINT unit = bgra ? 4 : IsEqualGUID(format, GUID_WICPixelFormat24bppBGR) ? 3 : 1;
    const UINT sw = canvas.Width(), sh = canvas.Height();
    // The transform decodes the whole scaled frame in one call.
    std::vector<BYTE> packed(unit == 4 ? 0 : std::size_t{sw} * sh * unit);
    std::uint8_t* out = canvas.Pixels();
    BYTE* into = unit == 4 ? out : packed.data();
    const WICRect rect{0, 0, static_cast<INT>(sw), static_cast<INT>(sh)};
    if (FAILED(session.transform->CopyPixels(&rect, sw, sh, &format, WICBitmapTransformRotate0,
                                             sw * unit, sw * unit * sh, into)))
      return false;
    for (std::size_t i = 0, n = std::size_t{sw} * sh; i < n; ++i) {
      if (unit == 3) {
        out[i * 4] = packed[i * 3];
        out[i * 4 + 1] = packed[i * 3 + 1];
        out[i * 4 + 2] = packed[i * 3 + 2];
      } else if (unit == 1) {
        out[i * 4] = out[i * 4 + 1] = out[i * 4 + 2] = packed[i];
      }
      out[i * 4 + 3] = 255;
    }
    return true;
  }

  static int SourceBits(IWICImagingFactory* factory, IWICBitmapFrameDecode* frame) {
    WICPixelFormatGUID format;
    ComPtr<IWICComponentInfo> info;
    ComPtr<IWICPixelFormatInfo> formatInfo;
    UINT bits = 0;
    if (SUCCEEDED(frame->GetPixelFormat(&format)) &&
        SUCCEEDED(factory->CreateComponentInfo(format, &info)) && SUCCEEDED(info.As(&formatInfo)) &&
        SUCCEEDED(formatInfo->GetBitsPerPixel(&bits)))
      return static_cast<int>(bits);
    return 32;
  }

  GUID container_;
  CodecFormat format_;
  const char* name_;
};

}  // namespace

const PictureReader& JpegReader() {
  static const WicReader reader(GUID_ContainerFormatJpeg, CodecFormat::Jpeg, "JPEG");
  return reader;
}

const PictureReader& PngReader() {
  static const WicReader reader(GUID_ContainerFormatPng, CodecFormat::Png, "PNG");
  return reader;
}

const PictureReader& GifReader() {
  static const WicReader reader(GUID_ContainerFormatGif, CodecFormat::Gif, "GIF");
  return reader;
}

const PictureReader& TiffReader() {
  static const WicReader reader(GUID_ContainerFormatTiff, CodecFormat::Tiff, "TIFF");
  return reader;
}

const PictureReader& WebpReader() {
  static const WicReader reader(GUID_ContainerFormatWebp, CodecFormat::Webp, "WebP");
  return reader;
}

const PictureReader& HeifReader() {
  static const WicReader reader(GUID_ContainerFormatHeif, CodecFormat::Heif, "HEIF");
  return reader;
}

const PictureReader& AvifReader() {
  static const WicReader reader(GUID_NULL, CodecFormat::Avif, "AVIF");
  return reader;
}

}  // namespace velmora

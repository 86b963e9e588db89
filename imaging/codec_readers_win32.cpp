// The mainstream formats through the Windows Imaging Component: the bytes as an in-memory stream,
// the container's own decoder, frame 0 converted to 32bppBGRA. COM is initialised for the call
// (apartment-threaded, the UI thread's model) and released after it.
#include <wincodec.h>
#include <windows.h>
#include <wrl/client.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "imaging/codec_headers.h"
#include "imaging/codec_readers.h"
#include "imaging/exif_orientation.h"
#include "imaging/optional_codec_readers.h"
#include "imaging/picture_pixels.h"
#include "imaging/reader_bytes.h"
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

class WicReader : public AdoptingPictureReader {
 public:
  WicReader(const GUID& container, CodecFormat format, const char* name)
      : container_(container), format_(format), name_(name) {}

  // The codec decodes before it can be asked anything: the header is checked first.
  PictureLayout Inspect(const PictureInput& input, const DrawSizeFn& drawSize) const override {
    if (input.data.empty()) throw PictureError(std::string(name_) + ": empty file");
    if (input.data.size() > 0xFFFFFFFFu)
      throw PictureError(std::string(name_) + ": file too large");
    return InspectCodec(format_, input, drawSize);
  }

  DecodedPicture DecodeWhole(std::span<const std::uint8_t> data, const PictureLayout& layout,
                             const ProgressFn& progress) const override {
    // The codec leaves the pixels as stored, whatever the Exif orientation says.
    const int orientation = layout.orientation;
    const CodecPlan& plan = std::any_cast<const CodecPlan&>(layout.plan);
    // A GIF's codec tells the frame's size.
    const PictureSize declared = format_ == CodecFormat::Gif ? plan.gif.frame : layout.size;
    DecodedPicture picture =
        Decode(data, declared, plan.gif, progress, StoredDrawSize(plan.drawSize, orientation));
    MakeUpright(picture, orientation);
    return picture;
  }

 private:
  DecodedPicture Decode(std::span<const std::uint8_t> data, PictureSize declared,
                        const GifLayout& gif, const ProgressFn& progress,
                        const DrawSizeFn& drawSize) const {
    const WicCall check(name_);
    const bool anyDecoder = container_ == GUID_NULL;
    const ScopedCom com;
    ComPtr<IWICImagingFactory> factory;
    check(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                             IID_PPV_ARGS(&factory)),
          "CoCreateInstance(WICImagingFactory)");
    ComPtr<IWICStream> stream;
    check(factory->CreateStream(&stream), "CreateStream");
    check(stream->InitializeFromMemory(const_cast<BYTE*>(data.data()),
                                       static_cast<DWORD>(data.size())),
          "InitializeFromMemory");
    ComPtr<IWICBitmapDecoder> decoder;
    if (anyDecoder) {
      check(factory->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                             &decoder),
            "CreateDecoderFromStream");
    } else {
      check(factory->CreateDecoder(container_, nullptr, &decoder), "CreateDecoder");
      check(decoder->Initialize(stream.Get(), WICDecodeMetadataCacheOnDemand), "Initialize");
    }
    ComPtr<IWICBitmapFrameDecode> frame;
    check(decoder->GetFrame(0, &frame), "GetFrame");
    UINT w = 0, h = 0;
    check(frame->GetSize(&w, &h), "GetSize");
    CheckPictureSize(w, h);
    if (declared.width && (w != declared.width || h != declared.height))
      throw PictureError(std::string(name_) + ": the codec's size differs from the header's");

    DecodedPicture picture;
    picture.sourceBitsPerPixel = SourceBits(factory.Get(), frame.Get());
    picture.alphaFromSource = container_ != GUID_ContainerFormatJpeg;

    ProgressSteps steps(progress);
    if (container_ == GUID_ContainerFormatJpeg && drawSize) {
      const int scale = ScaledDecodeDenominator(declared, drawSize(declared));
      if (scale > 1 && DecodeScaled(frame.Get(), declared, scale, picture, steps)) return picture;
    }

    // A GIF frame sits at its place on the picture, as the header check laid it out.
    std::uint64_t canvasW = w, canvasH = h, left = 0, top = 0;
    if (container_ == GUID_ContainerFormatGif) {
      canvasW = gif.picture.width;
      canvasH = gif.picture.height;
      left = gif.left;
      top = gif.top;
    }
    picture.width = static_cast<std::uint32_t>(canvasW);
    picture.height = static_cast<std::uint32_t>(canvasH);

    ComPtr<IWICFormatConverter> converter;
    check(factory->CreateFormatConverter(&converter), "CreateFormatConverter");
    check(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone,
                                nullptr, 0, WICBitmapPaletteTypeCustom),
          "FormatConverter::Initialize");
    if (container_ == GUID_ContainerFormatTiff && drawSize) {
      const int n = ScaledDecodeDenominator(declared, drawSize(declared));
      if (n > 1) {
        DecodeShrunk(converter.Get(), declared, n, picture, steps);
        return picture;
      }
    }
    const UINT canvasStride = static_cast<UINT>(canvasW * 4);
    if (container_ == GUID_ContainerFormatGif) {
      AllocatePixels(picture, canvasW * canvasH * 4);  // outside the frame: clear
    }
    // Other frames fill the picture whole, band by band: the buffer grows with them, so a file
    // whose data gives out fails before it claims every row.
    GrowingPicture grown(picture, false, 0);
    for (UINT y = 0; y < h; y += kBand) {
      const UINT rows = std::min(kBand, h - y);
      const WICRect rect{0, static_cast<INT>(y), static_cast<INT>(w), static_cast<INT>(rows)};
      BYTE* out;
      if (container_ == GUID_ContainerFormatGif) {
        out = &picture.bgra[((top + y) * canvasW + left) * 4];
      } else {
        grown.Row(y + rows - 1);
        out = grown.Row(y);
      }
      const UINT bytes = canvasStride * (rows - 1) + w * 4;
      check(converter->CopyPixels(&rect, canvasStride, bytes, out), "CopyPixels");
      steps.Step(y + rows, h);
    }
    if (container_ != GUID_ContainerFormatGif) grown.Finish();
    steps.Done();
    return picture;
  }

  // A frame drawn at 1/n or less, copied band by band and averaged in n x n blocks as the rows
  // come: the frame itself is never held whole.
  void DecodeShrunk(IWICBitmapSource* source, PictureSize full, int n, DecodedPicture& picture,
                    ProgressSteps& steps) const {
    const WicCall check(name_);
    BlockShrink shrink(full.width, n, 4);
    picture.width = shrink.Out(full.width);
    picture.height = shrink.Out(full.height);
    picture.fullSize = full;
    // Whole blocks in every band but the last.
    const UINT band = kBand / static_cast<UINT>(n) * static_cast<UINT>(n);
    const UINT stride = full.width * 4;
    std::vector<BYTE> rows(std::size_t{stride} * std::min(band, full.height));
    GrowingPicture grown(picture, false, 0);
    std::uint32_t outRow = 0;
    for (UINT y = 0; y < full.height; y += band) {
      const UINT count = std::min(band, full.height - y);
      const WICRect rect{0, static_cast<INT>(y), static_cast<INT>(full.width),
                         static_cast<INT>(count)};
      check(source->CopyPixels(&rect, stride, stride * count, rows.data()), "CopyPixels");
      for (UINT r = 0; r < count; ++r) {
        shrink.Add(&rows[std::size_t{r} * stride]);
        if (shrink.Full() || y + r + 1 == full.height) shrink.Emit(grown.Row(outRow++));
      }
      steps.Step(y + count, full.height);
    }
    grown.Finish();
    steps.Done();
  }

  // The JPEG decoder's own scaled decode at 1/scale, through its source transform; false when
  // the decoder offers none at that size, and the caller decodes at full size.
  bool DecodeScaled(IWICBitmapFrameDecode* frame, PictureSize full, int scale,
                    DecodedPicture& picture, ProgressSteps& steps) const {
    ComPtr<WicSourceTransform> transform;
    if (FAILED(frame->QueryInterface(kIidWicSourceTransform,
                                     reinterpret_cast<void**>(transform.GetAddressOf()))))
      return false;
    const UINT sw = (full.width + scale - 1) / scale, sh = (full.height + scale - 1) / scale;
    UINT cw = sw, ch = sh;
    if (FAILED(transform->GetClosestSize(&cw, &ch)) || cw != sw || ch != sh) return false;
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
    if (FAILED(transform->GetClosestPixelFormat(&format))) return false;
    const bool bgra = IsEqualGUID(format, GUID_WICPixelFormat32bppBGRA) ||
                      IsEqualGUID(format, GUID_WICPixelFormat32bppBGR);
    const bool bgr = IsEqualGUID(format, GUID_WICPixelFormat24bppBGR);
    const bool grey = IsEqualGUID(format, GUID_WICPixelFormat8bppGray);
    if (!bgra && !bgr && !grey) return false;
    const UINT unit = bgra ? 4 : bgr ? 3 : 1;
    DecodedPicture scaled;
    scaled.width = sw;
    scaled.height = sh;
    scaled.fullSize = full;
    scaled.sourceBitsPerPixel = picture.sourceBitsPerPixel;
    AllocatePixels(scaled, std::uint64_t{sw} * sh * 4);
    // The transform decodes the whole scaled frame in one call.
    std::vector<BYTE> packed(unit == 4 ? 0 : std::size_t{sw} * sh * unit);
    BYTE* into = unit == 4 ? scaled.bgra.data() : packed.data();
    const WICRect rect{0, 0, static_cast<INT>(sw), static_cast<INT>(sh)};
    if (FAILED(transform->CopyPixels(&rect, sw, sh, &format, WICBitmapTransformRotate0, sw * unit,
                                     sw * unit * sh, into)))
      return false;
    std::uint8_t* out = scaled.bgra.data();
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
    picture = std::move(scaled);
    steps.Done();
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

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

#include "imaging/codec_readers.h"
#include "imaging/reader_bytes.h"

namespace velmora {
namespace {

using Microsoft::WRL::ComPtr;

class ComScope {
 public:
  ComScope() : hr_(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~ComScope() {
    if (SUCCEEDED(hr_)) ::CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  HRESULT hr_;
};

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

// A whole-number metadata value, or -1 when the query has none.
long QueryNumber(IWICMetadataQueryReader* reader, const wchar_t* name) {
  if (!reader) return -1;
  PROPVARIANT value;
  PropVariantInit(&value);
  long result = -1;
  if (SUCCEEDED(reader->GetMetadataByName(name, &value))) {
    if (value.vt == VT_UI2) result = value.uiVal;
    if (value.vt == VT_UI1) result = value.bVal;
    if (value.vt == VT_UI4) result = static_cast<long>(std::min<ULONG>(value.ulVal, 0x7FFFFFFF));
  }
  PropVariantClear(&value);
  return result;
}

class WicReader : public PictureReader {
 public:
  WicReader(const GUID& container, const char* name) : container_(container), name_(name) {}

  DecodedPicture Read(std::span<const std::uint8_t> data,
                      const ProgressFn& progress) const override {
    const WicCall check(name_);
    if (data.empty()) throw PictureError(std::string(name_) + ": empty file");
    if (data.size() > 0xFFFFFFFFu) throw PictureError(std::string(name_) + ": file too large");
    ComScope com;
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
    check(factory->CreateDecoder(container_, nullptr, &decoder), "CreateDecoder");
    check(decoder->Initialize(stream.Get(), WICDecodeMetadataCacheOnDemand), "Initialize");
    ComPtr<IWICBitmapFrameDecode> frame;
    check(decoder->GetFrame(0, &frame), "GetFrame");
    UINT w = 0, h = 0;
    check(frame->GetSize(&w, &h), "GetSize");
    CheckPictureSize(w, h);

    DecodedPicture picture;
    picture.sourceBitsPerPixel = SourceBits(factory.Get(), frame.Get());
    picture.alphaFromSource = container_ != GUID_ContainerFormatJpeg;

    // A GIF frame sits at its place on the logical screen, which grows to hold it.
    std::uint64_t canvasW = w, canvasH = h, left = 0, top = 0;
    if (container_ == GUID_ContainerFormatGif) {
      ComPtr<IWICMetadataQueryReader> screen, image;
      decoder->GetMetadataQueryReader(&screen);
      frame->GetMetadataQueryReader(&image);
      left = std::max(0L, QueryNumber(image.Get(), L"/imgdesc/Left"));
      top = std::max(0L, QueryNumber(image.Get(), L"/imgdesc/Top"));
      const long screenW = QueryNumber(screen.Get(), L"/logscrdesc/Width");
      const long screenH = QueryNumber(screen.Get(), L"/logscrdesc/Height");
      canvasW = std::max<std::uint64_t>(screenW > 0 ? screenW : 0, left + w);
      canvasH = std::max<std::uint64_t>(screenH > 0 ? screenH : 0, top + h);
      CheckPictureSize(canvasW, canvasH);
    }
    picture.width = static_cast<std::uint32_t>(canvasW);
    picture.height = static_cast<std::uint32_t>(canvasH);

    ComPtr<IWICFormatConverter> converter;
    check(factory->CreateFormatConverter(&converter), "CreateFormatConverter");
    check(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone,
                                nullptr, 0, WICBitmapPaletteTypeCustom),
          "FormatConverter::Initialize");
    ProgressSteps steps(progress);
    picture.bgra.assign(static_cast<std::size_t>(canvasW * canvasH * 4), 0);
    const UINT canvasStride = static_cast<UINT>(canvasW * 4);
    constexpr UINT kBand = 64;
    for (UINT y = 0; y < h; y += kBand) {
      const UINT rows = std::min(kBand, h - y);
      const WICRect rect{0, static_cast<INT>(y), static_cast<INT>(w), static_cast<INT>(rows)};
      BYTE* out = &picture.bgra[((top + y) * canvasW + left) * 4];
      const UINT bytes = canvasStride * (rows - 1) + w * 4;
      check(converter->CopyPixels(&rect, canvasStride, bytes, out), "CopyPixels");
      steps.Step(y + rows, h);
    }
    steps.Done();
    return picture;
  }

 private:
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
  const char* name_;
};

}  // namespace

const PictureReader& JpegReader() {
  static const WicReader reader(GUID_ContainerFormatJpeg, "JPEG");
  return reader;
}

const PictureReader& PngReader() {
  static const WicReader reader(GUID_ContainerFormatPng, "PNG");
  return reader;
}

const PictureReader& GifReader() {
  static const WicReader reader(GUID_ContainerFormatGif, "GIF");
  return reader;
}

const PictureReader& TiffReader() {
  static const WicReader reader(GUID_ContainerFormatTiff, "TIFF");
  return reader;
}

}  // namespace velmora

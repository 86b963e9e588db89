// The imaging component's decoders, by the file extensions each one declares (".webp,.heic").
// The optional ones (WebP, HEIF, AVIF) are installed with Windows or from the Store, so this is
// asked of the running system rather than assumed.
#include <wincodec.h>
#include <windows.h>
#include <wrl/client.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/win32/scoped_handle.h"
#include "platform/win32/win32_platform.h"

namespace velmora {
namespace {

using Microsoft::WRL::ComPtr;

// Lower case ASCII extensions without their dots, from the decoder's comma-separated list.
void AddExtensions(const std::wstring& list, std::vector<std::string>& into) {
  std::string ext;
  auto flush = [&] {
    if (!ext.empty() && std::find(into.begin(), into.end(), ext) == into.end()) into.push_back(ext);
    ext.clear();
  };
  for (wchar_t c : list) {
    if (c == L',' || c == L';' || c == L' ') {
      flush();
    } else if (c == L'.') {
      if (!ext.empty()) ext.clear();  // only the text after the last dot names the extension
    } else if (c < 0x80) {
      ext += static_cast<char>(c >= L'A' && c <= L'Z' ? c + (L'a' - L'A') : c);
    }
  }
  flush();
}

}  // namespace

std::vector<std::string> Win32System::PictureDecoderExtensions() {
  std::vector<std::string> found;
  const ScopedCom com;
  {
    ComPtr<IWICImagingFactory> factory;
    ComPtr<IEnumUnknown> decoders;
    if (SUCCEEDED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                     IID_PPV_ARGS(&factory))) &&
        SUCCEEDED(factory->CreateComponentEnumerator(WICDecoder, WICComponentEnumerateDefault,
                                                     &decoders))) {
      ComPtr<IUnknown> item;
      ULONG fetched = 0;
      while (decoders->Next(1, &item, &fetched) == S_OK && fetched == 1) {
        ComPtr<IWICBitmapCodecInfo> info;
        UINT length = 0;
        if (SUCCEEDED(item.As(&info)) && SUCCEEDED(info->GetFileExtensions(0, nullptr, &length)) &&
            length > 0) {
          std::wstring list(length, L'\0');
          if (SUCCEEDED(info->GetFileExtensions(length, list.data(), &length))) {
            list.resize(std::min<std::size_t>(list.size(), length ? length - 1 : 0));
            AddExtensions(list, found);
          }
        }
        item.Reset();
      }
    }
  }
  return found;
}

}  // namespace velmora

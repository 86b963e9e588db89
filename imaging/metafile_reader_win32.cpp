#include <windows.h>

#include <cstring>

#include "imaging/metafile_reader.h"
#include "platform/win32/scoped_handle.h"

namespace velmora {
namespace {

inline void DeleteEnhMetafileHandle(HENHMETAFILE h) { ::DeleteEnhMetaFile(h); }
inline void DeleteMetafileHandle(HMETAFILE h) { ::DeleteMetaFile(h); }
using ScopedEnhMetafile =
    ScopedHandle<HENHMETAFILE, NullInvalid<HENHMETAFILE, DeleteEnhMetafileHandle>>;
using ScopedMetafile = ScopedHandle<HMETAFILE, NullInvalid<HMETAFILE, DeleteMetafileHandle>>;

// Records played one by one: Windows' PlayEnhMetaFile and PlayMetaFile fail the whole file when a
// single record fails, where the picture around it still draws. The callbacks only count.
struct RecordTally {
  int drawing = 0;  // records other than the header and the end
  int played = 0;   // of those, the ones the system played
};

int CALLBACK PlayEnhRecord(HDC dc, HANDLETABLE* handles, const ENHMETARECORD* record, int count,
                           LPARAM tally) {
  const bool ok = ::PlayEnhMetaFileRecord(dc, handles, record, static_cast<UINT>(count));
  const bool drawing = record->iType != EMR_HEADER && record->iType != EMR_EOF;
  auto& t = *reinterpret_cast<RecordTally*>(tally);
  t.drawing += drawing;
  t.played += drawing && ok;
  return TRUE;
}

int CALLBACK PlayWmfRecord(HDC dc, HANDLETABLE* handles, METARECORD* record, int count,
                           LPARAM tally) {
  const bool ok = ::PlayMetaFileRecord(dc, handles, record, static_cast<UINT>(count));
  const bool drawing = record->rdFunction != 0;  // 0: the end record
  auto& t = *reinterpret_cast<RecordTally*>(tally);
  t.drawing += drawing;
  t.played += drawing && ok;
  return TRUE;
}

[[noreturn]] void Fail(const char* call) {
  throw PictureError(std::string("metafile: ") + call + " failed (system error " +
                     std::to_string(::GetLastError()) + ")");
}

}  // namespace

void PlayMetafile(std::span<const std::uint8_t> data, std::uint32_t width, std::uint32_t height,
                  std::uint8_t* bgra) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = static_cast<LONG>(width);
  info.bmiHeader.biHeight = -static_cast<LONG>(height);  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  ScopedMemoryDc dc(::CreateCompatibleDC(nullptr));
  if (!dc.Valid()) Fail("CreateCompatibleDC");
  void* bits = nullptr;
  ScopedGdiObject dib(::CreateDIBSection(dc.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!dib.Valid() || bits == nullptr) Fail("CreateDIBSection");
  RecordTally tally;
  BOOL enumerated = FALSE;
  {
    const ScopedSelection selected(dc.Get(), dib.Get());
    ::PatBlt(dc.Get(), 0, 0, static_cast<int>(width), static_cast<int>(height), WHITENESS);

    if (IsEnhancedMetafile(data)) {
      ScopedEnhMetafile emf(::SetEnhMetaFileBits(static_cast<UINT>(data.size()), data.data()));
      if (!emf.Valid()) Fail("SetEnhMetaFileBits");
      const RECT target{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
      enumerated = ::EnumEnhMetaFile(dc.Get(), emf.Get(), PlayEnhRecord, &tally, &target);
    } else {
      // The placeable header's bounds (or the records' own window) map onto the whole bitmap,
      // also when the records never set a window themselves.
      const MetafileWindow window = WmfWindow(data);
      const auto records = data.subspan(window.headerAt);
      ScopedMetafile wmf(::SetMetaFileBitsEx(static_cast<UINT>(records.size()), records.data()));
      if (!wmf.Valid()) Fail("SetMetaFileBitsEx");
      ::SetMapMode(dc.Get(), MM_ANISOTROPIC);
      ::SetWindowOrgEx(dc.Get(), window.left, window.top, nullptr);
      ::SetWindowExtEx(dc.Get(), window.width, window.height, nullptr);
      ::SetViewportOrgEx(dc.Get(), 0, 0, nullptr);
      ::SetViewportExtEx(dc.Get(), static_cast<int>(width), static_cast<int>(height), nullptr);
      enumerated =
          ::EnumMetaFile(dc.Get(), wmf.Get(), PlayWmfRecord, reinterpret_cast<LPARAM>(&tally));
    }
    ::GdiFlush();
  }
  // A file without drawing records is a blank picture, as the system plays it.
  if (!enumerated || (tally.drawing > 0 && tally.played == 0)) Fail("playing the metafile");

  const std::size_t size = std::size_t{width} * height * 4;
  std::memcpy(bgra, bits, size);
  for (std::size_t i = 3; i < size; i += 4) bgra[i] = 255;  // GDI leaves alpha at 0
}

}  // namespace velmora

#include "listwindow/wallpaper_list_window.h"

#include <algorithm>
#include <array>
#include <optional>

#include "base/scope_exit.h"
#include "listwindow/image_list_window.h"
#include "listwindow/thumbnail_frames.h"
#include "platform/win32/ansi_text.h"
#include "ui/dpi_scale.h"
#include "ui/scoped_gdi.h"

namespace velmora {

namespace {

VirtualListBinding::Model WallpaperModel(WallpaperList& list, std::function<int(int)> image) {
  VirtualListBinding::Model model;
  model.count = [&list] { return list.Count(); };
  model.selected = [&list](int i) { return list.Selected(i); };
  model.setSelected = [&list](int i, bool on) { list.SetSelected(i, on); };
  model.selectAll = [&list] { list.SelectAll(); };
  model.text = [&list](int i, int column) -> const std::string* {
    if (i < 0 || i >= list.Count()) return nullptr;
    const WallpaperEntry& entry = list.Item(i);
    return column == 0 ? &entry.caption : &entry.path;
  };
  model.image = std::move(image);
  return model;
}

void Polyline(HDC dc, const std::array<FramePoint, 5>& p, COLORREF shadow, COLORREF highlight) {
  ::SetDCPenColor(dc, shadow);
  ::MoveToEx(dc, p[0].x, p[0].y, nullptr);
  ::LineTo(dc, p[1].x, p[1].y);
  ::LineTo(dc, p[2].x, p[2].y);
  ::SetDCPenColor(dc, highlight);
  ::LineTo(dc, p[3].x, p[3].y);
  ::LineTo(dc, p[4].x, p[4].y);
}

}  // namespace

WallpaperListWindow::WallpaperListWindow(HWND list, WallpaperList& entries, TextCompare& text,
                                         std::function<int(int index)> image)
    : entries_(entries),
      binding_(list,
               WallpaperModel(entries,
                              [this, image = std::move(image)](int index) {
                                const int shown = image(index);
                                return images_ ? images_->SlotFor(shown) : -1;
                              }),
               text) {
  entries_.SetObserver(&binding_);
  binding_.ItemsReset();
}

WallpaperListWindow::~WallpaperListWindow() { entries_.SetObserver(nullptr); }

LRESULT WallpaperListWindow::OnNotify(NMHDR& header) {
  if (header.code == NM_CUSTOMDRAW) {
    auto& draw = reinterpret_cast<NMLVCUSTOMDRAW&>(header);
    if (draw.nmcd.dwDrawStage == CDDS_PREPAINT && images_) images_->PaintBegins();
    return ListView1AdvancedCustomDrawItem(draw);
  }
  return binding_.OnNotify(header);
}

// The list's own drawing of the entry follows, over the frames, but for its caption: the list
// sizes that by its own spacing and font, so a long or large one would run across the frames.
// The entry's caption is drawn after it, inside the wide frame.
LRESULT WallpaperListWindow::ListView1AdvancedCustomDrawItem(NMLVCUSTOMDRAW& draw) {
  HWND list = binding_.Control();
  if ((::GetWindowLongPtrA(list, GWL_STYLE) & LVS_TYPEMASK) != LVS_ICON) return CDRF_DODEFAULT;
  if (draw.nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
  if (draw.nmcd.dwDrawStage == CDDS_ITEMPOSTPAINT) return DrawCaption(draw);
  if (draw.nmcd.dwDrawStage != CDDS_ITEMPREPAINT) return CDRF_DODEFAULT;

  const int index = static_cast<int>(draw.nmcd.dwItemSpec);
  // The thumbnail box, in client coordinates as the list draws it: the image list's size centred
  // in the entry's icon rectangle (the item position's meaning differs between list versions).
  RECT icon{LVIR_ICON, 0, 0, 0};
  if (!::SendMessageA(list, LVM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&icon)))
    return CDRF_DODEFAULT;
  RECT label{LVIR_LABEL, 0, 0, 0};
  if (!::SendMessageA(list, LVM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&label)))
    return CDRF_DODEFAULT;
  RECT client{};
  ::GetClientRect(list, &client);
  int iw = kThumbnailWidth, ih = kThumbnailHeight;
  if (auto images =
          reinterpret_cast<HIMAGELIST>(::SendMessageA(list, LVM_GETIMAGELIST, LVSIL_NORMAL, 0)))
    ::ImageList_GetIconSize(images, &iw, &ih);
  const int left = icon.left + (icon.right - icon.left - iw) / 2;
  const int top = icon.top + (icon.bottom - icon.top - ih) / 2;
  const std::optional<ThumbnailFrames> frames =
      ThumbnailFramesAt(left, top, 0, client.bottom, iw, ih, static_cast<int>(dpi_));
  if (!frames) return CDRF_DODEFAULT;

  const HDC dc = draw.nmcd.hdc;
  {
    const ScopedSavedDc saved(dc);  // the brush and pen go back
    const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
    const COLORREF highlight = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    const RECT ring{frames->ring.Left, frames->ring.Top, frames->ring.Right, frames->ring.Bottom};
    ::FrameRect(dc, &ring, ::GetSysColorBrush(COLOR_BTNSHADOW));
    ::SelectObject(dc, ::GetStockObject(DC_PEN));
    Polyline(dc, frames->wide, shadow, highlight);
    Polyline(dc, frames->tight, shadow, highlight);
  }
  // Inside the wide frame's lines (the first point is its bottom left, the third its top right).
  captionBox_ = {frames->wide[0].x + 1, label.top, frames->wide[2].x, frames->wide[0].y};
  captionSave_ = ::SaveDC(dc);
  if (captionSave_) ::ExcludeClipRect(dc, label.left, label.top, label.right, label.bottom);
  return CDRF_NOTIFYPOSTPAINT;
}

// One line, cut short with an ellipsis; a selected entry's caption in the highlight colours
// whether or not the list has the focus (without it the list would draw the selection in the
// button face colour, which is also its background here).
LRESULT WallpaperListWindow::DrawCaption(NMLVCUSTOMDRAW& draw) {
  HWND list = binding_.Control();
  const HDC dc = draw.nmcd.hdc;
  if (!captionSave_) return CDRF_DODEFAULT;
  ::RestoreDC(dc, captionSave_);
  captionSave_ = 0;
  const int index = static_cast<int>(draw.nmcd.dwItemSpec);
  if (index < 0 || index >= entries_.Count()) return CDRF_DODEFAULT;
  const ScopedSavedDc saved(dc);
  if (auto font = reinterpret_cast<HFONT>(::SendMessageA(list, WM_GETFONT, 0, 0)))
    ::SelectObject(dc, font);
  TEXTMETRICA metrics{};
  ::GetTextMetricsA(dc, &metrics);
  const int inset = ScaleForDpi(2, dpi_);
  RECT line = captionBox_;
  line.bottom = std::min<LONG>(line.bottom, line.top + metrics.tmHeight + 2);
  if (line.right - line.left <= 2 * inset || line.bottom <= line.top) return CDRF_DODEFAULT;
  const bool selected = entries_.Selected(index);
  if (selected) ::FillRect(dc, &line, ::GetSysColorBrush(COLOR_HIGHLIGHT));
  ::SetBkMode(dc, TRANSPARENT);
  // The list's text colour, unless it is the default, which is no colour GDI takes.
  auto color = static_cast<COLORREF>(::SendMessageA(list, LVM_GETTEXTCOLOR, 0, 0));
  if (color == CLR_DEFAULT || color == CLR_NONE) color = ::GetSysColor(COLOR_WINDOWTEXT);
  ::SetTextColor(dc, selected ? ::GetSysColor(COLOR_HIGHLIGHTTEXT) : color);
  RECT text = line;
  ::InflateRect(&text, -inset, 0);
  const std::string& caption = entries_.Item(index).caption;
  ::DrawTextA(dc, caption.c_str(), static_cast<int>(caption.size()), &text,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
  const auto uiState = ::SendMessageA(list, WM_QUERYUISTATE, 0, 0);
  if ((draw.nmcd.uItemState & CDIS_FOCUS) && ::GetFocus() == list && !(uiState & UISF_HIDEFOCUS))
    ::DrawFocusRect(dc, &line);
  return CDRF_DODEFAULT;
}

std::vector<std::string> WallpaperListWindow::ReadDrop(HDROP drop) {
  const ScopeExit finish([drop] { ::DragFinish(drop); });
  std::vector<std::string> names;
  const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    const UINT length = ::DragQueryFileW(drop, i, nullptr, 0);
    std::wstring name(length + 1, L'\0');
    const UINT copied = ::DragQueryFileW(drop, i, name.data(), length + 1);
    name.resize(std::min(copied, length));
    // A file with no ANSI spelling is left out rather than kept under a name that is not its own.
    if (std::optional<std::string> path = AnsiPath(name)) names.push_back(std::move(*path));
  }
  return names;
}

}  // namespace velmora

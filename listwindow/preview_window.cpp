/*
 * Joins the preview and hover logic to their Win32 controls. Each class registers itself as its
 * logic's view when constructed and clears that on destruction, so the logic object must outlive
 * it. A changed picture only invalidates the image control; Draw later asks the logic for pixels
 * fitted to the rectangle being drawn.
 */
#include "listwindow/preview_window.h"

#include "ui/scoped_gdi.h"

namespace velmora {

PreviewWindow::PreviewWindow(HWND image, HWND imageInfo, HWND fileNameLabel,
                             WallpaperPreview& preview)
    : image_(image), imageInfo_(imageInfo), fileNameLabel_(fileNameLabel), preview_(preview) {
  preview_.SetView(this);
}

PreviewWindow::~PreviewWindow() { preview_.SetView(nullptr); }

void PreviewWindow::Draw(const DRAWITEMSTRUCT& item) {
  const RECT& r = item.rcItem;
  const PreviewSize size{r.right - r.left, r.bottom - r.top};
  // Refers to the preview's cached fit, which the next Fitted call may replace, so it is not kept
  // beyond this draw.
  const WallpaperPreview::Fit& fit = preview_.Fitted(size);
  const HDC dc = item.hDC;
  const TBitmap32& pixels = fit.pixels;
  const int x = r.left + fit.rect.Left, y = r.top + fit.rect.Top;
  {
    const ScopedSavedDc saved(dc);  // the clip goes back
    // Only the margins are filled, so the picture does not flicker through grey. A 1000 by 500
    // picture in a 200 by 150 control is 200 by 100, with a band of 25 rows above and below.
    if (!pixels.Empty()) ::ExcludeClipRect(dc, x, y, x + pixels.Width(), y + pixels.Height());
    ::FillRect(dc, &r, ::GetSysColorBrush(COLOR_BTNFACE));
  }
  if (pixels.Empty()) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = pixels.Width();
  info.bmiHeader.biHeight = -pixels.Height();  // rows top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  ::SetDIBitsToDevice(dc, x, y, static_cast<DWORD>(pixels.Width()),
                      static_cast<DWORD>(pixels.Height()), 0, 0, 0,
                      static_cast<UINT>(pixels.Height()), pixels.Bits(), &info, DIB_RGB_COLORS);
}

void PreviewWindow::SetImageInfo(const std::string& text) {
  ::SetWindowTextA(imageInfo_, text.c_str());
}

void PreviewWindow::SetFileNameLabel(const std::string& text) {
  ::SetWindowTextA(fileNameLabel_, text.c_str());
}

// No background erase is needed, because Draw covers the whole rectangle.
void PreviewWindow::PreviewChanged() { ::InvalidateRect(image_, nullptr, FALSE); }

PreviewSize PreviewWindow::PreviewControlSize() const {
  RECT r{};
  ::GetClientRect(image_, &r);
  return {r.right - r.left, r.bottom - r.top};
}

HoverWindow::HoverWindow(HWND window, ButtonHover& hover) : window_(window), hover_(hover) {
  hover_.SetView(this);
}

HoverWindow::~HoverWindow() { hover_.SetView(nullptr); }

void HoverWindow::RepaintButton(int id) {
  if (HWND button = ::GetDlgItem(window_, id)) ::InvalidateRect(button, nullptr, FALSE);
}

ScreenPoint HoverWindow::CursorPos() const {
  POINT p{};
  ::GetCursorPos(&p);
  return {p.x, p.y};
}

ScreenBounds HoverWindow::MainWindowBounds() const {
  RECT r{};
  ::GetWindowRect(window_, &r);
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

}  // namespace velmora

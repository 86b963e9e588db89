#include "wallpaper/monitor_layout.h"

#include <algorithm>
#include <cstring>

namespace velmora {

namespace {

int Wrap(int value, int extent) {
  const int r = value % extent;
  return r < 0 ? r + extent : r;
}

}  // namespace

MonitorLayout ArrangeMonitors(std::vector<MonitorRect> monitors) {
  std::erase_if(monitors,
                [](const MonitorRect& m) { return m.right <= m.left || m.bottom <= m.top; });
  MonitorLayout layout;
  if (monitors.empty()) return layout;
  auto primary = std::find_if(monitors.begin(), monitors.end(),
                              [](const MonitorRect& m) { return m.primary; });
  if (primary == monitors.end()) primary = monitors.begin();
  std::rotate(monitors.begin(), primary, primary + 1);
  std::stable_sort(monitors.begin() + 1, monitors.end(),
                   [](const MonitorRect& a, const MonitorRect& b) {
                     return a.left != b.left ? a.left < b.left : a.top < b.top;
                   });
  layout.originX = monitors.front().left;
  layout.originY = monitors.front().top;
  layout.bounds = monitors.front();
  layout.bounds.primary = false;
  for (const MonitorRect& m : monitors) {
    layout.bounds.left = std::min(layout.bounds.left, m.left);
    layout.bounds.top = std::min(layout.bounds.top, m.top);
    layout.bounds.right = std::max(layout.bounds.right, m.right);
    layout.bounds.bottom = std::max(layout.bounds.bottom, m.bottom);
  }
  layout.monitors = std::move(monitors);
  return layout;
}

void CopyClipped(const TBitmap32& from, TBitmap32& to, int x, int y) {
  const int left = std::max(x, 0), right = std::min(x + from.Width(), to.Width());
  const int top = std::max(y, 0), bottom = std::min(y + from.Height(), to.Height());
  if (left >= right || top >= bottom) return;
  const std::size_t bytes = static_cast<std::size_t>(right - left) * 4;
  for (int row = top; row < bottom; ++row)
    std::memcpy(to.ScanLine(row) + static_cast<std::size_t>(left) * 4,
                from.ScanLine(row - y) + static_cast<std::size_t>(left - x) * 4, bytes);
}

void PlaceWrapped(const TBitmap32& picture, const MonitorRect& area, const MonitorLayout& layout,
                  TBitmap32& wallpaper) {
  const int w = wallpaper.Width(), h = wallpaper.Height();
  if (w == 0 || h == 0) return;
  const int x = Wrap(area.left - layout.originX, w), y = Wrap(area.top - layout.originY, h);
  // A picture that runs past the right or bottom edge goes on at the left or top.
  for (int dx : {0, -w})
    for (int dy : {0, -h}) CopyClipped(picture, wallpaper, x + dx, y + dy);
}

}  // namespace velmora

// The one layout helper of the windows: a window hands in its control table and its fonts, and
// keeps only its frame (the areas its controls are placed in). The helper creates the controls,
// makes the fonts for the window's DPI, places the controls at every size and DPI, and keeps the
// tab order in reading order of where the controls are.
//
// Life: Create() in WM_CREATE with the window's tables (static, not copied); SetDpi() then and on
// each DPI change, and Place() whenever the frame changes.
#pragma once

#include <windows.h>

#include <functional>
#include <span>
#include <vector>

#include "platform/win32/scoped_handle.h"
#include "ui/control_table.h"
#include "ui/dpi_scale.h"

namespace velmora {

struct FontSpec {
  const char* face = nullptr;  // none: the system's message font
  int height = 0;              // pixels at 96 DPI
  bool bold = false;
};

class ControlLayout {
 public:
  // Creates the table's controls. Throws PlatformError.
  void Create(HWND parent, std::span<const ControlSpec> table, std::span<const FontSpec> fonts);
  // Makes the fonts for `dpi` and gives each control its own.
  void SetDpi(UINT dpi);
  // Places the controls (see PlaceControls); the tab order then follows their reading order.
  void Place(const std::function<RECT(int area)>& areaRect,
             const std::function<RECT(int area)>& roomRect = nullptr);
  // Places the controls of a window that has one area, its client rectangle.
  void Place() {
    Place([](int) { return RECT{}; });
  }

  HFONT Font(int index) const;
  const ControlSpec* Find(int id) const { return FindControl(table_, id); }
  UINT Dpi() const { return dpi_; }

 private:
  void OrderTabStops();

  std::span<const ControlSpec> table_;
  std::span<const FontSpec> fontSpecs_;
  std::vector<ScopedFont> fonts_;
  HWND parent_ = nullptr;
  UINT dpi_ = kBaseDpi;
  UINT orderedAt_ = 0;  // the DPI the tab order was last made for
};

// The order in which a reader meets the rectangles: columns left to right, each from top to
// bottom, and the controls of a row left to right. Rectangles that share neither a column nor a
// row gap go by their top, then their left edge. Returns indices into `rects`.
std::vector<std::size_t> ReadingOrder(std::span<const RECT> rects);

}  // namespace velmora

/*
 * Creates a window's controls from its table, gives them fonts, places them and sorts their tab
 * order. Create stores the table and font list; SetDpi must come before the first Place, because
 * placing measures captions in the controls' fonts. When the DPI differs from that of the last
 * sorting, Place also rearranges the z-order from the rectangles the controls then have.
 * ReadingOrder sorts by geometry alone, splitting the rectangles again and again at the gaps
 * between them.
 */
#include "ui/control_layout.h"

#include <commctrl.h>

#include <algorithm>
#include <climits>

#include "ui/ui_font.h"

namespace velmora {

namespace {

using Group = std::vector<std::size_t>;

// Splits `items` into runs along one axis (across: left to right, else top to bottom) at every
// gap that no rectangle crosses.
std::vector<Group> Runs(Group items, std::span<const RECT> rects, bool across) {
  const auto low = [&](std::size_t i) { return across ? rects[i].left : rects[i].top; };
  const auto high = [&](std::size_t i) { return across ? rects[i].right : rects[i].bottom; };
  std::stable_sort(items.begin(), items.end(),
                   [&](std::size_t a, std::size_t b) { return low(a) < low(b); });
  std::vector<Group> runs;
  LONG end = LONG_MIN;
  for (std::size_t i : items) {
    // Edges that touch count as a gap: 0-50, 40-90 and 90-120 give two runs, the first two
    // rectangles together.
    if (runs.empty() || low(i) >= end) runs.emplace_back();
    runs.back().push_back(i);
    // An earlier rectangle may reach further than this one.
    end = std::max(end, high(i));
  }
  return runs;
}

void AppendInReadingOrder(Group items, std::span<const RECT> rects, Group& order) {
  if (items.size() <= 1) {
    order.insert(order.end(), items.begin(), items.end());
    return;
  }
  // Columns are tried before rows: a two by two grid is read down its left column, then down its
  // right. With at least two runs, each is smaller than `items`, so the recursion ends.
  for (bool across : {true, false}) {
    std::vector<Group> runs = Runs(items, rects, across);
    if (runs.size() < 2) continue;
    for (Group& run : runs) AppendInReadingOrder(std::move(run), rects, order);
    return;
  }
  std::stable_sort(items.begin(), items.end(), [&](std::size_t a, std::size_t b) {
    return rects[a].top != rects[b].top ? rects[a].top < rects[b].top
                                        : rects[a].left < rects[b].left;
  });
  order.insert(order.end(), items.begin(), items.end());
}

bool IsRadioButton(const ControlSpec& spec) {
  const DWORD type = spec.style & BS_TYPEMASK;
  return lstrcmpiA(spec.className, WC_BUTTONA) == 0 &&
         (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON);
}

}  // namespace

std::vector<std::size_t> ReadingOrder(std::span<const RECT> rects) {
  Group all(rects.size());
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
  Group order;
  AppendInReadingOrder(std::move(all), rects, order);
  return order;
}

void ControlLayout::Create(HWND parent, std::span<const ControlSpec> table,
                           std::span<const FontSpec> fonts) {
  parent_ = parent;
  table_ = table;
  fontSpecs_ = fonts;
  // Zero is no real DPI, so the next Place sorts the tab order.
  orderedAt_ = 0;
  CreateControls(parent, table_);
}

void ControlLayout::SetDpi(UINT dpi) {
  dpi_ = dpi;
  fonts_.clear();
  // A control's font number in the table is a position in this list, so the order of the specs is
  // kept.
  for (const FontSpec& spec : fontSpecs_)
    fonts_.push_back(spec.face ? MakeFont(spec.face, spec.height, spec.bold, dpi)
                               : MakeMessageFont(dpi));
  std::vector<HFONT> handles;
  for (const ScopedFont& font : fonts_) handles.push_back(font.Get());
  SetControlFonts(parent_, table_, handles);
}

HFONT ControlLayout::Font(int index) const {
  return index >= 0 && static_cast<std::size_t>(index) < fonts_.size() ? fonts_[index].Get()
                                                                       : nullptr;
}

void ControlLayout::Place(const std::function<RECT(int area)>& areaRect,
                          const std::function<RECT(int area)>& roomRect) {
  PlaceControls(parent_, table_, areaRect, dpi_, roomRect);
  // Resizing at the same DPI keeps the order. Sorting comes after placing since it reads the
  // controls' actual rectangles.
  if (orderedAt_ == dpi_) return;
  OrderTabStops();
  orderedAt_ = dpi_;
}

// Tab follows the z-order. A radio group moves as a whole, since the arrow keys go through its
// buttons in z-order; a control that is no tab stop (a label, an edit's spin buttons) keeps its
// place behind the stop before it in the table.
void ControlLayout::OrderTabStops() {
  struct Unit {
    std::vector<HWND> controls;
    RECT rect{};
    bool stop = false;
  };
  std::vector<Unit> units;
  bool inRadioGroup = false;
  for (const ControlSpec& spec : table_) {
    HWND control = ::GetDlgItem(parent_, spec.id);
    if (!control) continue;
    const auto style = static_cast<DWORD>(::GetWindowLongPtrA(control, GWL_STYLE));
    const bool radio = IsRadioButton(spec);
    const bool stop = radio || (style & WS_TABSTOP);
    // A label, an edit, its spin buttons and two radio buttons, the first with WS_GROUP, make
    // three units: the label, the edit with its spin buttons, and the pair.
    const bool joins = !units.empty() && (!stop || (radio && inRadioGroup && !(style & WS_GROUP)));
    if (!joins) units.emplace_back();
    Unit& unit = units.back();
    unit.controls.push_back(control);
    if (stop) {
      // Only stops change this, so a label between two radio buttons does not split their group.
      inRadioGroup = radio;
      RECT r{};
      ::GetWindowRect(control, &r);
      if (unit.stop)
        ::UnionRect(&unit.rect, &unit.rect, &r);
      else
        unit.rect = r;
      unit.stop = true;
    }
  }
  // Controls ahead of the first stop keep the lead.
  std::vector<const Unit*> sequence;
  std::vector<RECT> rects;
  std::vector<const Unit*> stops;
  for (const Unit& unit : units) {
    if (!unit.stop) {
      sequence.push_back(&unit);
      continue;
    }
    stops.push_back(&unit);
    rects.push_back(unit.rect);
  }
  for (std::size_t i : ReadingOrder(rects)) sequence.push_back(stops[i]);

  // Each control goes right behind the one before, so the sequence becomes the z-order from the
  // top.
  HWND after = HWND_TOP;
  for (const Unit* unit : sequence)
    for (HWND control : unit->controls) {
      ::SetWindowPos(control, after, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
      after = control;
    }
}

}  // namespace velmora

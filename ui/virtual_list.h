// A virtual (owner-data) list view over a model: the control asks for captions and images by
// index, and holds no items of its own. Selection flows both ways: the model holds it, and what
// the user changes in the control (click, Ctrl/Shift-click, Ctrl+A, keys) is passed to the model
// once per item whose flag changes. Changes of the model reach the control through ListObserver.
//
// Life: made once the control exists, registered as the model's observer by its owner, who
// unregisters it before the control goes. UI thread only.
#pragma once

#include <windows.h>
// The headers below need windows.h first.
#include <commctrl.h>

#include <functional>
#include <string>

#include "core/wallpaper_list.h"
#include "platform/text.h"

namespace velmora {

class VirtualListBinding : public ListObserver {
 public:
  struct Model {
    std::function<int()> count;
    std::function<bool(int)> selected;
    std::function<void(int, bool)> setSelected;
    // Selects every item as one change; optional (else item by item).
    std::function<void()> selectAll;
    // The text of an item's column (0: caption, 1: path); null when there is none.
    std::function<const std::string*(int index, int column)> text;
    // The item's image index, asked when the control draws it; -1 for none.
    std::function<int(int index)> image;
  };
  VirtualListBinding(HWND list, Model model, TextCompare& compare)
      : list_(list), model_(std::move(model)), compare_(compare) {}

  ~VirtualListBinding() override;
  VirtualListBinding(const VirtualListBinding&) = delete;
  VirtualListBinding& operator=(const VirtualListBinding&) = delete;

  HWND Control() const { return list_; }

  void ItemsReset() override;
  void ItemChanged(int index) override;

  // While held, the control is brought in step once, when the outermost hold ends.
  void BeginHold() { ++holds_; }
  void EndHold();

  // Answers the control's notifications (display info, type-ahead, selection changes).
  LRESULT OnNotify(NMHDR& header);

 private:
  static constexpr UINT_PTR kArrangeTimer = 0x7E1A;  // clear of the list view's own timers
  static constexpr UINT kArrangeEveryMs = 50;
  static constexpr char kBindingProperty[] = "VelmoraListBinding";
  void ArrangeForCount(int count);
  static void CALLBACK ArrangeLater(HWND list, UINT, UINT_PTR id, DWORD);
  // The control changed the selection of items first..last (-1: every item).
  void ControlSelected(int first, int last, bool selected);
  void SetState(int index, bool selected);
  int FindCaption(const NMLVFINDITEMA& find);

  HWND list_;
  Model model_;
  TextCompare& compare_;
  bool syncing_ = false;
  int holds_ = 0;
  bool pending_ = false;
  int arrangedCount_ = 0;  // the count the control last laid its entries out for
  ULONGLONG arrangedAt_ = 0;
  bool arrangeTimer_ = false;
};

// Holds a binding for a scope.
class ScopedListHold {
 public:
  explicit ScopedListHold(VirtualListBinding& binding) : binding_(binding) { binding_.BeginHold(); }
  ~ScopedListHold() { binding_.EndHold(); }
  ScopedListHold(const ScopedListHold&) = delete;
  ScopedListHold& operator=(const ScopedListHold&) = delete;

 private:
  VirtualListBinding& binding_;
};

}  // namespace velmora

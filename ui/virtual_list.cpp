/*
 * Keeps a virtual list view and its model in step in both directions. Model changes arrive through
 * ItemsReset and ItemChanged, which set the control's item count and selection states; the
 * control's questions and selection changes arrive through OnNotify and end in the model's
 * functions. The shared flag syncing_ breaks the loop between the two, since each direction makes
 * the other side report back. Holds postpone the model's direction only, and end in a single
 * ItemsReset.
 */
#include "ui/virtual_list.h"

#include <algorithm>

namespace velmora {

namespace {

// Restores the former value instead of false, so that a guard nested in another, such as a reset
// caused by a selection change, does not lift the outer one early.
struct Syncing {
  explicit Syncing(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
  ~Syncing() { flag_ = was_; }
  Syncing(const Syncing&) = delete;
  Syncing& operator=(const Syncing&) = delete;
  bool& flag_;
  bool was_;
};

void CopyText(const std::string& text, char* buffer, int size) {
  if (buffer && size > 0) ::lstrcpynA(buffer, text.c_str(), size);
}

void CopyText(const std::string& text, wchar_t* buffer, int size) {
  if (!buffer || size <= 0) return;
  // One cell is kept back for the terminator; an empty text converts to 0 characters and gives an
  // empty string.
  const int n = ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), buffer,
                                      size - 1);
  buffer[std::max(0, n)] = L'\0';
}

// Answers a list view's question for an item's text or image (LVITEMA or LVITEMW).
template <typename Item, typename Model>
void FillDisplayInfo(Item& item, const Model& model) {
  // An index outside the model is left unanswered, so the model's functions never see it from
  // here.
  if (item.iItem < 0 || item.iItem >= model.count()) return;
  if ((item.mask & LVIF_TEXT) && model.text)
    if (const std::string* t = model.text(item.iItem, item.iSubItem))
      CopyText(*t, item.pszText, item.cchTextMax);
  if (item.mask & LVIF_IMAGE) item.iImage = model.image ? model.image(item.iItem) : -1;
}

}  // namespace

void VirtualListBinding::ItemsReset() {
  if (holds_ > 0) {
    pending_ = true;
    return;
  }
  Syncing guard(syncing_);
  const int count = model_.count();
  ::SendMessageA(list_, LVM_SETITEMCOUNT, count, LVSICF_NOSCROLL);
  ArrangeForCount(count);
  // Index -1 sets all items with one message, so only the exceptions cost one each. With 3 of 1000
  // selected, everything is cleared, three items are set and the loop stops after the third; with
  // all selected, the single message does it.
  int selected = 0;
  for (int i = 0; i < count; ++i) selected += model_.selected(i) ? 1 : 0;
  SetState(-1, count > 0 && selected == count);
  if (selected < count)
    for (int i = 0; i < count && selected > 0; ++i)
      if (model_.selected(i)) {
        SetState(i, true);
        --selected;
      }
  ::InvalidateRect(list_, nullptr, TRUE);
}

VirtualListBinding::~VirtualListBinding() {
  // The timer callback finds the binding through the window property, so both must go before the
  // object does.
  if (arrangeTimer_) ::KillTimer(list_, kArrangeTimer);
  ::RemovePropA(list_, kBindingProperty);
}

// An icon view places only the entries it knew; a new count needs the places made again, or the
// new entries pile up in the first one and stay out of the scroll range. A batch is laid out at
// once; entries that arrive one by one (a scan) are laid out at most every 50 ms.
void VirtualListBinding::ArrangeForCount(int count) {
  if (count == arrangedCount_ || (::GetWindowLongPtrA(list_, GWL_STYLE) & LVS_TYPEMASK) != LVS_ICON)
    return;
  if (count == arrangedCount_ + 1 && ::GetTickCount64() - arrangedAt_ < kArrangeEveryMs) {
    if (!arrangeTimer_) {
      ::SetPropA(list_, kBindingProperty, this);
      // A timer callback gets no pointer of the caller's, hence the property set just before.
      arrangeTimer_ = ::SetTimer(list_, kArrangeTimer, kArrangeEveryMs, &ArrangeLater) != 0;
    }
    return;
  }
  ::SendMessageA(list_, LVM_ARRANGE, LVA_DEFAULT, 0);
  ::SendMessageA(list_, LVM_SETITEMCOUNT, count, 0);  // the scroll range of the new places
  arrangedCount_ = count;
  arrangedAt_ = ::GetTickCount64();
}

void CALLBACK VirtualListBinding::ArrangeLater(HWND list, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(list, id);
  auto* self = static_cast<VirtualListBinding*>(::GetPropA(list, kBindingProperty));
  if (!self) return;
  self->arrangeTimer_ = false;
  // Makes the last layout look long past, so that ArrangeForCount lays out now instead of starting
  // the timer again.
  self->arrangedAt_ = 0;
  self->ArrangeForCount(self->model_.count());
}

void VirtualListBinding::ItemChanged(int index) {
  if (holds_ > 0) {
    pending_ = true;
    return;
  }
  if (index < 0 || index >= model_.count()) return;
  // While syncing_ is set, the selection is already being brought in step further up the call
  // stack, so the item is only redrawn.
  if (!syncing_) {
    Syncing guard(syncing_);
    const bool selected = model_.selected(index);
    const bool shown = ::SendMessageA(list_, LVM_GETITEMSTATE, index, LVIS_SELECTED) != 0;
    if (selected != shown) SetState(index, selected);
  }
  ::SendMessageA(list_, LVM_REDRAWITEMS, index, index);
}

void VirtualListBinding::EndHold() {
  // An EndHold without a matching BeginHold does nothing, and a hold during which nothing changed
  // causes no reset.
  if (holds_ > 0 && --holds_ == 0 && pending_) {
    pending_ = false;
    ItemsReset();
  }
}

void VirtualListBinding::ControlSelected(int first, int last, bool selected) {
  if (syncing_) return;
  Syncing guard(syncing_);
  const int count = model_.count();
  if (first < 0) {
    // The guard is still in force while selectAll runs, so selection notifications it sets off are
    // ignored. Clearing every item has no such shortcut and goes through the loop below.
    if (selected && model_.selectAll) return model_.selectAll();
    first = 0;
    last = count - 1;
  }
  for (int i = first; i <= last && i < count; ++i)
    if (model_.selected(i) != selected) model_.setSelected(i, selected);
}

void VirtualListBinding::SetState(int index, bool selected) {
  LVITEMA item{};
  item.stateMask = LVIS_SELECTED;
  item.state = selected ? LVIS_SELECTED : 0;
  ::SendMessageA(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(&item));
}

// Type-ahead: the next caption from the start item on that begins with the typed text.
int VirtualListBinding::FindCaption(const NMLVFINDITEMA& find) {
  if (!(find.lvfi.flags & (LVFI_STRING | LVFI_PARTIAL)) || !find.lvfi.psz || !model_.text)
    return -1;
  const std::string typed = find.lvfi.psz;
  const int count = model_.count();
  // Wraps around once: with 5 items and a start of 3, the order is 3, 4, 0, 1, 2. An empty list
  // never enters the loop, so the modulo cannot divide by zero. Only as much of the caption as was
  // typed is compared, so "su" finds "Sunset".
  for (int k = 0; k < count; ++k) {
    const int i = (std::max(0, find.iStart) + k) % count;
    const std::string* caption = model_.text(i, 0);
    if (caption && compare_.CompareNoCase(caption->substr(0, typed.size()), typed) == 0) return i;
  }
  return -1;
}

LRESULT VirtualListBinding::OnNotify(NMHDR& header) {
  switch (header.code) {
    case LVN_GETDISPINFOA:
      FillDisplayInfo(reinterpret_cast<NMLVDISPINFOA&>(header).item, model_);
      return 0;
    case LVN_GETDISPINFOW:
      FillDisplayInfo(reinterpret_cast<NMLVDISPINFOW&>(header).item, model_);
      return 0;
    case LVN_ODFINDITEMA:
      return FindCaption(reinterpret_cast<NMLVFINDITEMA&>(header));
    case LVN_ITEMCHANGED: {
      const auto& change = reinterpret_cast<NMLISTVIEW&>(header);
      // The exclusive or keeps only bits that differ, so a mere focus change does not reach the
      // model.
      if ((change.uChanged & LVIF_STATE) && ((change.uOldState ^ change.uNewState) & LVIS_SELECTED))
        ControlSelected(change.iItem, change.iItem, (change.uNewState & LVIS_SELECTED) != 0);
      return 0;
    }
    case LVN_ODSTATECHANGED: {
      // An owner-data list reports a range selected together in this one notification, with both
      // ends included.
      const auto& change = reinterpret_cast<NMLVODSTATECHANGE&>(header);
      if ((change.uOldState ^ change.uNewState) & LVIS_SELECTED)
        ControlSelected(change.iFrom, change.iTo, (change.uNewState & LVIS_SELECTED) != 0);
      return 0;
    }
    default:
      return 0;
  }
}

}  // namespace velmora

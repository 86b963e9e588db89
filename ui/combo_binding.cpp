#include "ui/combo_binding.h"

#include <string>

namespace velmora {

ComboBoxBinding::ComboBoxBinding(HWND combo, CollectionCombo& model,
                                 std::function<void(int)> select)
    : combo_(combo), model_(model), select_(std::move(select)) {
  model_.onChange = [this](const ComboChange& change) { Changed(change); };
  Changed({ComboChange::Kind::Reset});
}

ComboBoxBinding::~ComboBoxBinding() { model_.onChange = nullptr; }

void ComboBoxBinding::Refill() {
  // The box keeps its entries in wide characters: no more of them than the ANSI bytes.
  std::size_t bytes = 0;
  for (const std::string& name : model_.Items()) bytes += (name.size() + 1) * sizeof(wchar_t);
  ::SendMessageA(combo_, WM_SETREDRAW, FALSE, 0);
  ::SendMessageA(combo_, CB_RESETCONTENT, 0, 0);
  // Straight into the box's own list, which holds the entries: the box would pass every one
  // on, twice the messages for 100,000 names at start.
  COMBOBOXINFO parts{};
  parts.cbSize = sizeof parts;
  HWND list = ::GetComboBoxInfo(combo_, &parts) && parts.hwndList ? parts.hwndList : nullptr;
  const bool direct =
      list && ::SendMessageA(list, LB_INITSTORAGE, static_cast<WPARAM>(model_.Count()),
                             static_cast<LPARAM>(bytes)) != LB_ERRSPACE;
  if (!direct)
    ::SendMessageA(combo_, CB_INITSTORAGE, static_cast<WPARAM>(model_.Count()),
                   static_cast<LPARAM>(bytes));
  for (int i = 0; i < model_.Count(); ++i)
    ::SendMessageA(direct ? list : combo_, direct ? LB_INSERTSTRING : CB_INSERTSTRING,
                   static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(model_.Item(i).c_str()));
  ::SendMessageA(combo_, WM_SETREDRAW, TRUE, 0);
  ::InvalidateRect(combo_, nullptr, TRUE);
}

void ComboBoxBinding::Changed(const ComboChange& change) {
  if (!combo_) return;
  const auto insert = [&](int i) {
    ::SendMessageA(combo_, CB_INSERTSTRING, static_cast<WPARAM>(i),
                   reinterpret_cast<LPARAM>(model_.Item(i).c_str()));
  };
  using Kind = ComboChange::Kind;
  const int shown = static_cast<int>(::SendMessageA(combo_, CB_GETCOUNT, 0, 0));
  const int count = model_.Count(), at = change.index;
  bool inStep = false;  // the control holds the model as it was before this change
  switch (change.kind) {
    case Kind::Inserted:
      inStep = shown + 1 == count && at >= 0 && at <= shown;
      break;
    case Kind::Deleted:
      inStep = shown - 1 == count && at >= 0 && at < shown;
      break;
    case Kind::Replaced:
      inStep = shown == count && at >= 0 && at < shown;
      break;
    case Kind::Selection:
      inStep = shown == count;
      break;
    case Kind::Reset:
      break;
  }
  if (!inStep) {
    Refill();
  } else if (change.kind == Kind::Inserted) {
    insert(at);
  } else if (change.kind == Kind::Deleted || change.kind == Kind::Replaced) {
    ::SendMessageA(combo_, CB_DELETESTRING, static_cast<WPARAM>(at), 0);
    if (change.kind == Kind::Replaced) insert(at);
  }
  if (::SendMessageA(combo_, CB_GETCURSEL, 0, 0) != model_.ItemIndex())
    ::SendMessageA(combo_, CB_SETCURSEL, static_cast<WPARAM>(model_.ItemIndex()), 0);
}

void ComboBoxBinding::OnCommand(int code) {
  // A selection in the closed box (each key step) switches at once; one made while the list is
  // open switches when it closes. Code's own CB_SETCURSEL sends neither.
  const bool dropped = ::SendMessageA(combo_, CB_GETDROPPEDSTATE, 0, 0) != 0;
  if (!(code == CBN_SELCHANGE && !dropped) && code != CBN_CLOSEUP) return;
  const int index = static_cast<int>(::SendMessageA(combo_, CB_GETCURSEL, 0, 0));
  if (index >= 0 && index != model_.ItemIndex()) select_(index);
  // A selection that did not switch (or waits) shows the shown entry again.
  Changed({ComboChange::Kind::Selection});
}

}  // namespace velmora

// A drop-down list box over the collection model: the control holds a copy of the names, which
// follows every change the model tells, one entry at a time, and is refilled at once (straight
// into the box's own list) when the change is a reset or the copy is out of step. The user's
// selection goes to the owner's callback; what the model then selects is shown.
//
// Life: made once the control exists; it follows the model from then until it is destroyed,
// which its owner does before the control goes. UI thread only.
#pragma once

#include <windows.h>

#include <functional>

#include "core/collection_combo.h"

namespace velmora {

class ComboBoxBinding {
 public:
  // `select` is asked to switch to an entry the user chose that the model has not selected.
  ComboBoxBinding(HWND combo, CollectionCombo& model, std::function<void(int)> select);
  ~ComboBoxBinding();
  ComboBoxBinding(const ComboBoxBinding&) = delete;
  ComboBoxBinding& operator=(const ComboBoxBinding&) = delete;

  HWND Control() const { return combo_; }

  // Follows one change of the model.
  void Changed(const ComboChange& change);
  // Answers the control's WM_COMMAND notifications.
  void OnCommand(int code);

 private:
  void Refill();

  HWND combo_;
  CollectionCombo& model_;
  std::function<void(int)> select_;
};

}  // namespace velmora

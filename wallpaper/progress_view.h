// What the change cycle asks of the loading progress window `TProgress` (its Win32 window, or a
// test's fake). The window is created hidden at start-up and kept for the whole run; every call is
// on the UI thread.
#pragma once

#include <cstdint>

namespace velmora {

class ProgressView {
 public:
  virtual ~ProgressView() = default;
  // Visible and brought to the front.
  virtual void ShowProgress() = 0;
  // Draws the whole window now, without waiting for the message loop.
  virtual void RepaintProgressNow() = 0;
  // `ProgressBar`'s position, 0..100, drawn at once.
  virtual void SetProgressPosition(std::uint8_t percentDone) = 0;
  virtual void HideProgress() = 0;
};

}  // namespace velmora

// `TOptions`, the Options dialog: created hidden at start-up (its creation runs TOptions's
// FormCreate), shown modally by the main window's "Options..." and the tray menu. Its controls
// show TOptions's models and hand every change of the user to them at once; there is no Cancel.
#pragma once

#include <windows.h>

#include <memory>

#include "settings/options_form.h"
#include "ui/base_window.h"

namespace velmora {

class Win32MessagePump;

// Control ids. A radio group's buttons are its id + the item's index.
enum OptionsControlId : int {
  kIdRadio1 = 2100,
  kIdRadio2 = 2200,
  kIdRadio3 = 2300,
  kIdRadio3Words = 2310,  // the unit words after Radio3's spin edits, + the item's index
  kIdRadio4 = 2400,
  kIdRadio5 = 2450,
  kIdSpin1 = 2501,  // the spin edits' edit boxes
  kIdSpin2 = 2502,
  kIdSpin3 = 2503,
  kIdSpin1Buttons = 2511,  // their up-down buttons
  kIdSpin2Buttons = 2512,
  kIdSpin3Buttons = 2513,
  kIdCheck1 = 2601,
  kIdCheck2 = 2602,
  kIdCheck3 = 2603,
  kIdHotKey1 = 2701,
  kIdColorEdit = 2702,
  kIdColorLabel = 2703,
  kIdOptionsClose = 2704,  // `LMDButton1`
};

// Creates the dialog hidden, owned by `owner`, and runs `form`'s FormCreate through `guard`.
// `guard` and `form` outlive the window. Throws PlatformError.
std::unique_ptr<DialogWindow> CreateOptionsWindow(MessageGuard& guard, TOptions& form,
                                                  Win32MessagePump& pump, HWND owner);

}  // namespace velmora

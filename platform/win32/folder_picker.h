// The folder picker behind Win32Dialogs::BrowseForFolder, in wide text: the shell's item dialog in
// its folder mode, or the older folder browser where that dialog cannot be made.
#pragma once

#include <windows.h>
// The headers below need windows.h first.
#include <objbase.h>

#include <optional>
#include <string>

namespace velmora {

using CreateInstanceCall = decltype(&::CoCreateInstance);

// Modal to `owner`; starts in `start` when it is an existing folder. The chosen file-system folder,
// or nullopt when the user cancelled. `create` makes the item dialog, so that tests can refuse it.
std::optional<std::wstring> PickFolder(HWND owner, const std::wstring& title,
                                       const std::wstring& start,
                                       CreateInstanceCall create = &::CoCreateInstance);

}  // namespace velmora

// The entries a real combo box holds, in its order, as a screen reader reads them.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace velmora {

inline std::vector<std::string> ComboEntries(HWND combo) {
  std::vector<std::string> out;
  const int count = static_cast<int>(::SendMessageA(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    std::string text(static_cast<std::size_t>(::SendMessageA(combo, CB_GETLBTEXTLEN, i, 0)), ' ');
    ::SendMessageA(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text.data()));
    out.push_back(text);
  }
  return out;
}

}  // namespace velmora

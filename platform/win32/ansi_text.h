// The one crossing between the system's UTF-16 and the ANSI code page bytes that the program
// holds. Every wide call of the platform goes through these, so that no text is ever stored with
// a '?' or a best-fit letter in place of what the system spells.
//
// The code page is a parameter (CP_ACP: the system's ANSI code page) so that tests can pick one,
// and the converter can be swapped so that tests see the arguments each code page is given.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace velmora {

using WideToMultiByteCall = decltype(&::WideCharToMultiByte);

// The text in the code page when every character converts exactly; nullopt when one would become
// a substitute or a look-alike. Empty text converts to empty text.
std::optional<std::string> LosslessAnsi(std::wstring_view text, UINT codePage = CP_ACP,
                                        WideToMultiByteCall convert = &::WideCharToMultiByte);

// ANSI code page bytes as UTF-16 (bytes no character has become U+FFFD or the code page's default).
std::wstring WideFromAnsi(std::string_view text, UINT codePage = CP_ACP);

// A path's ANSI spelling: the whole path when it converts without loss, else the same path with
// each part that does not convert replaced by its short 8.3 name (asked of the file system for
// that part alone); nullopt when such a part has no short name, or none that converts.
std::optional<std::string> AnsiPath(const std::wstring& path, UINT codePage = CP_ACP);

// One name inside `folder` (a wide path ending in a backslash): the name itself when it converts
// without loss, else its short 8.3 name; nullopt when it has neither.
std::optional<std::string> AnsiNameIn(const std::wstring& folder, const std::wstring& name,
                                      UINT codePage = CP_ACP);

}  // namespace velmora

#include <windows.h>
// The headers below need windows.h first.
#include <cderr.h>
#include <commdlg.h>
#include <shlobj.h>

#include <cstring>
#include <vector>

#include "base/path.h"
#include "platform/win32/scoped_handle.h"
#include "platform/win32/win32_platform.h"

namespace velmora {

namespace {

// The program's window that the dialog belongs to, so that it is modal to it.
HWND DialogOwner() { return ::GetActiveWindow(); }

void CloseFind(HANDLE find) { ::FindClose(find); }

// Disables this thread's shown, enabled top-level windows but `keep` for its lifetime.
class OtherWindowsDisabled {
 public:
  explicit OtherWindowsDisabled(HWND keep) : keep_(keep) {
    ::EnumThreadWindows(::GetCurrentThreadId(), &OtherWindowsDisabled::Visit,
                        reinterpret_cast<LPARAM>(this));
    for (HWND window : disabled_) ::EnableWindow(window, FALSE);
  }
  ~OtherWindowsDisabled() {
    for (HWND window : disabled_)
      if (::IsWindow(window)) ::EnableWindow(window, TRUE);
  }
  OtherWindowsDisabled(const OtherWindowsDisabled&) = delete;
  OtherWindowsDisabled& operator=(const OtherWindowsDisabled&) = delete;

 private:
  static BOOL CALLBACK Visit(HWND window, LPARAM self) {
    auto& me = *reinterpret_cast<OtherWindowsDisabled*>(self);
    if (window != me.keep_ && ::IsWindowVisible(window) && ::IsWindowEnabled(window))
      me.disabled_.push_back(window);
    return TRUE;
  }
  HWND keep_;
  std::vector<HWND> disabled_;
};

}  // namespace

DialogAnswer Win32Dialogs::ShowMessageBox(const std::string& text, const std::string& caption,
                                          std::uint32_t flags) {
  const int answer = ::MessageBoxA(DialogOwner(), text.c_str(), caption.c_str(), flags);
  if (answer == 0) throw PlatformError("MessageBoxA", ::GetLastError());
  return static_cast<DialogAnswer>(answer);
}

// Room for the folder and the names of tens of thousands of chosen files.
constexpr std::size_t kOpenBufferChars = 4 * 1024 * 1024;

PictureChoice Win32Dialogs::OpenPictures(const std::string& filter, bool multiSelect) {
  // "Name|*.a|..." becomes the dialog's NUL-separated pairs.
  std::string pairs = filter;
  for (char& c : pairs)
    if (c == '|') c = '\0';
  pairs.append(2, '\0');
  std::string buffer(kOpenBufferChars, '\0');
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = DialogOwner();
  ofn.lpstrFilter = pairs.c_str();
  ofn.lpstrFile = buffer.data();
  ofn.nMaxFile = static_cast<DWORD>(buffer.size() - 1);
  // The process's current folder stays where it was, so no chosen folder is held open.
  ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY |
              OFN_ENABLESIZING | OFN_NOCHANGEDIR | (multiSelect ? OFN_ALLOWMULTISELECT : 0);
  if (!::GetOpenFileNameA(&ofn)) {
    const DWORD error = ::CommDlgExtendedError();
    if (error == 0) return {};  // cancelled
    if (error == FNERR_BUFFERTOOSMALL) return {{}, true};
    throw PlatformError("GetOpenFileNameA", error);
  }
  // One full path, or the folder followed by the names, each ended by a NUL; the buffer's last
  // character stays NUL, so the walk ends inside it.
  std::vector<std::string> parts;
  for (const char* p = buffer.c_str(); *p; p += std::strlen(p) + 1) parts.emplace_back(p);
  PictureChoice choice;
  if (parts.size() <= 1) {
    choice.files = std::move(parts);
    return choice;
  }
  std::string folder = parts.front();
  if (!EndsWithBackslash(folder)) folder += '\\';
  for (std::size_t i = 1; i < parts.size(); ++i) choice.files.push_back(folder + parts[i]);
  return choice;
}

std::string Win32Dialogs::BrowseForFolder(const std::string& title) {
  HWND owner = DialogOwner();
  if (!owner) owner = reinterpret_cast<HWND>(applicationWindow);
  BROWSEINFOA info{};
  info.hwndOwner = owner;
  info.lpszTitle = title.c_str();
  // File-system folders only; the resizable form of the dialog.
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  PIDLIST_ABSOLUTE chosen = nullptr;
  {
    const OtherWindowsDisabled others(owner);  // the dialog disables its owner itself
    chosen = ::SHBrowseForFolderA(&info);
  }
  if (!chosen) return {};
  char path[MAX_PATH] = {};
  const BOOL ok = ::SHGetPathFromIDListA(chosen, path);
  ::CoTaskMemFree(chosen);
  if (!ok) return {};
  std::string folder = path;
  if (folder.size() > 3 && EndsWithBackslash(folder)) folder.pop_back();
  return folder;
}

std::vector<FoundFile> Win32FolderListing::List(const std::string& pattern,
                                                std::uint32_t attributes) {
  std::vector<FoundFile> found;
  WIN32_FIND_DATAA data{};
  // No short names, and bigger batches from the file system: a folder of 100,000 files lists fast.
  HANDLE find = ::FindFirstFileExA(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                   nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) return found;
  const ScopedHandle<HANDLE, NullInvalid<HANDLE, CloseFind>> guard(find);
  do {
    if (!AttributesRequested(data.dwFileAttributes, attributes)) continue;
    const bool reparse = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    found.push_back({data.cFileName, data.dwFileAttributes,
                     std::uint64_t{data.nFileSizeHigh} << 32 | data.nFileSizeLow,
                     reparse ? data.dwReserved0 : 0});
  } while (::FindNextFileA(find, &data));
  return found;
}

}  // namespace velmora

#include <windows.h>
// The headers below need windows.h first.
#include <cderr.h>
#include <commdlg.h>
#include <shlobj.h>

#include <cwchar>
#include <optional>
#include <vector>

#include "base/path.h"
#include "platform/win32/ansi_text.h"
#include "platform/win32/scoped_handle.h"
#include "platform/win32/win32_platform.h"

namespace velmora {

namespace {

// The program's window that the dialog belongs to, so that it is modal to it.
HWND DialogOwner() { return ::GetActiveWindow(); }

void CloseFind(HANDLE find) { ::FindClose(find); }

// The user's Pictures folder, where the first open dialog of a run starts; empty if unknown.
std::wstring PicturesFolder() {
  PWSTR path = nullptr;
  std::wstring folder;
  if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_Pictures, KF_FLAG_CREATE, nullptr, &path)))
    folder = path;
  ::CoTaskMemFree(path);
  return folder;
}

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
  const std::wstring widePairs = WideFromAnsi(pairs);
  std::wstring buffer(kOpenBufferChars, L'\0');
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = DialogOwner();
  ofn.lpstrFilter = widePairs.c_str();
  ofn.lpstrFile = buffer.data();
  ofn.nMaxFile = static_cast<DWORD>(buffer.size() - 1);
  // The Pictures folder the first time, then the folder of the last choice of this run.
  if (lastPictureFolder_.empty()) lastPictureFolder_ = PicturesFolder();
  ofn.lpstrInitialDir = lastPictureFolder_.empty() ? nullptr : lastPictureFolder_.c_str();
  // The process's current folder stays where it was, so no chosen folder is held open.
  ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY |
              OFN_ENABLESIZING | OFN_NOCHANGEDIR | (multiSelect ? OFN_ALLOWMULTISELECT : 0);
  if (!::GetOpenFileNameW(&ofn)) {
    const DWORD error = ::CommDlgExtendedError();
    if (error == 0) return {};  // cancelled
    if (error == FNERR_BUFFERTOOSMALL) return {{}, true};
    throw PlatformError("GetOpenFileNameW", error);
  }
  // One full path, or the folder followed by the names, each ended by a NUL; the buffer's last
  // character stays NUL, so the walk ends inside it. A file with no ANSI spelling is left out.
  std::vector<std::wstring> parts;
  for (const wchar_t* p = buffer.c_str(); *p; p += std::wcslen(p) + 1) parts.emplace_back(p);
  PictureChoice choice;
  std::size_t refused = 0;
  if (parts.size() <= 1) {
    for (const std::wstring& path : parts) {
      lastPictureFolder_ = path.substr(0, path.find_last_of(L'\\') + 1);
      if (std::optional<std::string> file = AnsiPath(path))
        choice.files.push_back(*file);
      else
        ++refused;
    }
  } else {
    std::wstring folder = parts.front();
    if (folder.back() != L'\\') folder += L'\\';
    lastPictureFolder_ = folder;
    const std::optional<std::string> ansiFolder = AnsiPath(folder);
    for (std::size_t i = 1; i < parts.size(); ++i) {
      std::optional<std::string> name =
          ansiFolder ? AnsiNameIn(folder, parts[i]) : std::optional<std::string>();
      if (name)
        choice.files.push_back(*ansiFolder + *name);
      else
        ++refused;
    }
  }
  if (refused > 0)
    ::MessageBoxW(DialogOwner(),
                  refused == 1 ? L"The chosen picture has a name that this system cannot keep "
                                 L"(no short name), so it was not added."
                               : L"Some of the chosen pictures have names that this system cannot "
                                 L"keep (no short name), so they were not added.",
                  L"Add Pictures", MB_OK | MB_ICONWARNING);
  return choice;
}

// The folder picker, with a path box; it starts at the folder last picked in this run.
std::string Win32Dialogs::BrowseForFolder(const std::string& title) {
  HWND owner = DialogOwner();
  if (!owner) owner = reinterpret_cast<HWND>(applicationWindow);
  const std::wstring wideTitle = WideFromAnsi(title);
  BROWSEINFOW info{};
  info.hwndOwner = owner;
  info.lpszTitle = wideTitle.c_str();
  // File-system folders only; the resizable form of the dialog, with a box for a typed path.
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE | BIF_EDITBOX;
  info.lpfn = [](HWND dialog, UINT message, LPARAM, LPARAM start) -> int {
    if (message == BFFM_INITIALIZED && start)
      ::SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, start);
    return 0;
  };
  info.lParam = lastPickedFolder_.empty() ? 0 : reinterpret_cast<LPARAM>(lastPickedFolder_.c_str());
  PIDLIST_ABSOLUTE chosen = nullptr;
  {
    const ScopedCom com;  // the dialog needs COM on a thread that has none of its own
    const OtherWindowsDisabled others(owner);  // the dialog disables its owner itself
    chosen = ::SHBrowseForFolderW(&info);
  }
  if (!chosen) return {};
  wchar_t path[MAX_PATH] = {};
  const BOOL ok = ::SHGetPathFromIDListW(chosen, path);
  ::CoTaskMemFree(chosen);
  if (!ok) return {};
  lastPickedFolder_ = path;
  std::string folder = AnsiPath(path).value_or(std::string());  // none: as if cancelled
  if (folder.size() > 3 && EndsWithBackslash(folder)) folder.pop_back();
  return folder;
}

std::vector<FoundFile> Win32FolderListing::List(const std::string& pattern,
                                                std::uint32_t attributes) {
  std::vector<FoundFile> found;
  const std::wstring widePattern = WideFromAnsi(pattern);
  const std::wstring folder = widePattern.substr(0, widePattern.find_last_of(L'\\') + 1);
  WIN32_FIND_DATAW data{};
  // No short names, and bigger batches from the file system: a folder of 100,000 files lists fast.
  // A name without an ANSI form asks for its own short name alone.
  HANDLE find = ::FindFirstFileExW(widePattern.c_str(), FindExInfoBasic, &data,
                                   FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) return found;
  const ScopedHandle<HANDLE, NullInvalid<HANDLE, CloseFind>> guard(find);
  do {
    if (!AttributesRequested(data.dwFileAttributes, attributes)) continue;
    std::optional<std::string> name = AnsiNameIn(folder, data.cFileName);
    if (!name) continue;  // no spelling the program could store or open again
    const bool reparse = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    found.push_back({std::move(*name), data.dwFileAttributes,
                     std::uint64_t{data.nFileSizeHigh} << 32 | data.nFileSizeLow,
                     reparse ? data.dwReserved0 : 0});
  } while (::FindNextFileW(find, &data));
  return found;
}

}  // namespace velmora

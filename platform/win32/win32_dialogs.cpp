#include <windows.h>
// The headers below need windows.h first.
#include <cderr.h>
#include <commdlg.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <wrl/client.h>

#include <cwchar>
#include <optional>
#include <vector>

#include "base/path.h"
#include "platform/win32/ansi_text.h"
#include "platform/win32/folder_picker.h"
#include "platform/win32/scoped_handle.h"
#include "platform/win32/win32_platform.h"

namespace velmora {

namespace {

using Microsoft::WRL::ComPtr;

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

// The older folder browser, for a system without the item dialog; a path box, file-system folders.
std::optional<std::wstring> BrowseWithFolderBrowser(HWND owner, const std::wstring& title,
                                                    const std::wstring& start) {
  BROWSEINFOW info{};
  info.hwndOwner = owner;
  info.lpszTitle = title.c_str();
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE | BIF_EDITBOX;
  info.lpfn = [](HWND dialog, UINT message, LPARAM, LPARAM folder) -> int {
    if (message == BFFM_INITIALIZED && folder)
      ::SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, folder);
    return 0;
  };
  info.lParam = start.empty() ? 0 : reinterpret_cast<LPARAM>(start.c_str());
  PIDLIST_ABSOLUTE chosen = ::SHBrowseForFolderW(&info);
  if (!chosen) return std::nullopt;
  wchar_t path[MAX_PATH] = {};
  const BOOL ok = ::SHGetPathFromIDListW(chosen, path);
  ::CoTaskMemFree(chosen);
  if (!ok) return std::nullopt;  // not a file-system folder: as if cancelled
  return std::wstring(path);
}

// Names without an ANSI or short form are refused, never stored with a '?'.
void WarnOfUnkeptNames(const wchar_t* text, const std::wstring& caption) {
  ::MessageBoxW(DialogOwner(), text, caption.c_str(), MB_OK | MB_ICONWARNING);
}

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
    WarnOfUnkeptNames(refused == 1 ? L"The chosen picture has a name that this system cannot keep "
                                     L"(no short name), so it was not added."
                                   : L"Some of the chosen pictures have names that this system "
                                     L"cannot keep (no short name), so they were not added.",
                      L"Add Pictures");
  return choice;
}

// The folder picker starts at the folder last picked in this run.
std::string Win32Dialogs::BrowseForFolder(const std::string& title) {
  HWND owner = DialogOwner();
  if (!owner) owner = reinterpret_cast<HWND>(applicationWindow);
  const std::optional<std::wstring> chosen =
      PickFolder(owner, WideFromAnsi(title), lastPickedFolder_);
  if (!chosen) return {};
  lastPickedFolder_ = *chosen;
  std::optional<std::string> folder = AnsiPath(*chosen);
  if (!folder) {
    WarnOfUnkeptNames(
        L"The chosen folder has a name that this system cannot keep "
        L"(no short name), so it was not added.",
        WideFromAnsi(title));
    return {};
  }
  if (folder->size() > 3 && EndsWithBackslash(*folder)) folder->pop_back();
  return *folder;
}

std::optional<std::wstring> PickFolder(HWND owner, const std::wstring& title,
                                       const std::wstring& start, CreateInstanceCall create) {
  const ScopedCom com;  // the dialogs need COM on a thread that has none of its own
  const OtherWindowsDisabled others(owner);  // each dialog disables its owner itself
  ComPtr<IFileOpenDialog> dialog;
  FILEOPENDIALOGOPTIONS options = 0;
  if (FAILED(create(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&dialog))) ||
      FAILED(dialog->GetOptions(&options)) ||
      FAILED(dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM |
                                FOS_PATHMUSTEXIST | FOS_NOCHANGEDIR)))
    return BrowseWithFolderBrowser(owner, title, start);
  dialog->SetTitle(title.c_str());
  if (!start.empty()) {
    ComPtr<IShellItem> folder;
    if (SUCCEEDED(::SHCreateItemFromParsingName(start.c_str(), nullptr, IID_PPV_ARGS(&folder))))
      dialog->SetFolder(folder.Get());
  }
  const HRESULT shown = dialog->Show(owner);
  if (shown == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return std::nullopt;
  if (FAILED(shown)) throw PlatformError("IFileOpenDialog::Show", static_cast<DWORD>(shown));
  ComPtr<IShellItem> item;
  PWSTR path = nullptr;
  if (FAILED(dialog->GetResult(&item)) || FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &path)))
    return std::nullopt;
  std::wstring folder = path;
  ::CoTaskMemFree(path);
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

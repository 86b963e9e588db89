/*
 * Keeps a log file in the user's local application data folder and sends text to the debugger. The
 * file methods get their location from LogPath, which works it out once and caches it in the
 * object. Each opens the file for its own call alone, and failures surface as PlatformError
 * carrying the Windows error code.
 */
#include "platform/win32/win32_diagnostics.h"

#include <windows.h>
// The headers below need windows.h first.
#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>
#include <memory>

#include "base/error.h"
#include "platform/win32/scoped_handle.h"

namespace velmora {

namespace {

[[noreturn]] void ThrowLastError(const char* call) { throw PlatformError(call, ::GetLastError()); }

struct CoTaskMemFreer {
  void operator()(wchar_t* p) const { ::CoTaskMemFree(p); }
};

void WriteAll(HANDLE file, const std::string& text) {
  DWORD written = 0;
  if (!::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
      written != text.size())
    ThrowLastError("WriteFile");
}

}  // namespace

// path_ is assigned last and doubles as the "already resolved" mark, so a call that throws leaves
// it empty and the next one tries again.
const std::wstring& Win32Diagnostics::LogPath() {
  if (path_.empty()) {
    PWSTR known = nullptr;
    const HRESULT result = ::SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &known);
    // Owns the buffer before the check, so it is freed on the throwing path too.
    const std::unique_ptr<wchar_t, CoTaskMemFreer> owned(known);
    if (FAILED(result) || !known)
      throw PlatformError("SHGetKnownFolderPath", static_cast<std::uint32_t>(result));
    folder_ = std::wstring(known) + L"\\Velmora";
    path_ = folder_ + L"\\velmora.log";
  }
  return path_;
}

void Win32Diagnostics::DebugOutput(const std::string& text) { ::OutputDebugStringA(text.c_str()); }

std::uint64_t Win32Diagnostics::LogSize() {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExW(LogPath().c_str(), GetFileExInfoStandard, &data)) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return 0;
    throw PlatformError("GetFileAttributesExW", error);
  }
  // The size arrives in two 32-bit halves: high 1 and low 5 give 4294967301.
  return (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
}

std::string Win32Diagnostics::ReadLog() {
  const ScopedFile file(::CreateFileW(LogPath().c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) {
    if (::GetLastError() == ERROR_FILE_NOT_FOUND) return {};
    ThrowLastError("CreateFileW");
  }
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file.Get(), &size)) ThrowLastError("GetFileSizeEx");
  // The log is small; a file grown huge by someone else is read only up to a bound.
  std::string text(static_cast<std::size_t>(std::min<LONGLONG>(size.QuadPart, 16 << 20)), '\0');
  DWORD read = 0;
  if (!::ReadFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &read, nullptr))
    ThrowLastError("ReadFile");
  // Drops the unread tail if the file gave fewer bytes than its size promised.
  text.resize(read);
  return text;
}

void Win32Diagnostics::AppendLog(const std::string& text) {
  // Must come before folder_ is used, since LogPath fills it.
  const std::wstring& path = LogPath();
  if (!::CreateDirectoryW(folder_.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
    ThrowLastError("CreateDirectoryW");
  // FILE_APPEND_DATA without FILE_WRITE_DATA makes each write land at the end of the file, so no
  // seek is needed.
  const ScopedFile file(::CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                                      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) ThrowLastError("CreateFileW");
  WriteAll(file.Get(), text);
}

void Win32Diagnostics::ReplaceLog(const std::string& text) {
  const std::wstring& path = LogPath();
  const std::wstring fresh = path + L".new";
  {
    // The inner scope closes this unshared handle before the move, which would otherwise fail with
    // a sharing violation. Until that move the old log is untouched, so a failed write loses none
    // of it.
    const ScopedFile file(::CreateFileW(fresh.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) ThrowLastError("CreateFileW");
    WriteAll(file.Get(), text);
  }
  if (!::MoveFileExW(fresh.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING))
    ThrowLastError("MoveFileExW");
}

}  // namespace velmora

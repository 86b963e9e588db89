/*
 * Carries out the platform interfaces with Win32 calls: registry, files, windows, locks, clocks,
 * message loops, text comparison and hot keys. Strings enter and leave mainly in the ANSI code
 * page; wide calls are used where the program's own path, a known folder or the Recycle Bin needs
 * them. Failures either pass through ThrowStatus and ThrowLastError as exceptions, or come back as
 * false, null or an empty result, so each method's return has to be read with that in mind.
 * Handles sit in scoped owners, which close them on the exception paths too. Hot key presses
 * arrive as window messages, so they depend on the thread's message loop running.
 */
#include "platform/win32/win32_platform.h"

#include <windows.h>
// The headers below need windows.h first.
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <algorithm>
#include <vector>

#include "platform/win32/ansi_text.h"
#include "platform/win32/scoped_handle.h"

namespace velmora {

namespace {

// Access denied gets its own exception type so that a caller can tell it from other failures; the
// rest keep the numeric code.
[[noreturn]] void ThrowStatus(const char* call, LONG status) {
  if (status == ERROR_ACCESS_DENIED) throw AccessDeniedError(call);
  throw PlatformError(call, static_cast<std::uint32_t>(status));
}
// Must run directly after the failed call, since another Win32 call in between may overwrite the
// thread's last error. That is why it takes a plain literal and builds no string first.
[[noreturn]] void ThrowLastError(const char* call) {
  ThrowStatus(call, static_cast<LONG>(::GetLastError()));
}

HWND ToHwnd(WindowHandle h) { return reinterpret_cast<HWND>(h); }
WindowHandle FromHwnd(HWND h) { return reinterpret_cast<WindowHandle>(h); }

class Win32RegistryKey : public RegistryKey {
 public:
  explicit Win32RegistryKey(HKEY key) : key_(key) {}

  // Asks for the size first, then reads. A missing value is an empty optional, not an error, in
  // either of the two calls, because it may be deleted between them.
  std::optional<RegistryValue> ReadValue(const std::string& name) override {
    DWORD type = 0, size = 0;
    LONG status = ::RegQueryValueExA(key_.Get(), name.c_str(), nullptr, &type, nullptr, &size);
    if (status == ERROR_FILE_NOT_FOUND) return std::nullopt;
    if (status != ERROR_SUCCESS) ThrowStatus("RegQueryValueExA", status);
    // The value can grow between sizing and reading. ERROR_MORE_DATA then reports the size now
    // needed, and the loop retries with it.
    for (;;) {
      std::string data(size, '\0');
      DWORD got = size;
      status = ::RegQueryValueExA(key_.Get(), name.c_str(), nullptr, &type,
                                  reinterpret_cast<BYTE*>(data.data()), &got);
      if (status == ERROR_MORE_DATA) {
        size = got;
        continue;
      }
      if (status == ERROR_FILE_NOT_FOUND) return std::nullopt;
      if (status != ERROR_SUCCESS) ThrowStatus("RegQueryValueExA", status);
      // The value may also have shrunk since it was sized, so only the bytes really delivered are
      // kept.
      data.resize(got);
      // Strings are normally stored with their terminator: the four bytes "abc\0" come back as
      // "abc". Just one zero is removed, and a string stored without one stays as it is.
      // WriteValue adds it back.
      if ((type == REG_SZ || type == REG_EXPAND_SZ) && !data.empty() && data.back() == '\0')
        data.pop_back();
      return RegistryValue{type, data};
    }
  }

  void WriteValue(const std::string& name, const RegistryValue& value) override {
    std::string bytes = value.data;
    // Only the two plain string types get a terminator; data of other types is written byte for
    // byte as the caller gave it.
    if (value.type == REG_SZ || value.type == REG_EXPAND_SZ) bytes.push_back('\0');
    LONG status = ::RegSetValueExA(key_.Get(), name.c_str(), 0, value.type,
                                   reinterpret_cast<const BYTE*>(bytes.data()),
                                   static_cast<DWORD>(bytes.size()));
    if (status != ERROR_SUCCESS) ThrowStatus("RegSetValueExA", status);
  }

  void WriteProgramCommand(const std::string& name, const std::string& arguments) override {
    // The quotes keep a path with spaces in one piece when the command is run: C:\My Apps\a.exe
    // with the arguments /x becomes "C:\My Apps\a.exe" /x. The wide calls keep characters of the
    // path that the ANSI code page lacks.
    std::wstring command = L"\"" + ProgramFileWide() + L"\"";
    if (!arguments.empty()) command.append(L" ").append(WideFromAnsi(arguments));
    const std::wstring wideName = WideFromAnsi(name);
    LONG status = ::RegSetValueExW(key_.Get(), wideName.c_str(), 0, REG_SZ,
                                   reinterpret_cast<const BYTE*>(command.c_str()),
                                   static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
    if (status != ERROR_SUCCESS) ThrowStatus("RegSetValueExW", status);
  }

  // False means that there was no such value; other failures throw.
  bool DeleteValue(const std::string& name) override {
    LONG status = ::RegDeleteValueA(key_.Get(), name.c_str());
    if (status == ERROR_FILE_NOT_FOUND) return false;
    if (status != ERROR_SUCCESS) ThrowStatus("RegDeleteValueA", status);
    return true;
  }

 private:
  ScopedKey key_;
};

// Holds a mutex that the current thread already owns; AcquireNamedLock makes one only after a
// successful wait. A mutex belongs to a thread, so the lock must be destroyed on the thread that
// acquired it.
class Win32NamedLock : public NamedLock {
 public:
  explicit Win32NamedLock(ScopedKernelObject mutex) : mutex_(std::move(mutex)) {}
  // This body runs before mutex_ is destroyed, so the mutex is released while its handle is still
  // open.
  ~Win32NamedLock() override { ::ReleaseMutex(mutex_.Get()); }

 private:
  ScopedKernelObject mutex_;
};

// Appends the locale's binary sort key of the text after whatever key already holds. Such keys are
// compared byte by byte and must be made with the same flags and locale.
void AppendNormalizedSortKey(std::string_view text, DWORD flags, std::string& key) {
  // LCMapStringA rejects a length of zero, so an empty text adds nothing instead of throwing.
  if (text.empty()) return;
  // One call for the usual path length; the sizing call only for longer texts.
  char buffer[1024];
  const int got = ::LCMapStringA(LOCALE_USER_DEFAULT, LCMAP_SORTKEY | flags, text.data(),
                                 static_cast<int>(text.size()), buffer, sizeof buffer);
  // A failure here need not mean a small buffer. The sizing call below sorts that out: it gives
  // the size for a long text and fails again for a real error.
  if (got > 0) {
    key.append(buffer, static_cast<std::size_t>(got));
    return;
  }
  int size = ::LCMapStringA(LOCALE_USER_DEFAULT, LCMAP_SORTKEY | flags, text.data(),
                            static_cast<int>(text.size()), nullptr, 0);
  if (size <= 0) ThrowLastError("LCMapStringA");
  // Taken before the resize, because the new key starts where the old contents end.
  const std::size_t start = key.size();
  key.resize(start + static_cast<std::size_t>(size));
  ::LCMapStringA(LOCALE_USER_DEFAULT, LCMAP_SORTKEY | flags, text.data(),
                 static_cast<int>(text.size()), key.data() + start, size);
}

// Asks the locale directly and must not go through ascii_: this function is what ascii_ and
// AsciiFoldsAlike get their reference keys from.
std::string LocaleKeyNoCase(std::string_view text) {
  std::string key;
  AppendNormalizedSortKey(text, NORM_IGNORECASE, key);
  return key;
}

int CompareWithFlags(std::string_view a, std::string_view b, DWORD flags) {
  int r = ::CompareStringA(LOCALE_USER_DEFAULT, flags, a.data(), static_cast<int>(a.size()),
                           b.data(), static_cast<int>(b.size()));
  if (r == 0) ThrowLastError("CompareStringA");
  // The API answers 1, 2 or 3 for less, equal and greater; subtracting CSTR_EQUAL, which is 2,
  // gives -1, 0 or 1. Zero was its error value and has been handled above.
  return r - CSTR_EQUAL;
}

}  // namespace

std::unique_ptr<RegistryKey> Win32Registry::OpenCurrentUserKey(const std::string& path) {
  HKEY key = nullptr;
  // Opens the key or creates it when it is missing, so asking for a path that does not exist
  // leaves a new key behind. The full access asked for covers the reads, writes and deletes of
  // Win32RegistryKey.
  LONG status = ::RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr);
  if (status != ERROR_SUCCESS) ThrowStatus("RegCreateKeyExA", status);
  return std::make_unique<Win32RegistryKey>(key);
}

// ---------------------------------------------------------------------------------------------

bool Win32FileSystem::IsFile(const std::string& path) {
  // A path that is missing or cannot be queried gives false, just as a folder does.
  DWORD attributes = ::GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string Win32FileSystem::ReadWholeFile(const std::string& path) {
  return ReadFileUpTo(path, 0x7FFFFFFF);
}

std::string Win32FileSystem::ReadFileUpTo(const std::string& path, std::uint64_t maxBytes) {
  // Other programs may read the file meanwhile but not write or delete it. The open therefore
  // fails while somebody holds it open for writing.
  ScopedFile file(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) ThrowLastError("CreateFileA");
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file.Get(), &size)) ThrowLastError("GetFileSizeEx");
  // The fixed limit applies even when maxBytes is larger, and it keeps the length within the DWORD
  // that ReadFile takes. The check comes before the allocation, so an oversized file costs no
  // memory.
  if (size.QuadPart > 0x7FFFFFFF || static_cast<std::uint64_t>(size.QuadPart) > maxBytes)
    throw PlatformError("ReadFile: file too large: " + path);
  std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD got = 0;
    if (!::ReadFile(file.Get(), bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &got,
                    nullptr))
      ThrowLastError("ReadFile");
    // The file ended earlier than its reported size; the resize below then cuts the unread zeros
    // off the result.
    if (got == 0) break;
    done += got;
  }
  bytes.resize(done);
  return bytes;
}

namespace {

// Reads at an offset through the OVERLAPPED position, so no read depends on a file pointer.
class Win32OpenFile : public ByteSource {
 public:
  Win32OpenFile(ScopedFile file, std::uint64_t size) : file_(std::move(file)), size_(size) {}
  std::uint64_t Size() const override { return size_; }
  // Reads until count bytes are there or the file ends, so a result below count means the end was
  // reached. Other errors throw.
  std::size_t ReadAt(std::uint64_t offset, void* out, std::size_t count) override {
    std::size_t done = 0;
    while (done < count) {
      OVERLAPPED at{};
      const std::uint64_t from = offset + done;
      // The 64-bit position is split into two halves: 0x100000005 becomes Offset 5 and OffsetHigh
      // 1.
      at.Offset = static_cast<DWORD>(from);
      at.OffsetHigh = static_cast<DWORD>(from >> 32);
      // At most 1 GiB per call, as a 64-bit count could be cut short when converted to DWORD.
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(count - done, 1u << 30));
      DWORD got = 0;
      if (!::ReadFile(file_.Get(), static_cast<char*>(out) + done, chunk, &got, &at)) {
        // With an explicit offset, a read starting at or past the end fails with this code instead
        // of succeeding with zero bytes.
        if (::GetLastError() == ERROR_HANDLE_EOF) break;
        ThrowLastError("ReadFile");
      }
      if (got == 0) break;
      done += got;
    }
    return done;
  }

 private:
  ScopedFile file_;
  std::uint64_t size_;
};

}  // namespace

std::unique_ptr<ByteSource> Win32FileSystem::OpenForReading(const std::string& path,
                                                            std::uint64_t maxBytes) {
  ScopedFile file(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file.Valid()) ThrowLastError("CreateFileA");
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file.Get(), &size)) ThrowLastError("GetFileSizeEx");
  // The size is checked and stored once, and Size() keeps returning this value.
  if (size.QuadPart < 0 || static_cast<std::uint64_t>(size.QuadPart) > maxBytes)
    throw PlatformError("ReadFile: file too large: " + path);
  return std::make_unique<Win32OpenFile>(std::move(file),
                                         static_cast<std::uint64_t>(size.QuadPart));
}

namespace {

// Owns the mapped view. The span from Bytes() points straight into it, so it is valid only while
// this object lives.
class Win32MappedFile : public MappedFile {
 public:
  Win32MappedFile(const void* view, std::size_t size)
      : bytes_(static_cast<const std::uint8_t*>(view), size) {}
  ~Win32MappedFile() override { ::UnmapViewOfFile(bytes_.data()); }
  // A copy would unmap the same view a second time.
  Win32MappedFile(const Win32MappedFile&) = delete;
  Win32MappedFile& operator=(const Win32MappedFile&) = delete;
  std::span<const std::uint8_t> Bytes() const override { return bytes_; }

 private:
  std::span<const std::uint8_t> bytes_;
};

// A page of a mapped file that cannot be read (a removed stick, a lost share) faults the process
// that touches it, where ReadFile would just fail: only fixed drives are mapped.
bool OnFixedDrive(const std::string& path) {
  char root[MAX_PATH];
  // Resolves the path to its volume's root first, since GetDriveTypeA wants a root. If that fails,
  // the path counts as not fixed and is not mapped.
  return ::GetVolumePathNameA(path.c_str(), root, MAX_PATH) && ::GetDriveTypeA(root) == DRIVE_FIXED;
}

}  // namespace

// Null means that the file is not mapped, either because its drive is not fixed or because it is
// empty; the caller then has to read it in another way. Failure to open or map it, or exceeding
// maxBytes, throws.
std::shared_ptr<const MappedFile> Win32FileSystem::MapForReading(const std::string& path,
                                                                 std::uint64_t maxBytes) {
  if (!OnFixedDrive(path)) return nullptr;
  ScopedFile file(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_RANDOM_ACCESS, nullptr));
  if (!file.Valid()) ThrowLastError("CreateFileA");
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file.Get(), &size)) ThrowLastError("GetFileSizeEx");
  // The SIZE_MAX test matters in a 32-bit build, where a file can be larger than the address
  // space.
  if (size.QuadPart < 0 || static_cast<std::uint64_t>(size.QuadPart) > maxBytes ||
      static_cast<std::uint64_t>(size.QuadPart) > SIZE_MAX)
    throw PlatformError("MapViewOfFile: file too large: " + path);
  // Windows refuses to create a mapping of an empty file, so this is answered before the attempt.
  if (size.QuadPart == 0) return nullptr;
  // The view keeps the file mapped once both handles are closed.
  ScopedKernelObject mapping(
      ::CreateFileMappingA(file.Get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
  if (!mapping.Valid()) ThrowLastError("CreateFileMappingA");
  // A length of zero maps the whole file from offset zero.
  const void* view = ::MapViewOfFile(mapping.Get(), FILE_MAP_READ, 0, 0, 0);
  if (!view) ThrowLastError("MapViewOfFile");
  return std::make_shared<Win32MappedFile>(view, static_cast<std::size_t>(size.QuadPart));
}

void Win32FileSystem::WriteWholeFile(const std::string& path, std::string_view bytes) {
  WriteFileFrom(path, [bytes](ByteSink& sink) { sink.Write(bytes); });
}

// Creates or truncates the file, then lets the callback write through a sink. The old contents are
// gone before the callback runs, and an exception from it leaves a partial file. To keep the old
// file until the new one is complete, write under another name and then call MoveOver.
void Win32FileSystem::WriteFileFrom(const std::string& path,
                                    const std::function<void(ByteSink&)>& write) {
  // Borrows the handle from the ScopedFile below, so the callback must not keep the sink after it
  // returns.
  struct FileSink : ByteSink {
    HANDLE file;
    explicit FileSink(HANDLE f) : file(f) {}
    void Write(std::string_view bytes) override {
      std::size_t done = 0;
      while (done < bytes.size()) {
        // Writes in pieces of at most 1 GiB, so the length fits a DWORD; 2.5 GiB takes at least
        // three calls.
        DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        DWORD wrote = 0;
        if (!::WriteFile(file, bytes.data() + done, chunk, &wrote, nullptr))
          ThrowLastError("WriteFile");
        done += wrote;
      }
    }
  };
  ScopedFile file(::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) ThrowLastError("CreateFileA");
  FileSink sink(file.Get());
  write(sink);
  // Pushes the data out of the system's cache before the handle closes, so a late write error is
  // thrown here.
  if (!::FlushFileBuffers(file.Get())) ThrowLastError("FlushFileBuffers");
}

void Win32FileSystem::MoveOver(const std::string& from, const std::string& to) {
  // Replaces an existing target and waits for the move to reach the disk. Without the copy flag, a
  // move to another volume fails and throws.
  if (!::MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    ThrowLastError("MoveFileExA");
}

bool Win32FileSystem::RemoveFile(const std::string& path) {
  return ::DeleteFileA(path.c_str()) != 0;
}

RecycleResult Win32FileSystem::RecycleFile(const std::string& path) {
  const int n =
      ::MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
  // The sizing call returns zero for an empty path as well as for a failed conversion.
  if (n <= 0) return RecycleResult::Failed;
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), wide.data(), n);
  // Windows gives fixed drives a Recycle Bin; a delete with undo elsewhere would be for good.
  std::wstring root = wide;
  // PathStripToRootW edits the buffer in place and expects room for MAX_PATH characters. It turns
  // C:\pics\a.jpg into C:\, and the calls below read only up to the zero it writes.
  root.resize(std::max<std::size_t>(root.size(), MAX_PATH));
  if (!::PathStripToRootW(root.data())) return RecycleResult::NoRecycleBin;
  SHQUERYRBINFO bin{};
  bin.cbSize = sizeof bin;
  if (::GetDriveTypeW(root.c_str()) != DRIVE_FIXED ||
      FAILED(::SHQueryRecycleBinW(root.c_str(), &bin)))
    return RecycleResult::NoRecycleBin;
  wide.push_back(L'\0');  // a list of names, ended by an empty one
  SHFILEOPSTRUCTW operation{};
  operation.wFunc = FO_DELETE;
  // The zero pushed above and the string's own terminator make the double zero that ends the list.
  operation.pFrom = wide.c_str();
  operation.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
  // The call can return zero although the operation was aborted, so both must be checked before
  // reporting success.
  return ::SHFileOperationW(&operation) == 0 && !operation.fAnyOperationsAborted
             ? RecycleResult::Recycled
             : RecycleResult::Failed;
}

// Unlike MoveOver, this does not replace an existing target, and it reports failure as false.
bool Win32FileSystem::MoveTo(const std::string& from, const std::string& to) {
  return ::MoveFileA(from.c_str(), to.c_str()) != 0;
}

void Win32FileSystem::CopyOver(const std::string& from, const std::string& to) {
  if (!::CopyFileA(from.c_str(), to.c_str(), FALSE)) ThrowLastError("CopyFileA");
}

void Win32FileSystem::CreateFolder(const std::string& path) {
  // Makes only the last folder of the path; a missing parent throws.
  if (!::CreateDirectoryA(path.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
    ThrowLastError("CreateDirectoryA");
}

// The time in the file system's 100-nanosecond units, in UTC. A folder or a path that cannot be
// queried gives no value.
std::optional<std::uint64_t> Win32FileSystem::LastWriteTime(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return std::nullopt;
  // Joins the two 32-bit halves; the cast comes before the shift because shifting a 32-bit value
  // by 32 is undefined.
  return (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
         data.ftLastWriteTime.dwLowDateTime;
}

// Takes size and time from one query, so the two belong to the same look at the file.
std::optional<FileStamp> Win32FileSystem::StampOf(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return std::nullopt;
  return FileStamp{(static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow,
                   (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                       data.ftLastWriteTime.dwLowDateTime};
}

// ---------------------------------------------------------------------------------------------

void Win32Windowing::EnumTopLevelWindows(const std::function<void(WindowHandle)>& visit) {
  // The callback only collects: the visits run after EnumWindows has returned, so nothing
  // unwinds through the system's frame.
  std::vector<WindowHandle> windows;
  ::EnumWindows(
      [](HWND window, LPARAM context) -> BOOL {
        try {
          reinterpret_cast<std::vector<WindowHandle>*>(context)->push_back(FromHwnd(window));
          return TRUE;
        } catch (...) {
          return FALSE;  // out of memory: the windows so far
        }
      },
      reinterpret_cast<LPARAM>(&windows));
  // A window may have closed since it was collected, so visit can receive a handle that is no
  // longer valid.
  for (WindowHandle window : windows) visit(window);
}

std::string Win32Windowing::ClassNameOf(WindowHandle window) {
  char buffer[256] = {};
  int n = ::GetClassNameA(ToHwnd(window), buffer, sizeof buffer);
  return std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
}

std::string Win32Windowing::TitleOf(WindowHandle window) {
  char buffer[256] = {};
  // For a window of another process, this reads the title the system stores and sends no message,
  // so a hung program does not block it. Longer titles are cut to fit the buffer.
  int n = ::GetWindowTextA(ToHwnd(window), buffer, sizeof buffer);
  return std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
}

WindowHandle Win32Windowing::LastActivePopupOf(WindowHandle window) {
  // Returns the window itself when it owns no popup.
  return FromHwnd(::GetLastActivePopup(ToHwnd(window)));
}

void Win32Windowing::BringToTop(WindowHandle window) {
  // The receiving copy may then take the foreground itself when it shows its window.
  DWORD process = 0;
  ::GetWindowThreadProcessId(ToHwnd(window), &process);
  // Zero means that the window no longer exists.
  if (process) ::AllowSetForegroundWindow(process);
  // Posted to the window's thread, never waited for: that copy may be busy or hung.
  ::SetWindowPos(ToHwnd(window), HWND_TOP, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS);
}

void Win32Windowing::Post(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                          std::intptr_t lParam) {
  ::PostMessageA(ToHwnd(window), message, wParam, lParam);
}

// ---------------------------------------------------------------------------------------------

bool Win32System::SetIdlePriority() {
  return ::SetPriorityClass(::GetCurrentProcess(), IDLE_PRIORITY_CLASS) != 0;
}

std::string Win32System::WindowsDirectory() {
  char buffer[MAX_PATH] = {};
  UINT n = ::GetWindowsDirectoryA(buffer, MAX_PATH);
  // On success n excludes the terminator; when the buffer is too small it is the size needed. A
  // value of MAX_PATH or more therefore means that buffer holds no usable path.
  if (n == 0 || n >= MAX_PATH) return {};
  return std::string(buffer, n);
}

std::string Win32System::LocalAppDataDirectory() {
  PWSTR wide = nullptr;
  const HRESULT result = ::SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &wide);
  std::string path =
      SUCCEEDED(result) && wide ? AnsiPath(wide).value_or(std::string()) : std::string();
  ::CoTaskMemFree(wide);
  return path;
}

std::wstring ProgramFileWide() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) ThrowLastError("GetModuleFileNameW");
    // A truncated path returns the full buffer size, so only a smaller n proves that it fitted.
    // Otherwise the buffer doubles, from 260 to 520 and so on.
    if (n < buffer.size()) {
      buffer.resize(n);
      return buffer;
    }
    buffer.resize(buffer.size() * 2);
  }
}

std::string Win32System::ModulePath() { return AnsiPath(ProgramFileWide()).value_or(""); }

std::unique_ptr<NamedLock> Win32System::AcquireNamedLock(const std::string& name,
                                                         std::uint32_t timeoutMs) {
  // Opens the mutex if one of this name exists. Ownership is not requested here, because it is
  // gained only through the wait below.
  ScopedKernelObject mutex(::CreateMutexA(nullptr, FALSE, name.c_str()));
  if (!mutex.Valid()) ThrowLastError("CreateMutexA");
  DWORD wait = ::WaitForSingleObject(mutex.Get(), timeoutMs);
  // An abandoned mutex means that its last owner ended without releasing it; ownership still
  // passes to this thread, so it counts as acquired. A timeout gives null.
  if (wait != WAIT_OBJECT_0 && wait != WAIT_ABANDONED) return nullptr;
  return std::make_unique<Win32NamedLock>(std::move(mutex));
}

// ---------------------------------------------------------------------------------------------

CivilTime Win32Clock::LocalNow() {
  SYSTEMTIME t{};
  ::GetLocalTime(&t);
  return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
}

std::uint32_t Win32Clock::UtcMillisecondsSinceMidnight() {
  SYSTEMTIME t{};
  ::GetSystemTime(&t);
  // 01:02:03.004 gives ((1 * 60 + 2) * 60 + 3) * 1000 + 4 = 3723004. The value falls back to zero
  // at midnight, so a difference taken across it needs care.
  return ((t.wHour * 60u + t.wMinute) * 60u + t.wSecond) * 1000u + t.wMilliseconds;
}

void Win32Clock::Wait(std::uint32_t milliseconds) { ::Sleep(milliseconds); }

std::uint64_t Win32Clock::SteadyMicroseconds() {
  LARGE_INTEGER count{}, frequency{};
  ::QueryPerformanceCounter(&count);
  ::QueryPerformanceFrequency(&frequency);
  const auto f = static_cast<std::uint64_t>(frequency.QuadPart);
  const auto c = static_cast<std::uint64_t>(count.QuadPart);
  // Whole seconds and remainder are scaled apart, because c * 1000000 would overflow 64 bits after
  // about 21 days at 10 MHz. With f = 10000000 and c = 25000003 this gives 2000000 + 500000 =
  // 2500000.
  return c / f * 1000000 + c % f * 1000000 / f;
}

void Win32MessagePump::Deliver(MSG& message) {
  if (filter && filter(message)) return;
  ::TranslateMessage(&message);
  ::DispatchMessageA(&message);
}

void Win32MessagePump::ProcessPendingMessages() {
  MSG message;
  // Never waits: it returns once the queue is empty.
  while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // The run loop must still see the quit request.
      ::PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    Deliver(message);
  }
}

int Win32MessagePump::Run() {
  MSG message;
  for (;;) {
    const BOOL got = ::GetMessageA(&message, nullptr, 0, 0);
    // Zero is returned for WM_QUIT alone, whose wParam carries the exit code.
    if (got == 0) return static_cast<int>(message.wParam);
    // BOOL has a third value here: -1 is an error and would pass as true in a plain test, with
    // message left unfilled.
    if (got == -1) return 1;
    Deliver(message);
  }
}

bool Win32MessagePump::RunModal(const std::function<bool()>& done) {
  MSG message;
  // done() is tested only between messages, and GetMessageA sleeps until one arrives. Whatever
  // makes done() true must therefore happen in a message or be followed by one.
  while (!done()) {
    const BOOL got = ::GetMessageA(&message, nullptr, 0, 0);
    if (got == -1) return false;
    // GetMessageA has removed the quit request, so it is posted again with the same exit code for
    // the loop outside.
    if (got == 0) {
      ::PostQuitMessage(static_cast<int>(message.wParam));
      return false;
    }
    Deliver(message);
  }
  return true;
}

// ---------------------------------------------------------------------------------------------

int Win32TextCompare::CompareNoCase(std::string_view a, std::string_view b) {
  return CompareWithFlags(a, b, NORM_IGNORECASE);
}

int Win32TextCompare::Compare(std::string_view a, std::string_view b) {
  return CompareWithFlags(a, b, 0);
}

// The lambda holds this, which is why the class cannot be copied. asciiFoldsAlike_ is declared
// before ascii_ and so is already -1 if ascii_ asks during its construction.
Win32TextCompare::Win32TextCompare()
    : ascii_(LocaleKeyNoCase, [this] { return AsciiFoldsAlike(); }) {}

std::string Win32TextCompare::SortKeyNoCase(std::string_view text) {
  std::string key;
  AppendSortKeyNoCase(text, key);
  return key;
}

void Win32TextCompare::AppendSortKeyNoCase(std::string_view text, std::string& key) {
  // ascii_ gets the first try; when it declines the text, the locale makes the key.
  if (!ascii_.Append(text, key)) AppendNormalizedSortKey(text, NORM_IGNORECASE, key);
}

std::string Win32TextCompare::LowerCase(std::string_view text) {
  std::string out(text);
  if (!out.empty()) ::CharLowerBuffA(out.data(), static_cast<DWORD>(out.size()));
  return out;
}

// Answers whether the user's locale allows ASCII keys to be assembled from single characters. The
// answer is worked out once and kept, so a later change of locale goes unnoticed by this object.
bool Win32TextCompare::AsciiFoldsAlike() {
  if (asciiFoldsAlike_ >= 0) return asciiFoldsAlike_ != 0;
  // Only languages whose default sort has no rule that makes different ASCII spellings equal
  // (Hungarian "ccs" = "cscs", v = w in some Nordic sorts) and no Turkish dotless i.
  const LCID locale = ::GetUserDefaultLCID();
  bool alike = false;
  // A language can have alternative sorts, such as German phone book order, and these are left out
  // even for the languages listed.
  if (SORTIDFROMLCID(locale) == SORT_DEFAULT) {
    switch (PRIMARYLANGID(LANGIDFROMLCID(locale))) {
      case LANG_ENGLISH:
      case LANG_GERMAN:
      case LANG_FRENCH:
      case LANG_ITALIAN:
      case LANG_SPANISH:
      case LANG_PORTUGUESE:
      case LANG_DUTCH:
      case LANG_CATALAN:
        alike = true;
        break;
      default:
        break;
    }
  }
  // And the sort itself agrees.
  alike = alike && KeysTellAsciiApart(LocaleKeyNoCase);
  asciiFoldsAlike_ = alike ? 1 : 0;
  return alike;
}

// ---------------------------------------------------------------------------------------------

namespace {

const char kHotKeyWindowClass[] = "VelmoraHotKeys";

LRESULT CALLBACK HotKeyWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_HOTKEY) {
    // Null until Register has stored the owner, as messages already arrive while the window is
    // being created.
    auto* owner = reinterpret_cast<Win32HotKeys*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
    if (owner) owner->Pressed(static_cast<int>(wParam));
    return 0;
  }
  return ::DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

// Registrations go first, while the window they are bound to still exists. Windows lets only the
// creating thread destroy a window, so this must run on the thread that first called Register.
Win32HotKeys::~Win32HotKeys() {
  for (auto& [id, pressed] : pressed_) ::UnregisterHotKey(ToHwnd(window_), id);
  if (window_) ::DestroyWindow(ToHwnd(window_));
}

bool Win32HotKeys::Register(int id, std::uint32_t modifiers, std::uint32_t virtualKey,
                            std::function<void()> pressed) {
  if (!window_) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = HotKeyWindowProc;
    windowClass.hInstance = ::GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kHotKeyWindowClass;
    // The class stays registered for the whole process, so a second Win32HotKeys finds it there
    // and can use it.
    if (!::RegisterClassA(&windowClass) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
      ThrowLastError("RegisterClassA");
    // A message-only window is never shown and is not found when top-level windows are enumerated.
    HWND window = ::CreateWindowExA(0, kHotKeyWindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    windowClass.hInstance, nullptr);
    if (!window) ThrowLastError("CreateWindowExA");
    ::SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // Set last, so a failure above leaves window_ at zero and the next Register starts again.
    window_ = FromHwnd(window);
  }
  // Fails, for example, when another program holds the combination. The function is stored only
  // after success, so pressed_ lists only ids that were registered.
  if (!::RegisterHotKey(ToHwnd(window_), id, modifiers, virtualKey)) return false;
  pressed_[id] = std::move(pressed);
  return true;
}

void Win32HotKeys::Unregister(int id) {
  // An unknown id erases nothing and so makes no system call.
  if (pressed_.erase(id)) ::UnregisterHotKey(ToHwnd(window_), id);
}

void Win32HotKeys::Pressed(int id) {
  auto it = pressed_.find(id);
  // A press may still be queued when its id is unregistered; it is then dropped here.
  if (it == pressed_.end()) return;
  auto pressed = it->second;  // the function may unregister its own id
  if (pressed) pressed();
}

}  // namespace velmora

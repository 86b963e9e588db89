// Running the built velmora.exe from a test: a private copy in a fresh folder (so its database
// and thumbnail files are its own), started as a process, its windows found by process id. Every
// wait has a timeout; a copy still running when the test ends is terminated.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/ansi_text.h"
#include "support/steady_tray.h"

namespace velmora {

// The path is relative to HKEY_CURRENT_USER, the root that KeyExists below opens it under.
inline constexpr char kSettingsKey[] = "Software\\Brightloom\\Velmora";

// The condition is tested before the clock, so a timeout of 0 still tests it once and a change
// during the last sleep is still seen. `done` runs about every 20 ms, so it must bear being
// repeated. The steady clock keeps a change of the system time from stretching or cutting the
// wait.
inline bool WaitUntil(int timeoutMs, const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Owns the folder from construction to destruction. Declare it before the Program that runs in it:
// locals are destroyed in reverse order, so the process is ended before its files are deleted.
class ProgramFolder {
 public:
  ProgramFolder() : ProgramFolder(FreshTempFolder()) {}
  // A program folder at `folder` (ending in a backslash), made with the folders above it.
  explicit ProgramFolder(const std::wstring& folder) : wide_(folder) {
    for (std::size_t at = wide_.find(L'\\', 3); at != std::wstring::npos;
         at = wide_.find(L'\\', at + 1))
      ::CreateDirectoryW(wide_.substr(0, at).c_str(), nullptr);
    path_ = LosslessAnsi(wide_).value_or("");
    wchar_t self[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring built(self);
    // The built program is looked for beside the test program; the + 1 keeps the backslash between
    // folder and name.
    built = built.substr(0, built.find_last_of(L'\\') + 1) + WideFromAnsi(VELMORA_EXE_NAME);
    ::CopyFileW(built.c_str(), WideExe().c_str(), FALSE);
  }
  ~ProgramFolder() {
    WIN32_FIND_DATAW entry;
    HANDLE find = ::FindFirstFileW((wide_ + L"*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        // Passes over "." and ".." as well as real subfolders. A subfolder that remains makes the
        // RemoveDirectoryW below fail, so the folder then stays.
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
          ::DeleteFileW((wide_ + entry.cFileName).c_str());
      } while (::FindNextFileW(find, &entry));
      ::FindClose(find);
    }
    ::RemoveDirectoryW(wide_.c_str());
  }
  // A copy would delete the same folder a second time.
  ProgramFolder(const ProgramFolder&) = delete;
  ProgramFolder& operator=(const ProgramFolder&) = delete;

  // The ANSI spelling; empty for a folder that has none.
  const std::string& Path() const { return path_; }
  std::string Exe() const { return path_ + "velmora.exe"; }
  const std::wstring& WidePath() const { return wide_; }
  std::wstring WideExe() const { return wide_ + L"velmora.exe"; }
  bool Exists(const std::string& name) const {
    return ::GetFileAttributesW((wide_ + WideFromAnsi(name)).c_str()) != INVALID_FILE_ATTRIBUTES;
  }
  // The "(missing)" text tells a file that could not be opened from an empty one, which gives "".
  // The open does not share writing, so it also fails while another process holds the file open
  // for writing.
  std::string Read(const std::string& name) const {
    HANDLE file = ::CreateFileW((wide_ + WideFromAnsi(name)).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "(missing)";
    std::string bytes;
    char buffer[4096];
    DWORD got = 0;
    // At the end of the file ReadFile succeeds with zero bytes, so the count has to end the loop
    // too.
    while (::ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
      bytes.append(buffer, got);
    ::CloseHandle(file);
    return bytes;
  }

 private:
  // Process id and serial keep test runs and folders apart: the first folder of process 1234 is
  // velmora_e2e_1234_1. The closing backslash is required, since file names are appended directly.
  static std::wstring FreshTempFolder() {
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    static int serial = 0;
    return std::wstring(temp) + L"velmora_e2e_" + std::to_wstring(::GetCurrentProcessId()) + L"_" +
           std::to_wstring(++serial) + L"\\";
  }
  std::wstring wide_;
  std::string path_;
};

class Program {
 public:
  Program(const ProgramFolder& folder, const std::string& argument) {
    KeepNotificationAreaShown();
    // The quotes keep a path with spaces in one piece. The argument is added without quotes, so
    // one containing spaces would reach the program as several.
    std::wstring command(1, L'"');
    command.append(folder.WideExe()).append(1, L'"');
    if (!argument.empty()) command.append(1, L' ').append(WideFromAnsi(argument));
    Start(folder.WideExe().c_str(), command, folder.WidePath().c_str());
  }
  // A command line as the shell runs it, from the current folder.
  explicit Program(std::wstring command) {
    KeepNotificationAreaShown();
    // With no program path given, Windows takes the program from the first word of the command
    // line, so a path with spaces needs its own quotes.
    Start(nullptr, std::move(command), nullptr);
  }
  ~Program() {
    if (process_.hProcess && !WaitForExit(0)) {
      ::TerminateProcess(process_.hProcess, 99);
      // Termination completes asynchronously, and the exe cannot be deleted while its process
      // lives, so the wait lets the folder's clean-up succeed.
      WaitForExit(5000);
    }
    if (process_.hProcess) ::CloseHandle(process_.hProcess);
    if (process_.hThread) ::CloseHandle(process_.hThread);
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  DWORD Id() const { return process_.dwProcessId; }
  // False means either still running or never started, since a failed start leaves no handle.
  bool WaitForExit(int timeoutMs) const {
    return process_.hProcess &&
           ::WaitForSingleObject(process_.hProcess, static_cast<DWORD>(timeoutMs)) == WAIT_OBJECT_0;
  }
  // Ask only after WaitForExit has returned true; for a running process Windows reports
  // STILL_ACTIVE (259).
  DWORD ExitCode() const {
    DWORD code = 0;
    ::GetExitCodeProcess(process_.hProcess, &code);
    return code;
  }

 private:
  // The command is taken by value because CreateProcessW may write into the buffer it is given.
  void Start(const wchar_t* exe, std::wstring command, const wchar_t* folder) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (!::CreateProcessW(exe, command.data(), nullptr, nullptr, FALSE, 0, nullptr, folder,
                          &startup, &process_))
      process_ = {};
  }
  PROCESS_INFORMATION process_{};
};

// The top-level windows of a process with their class names.
inline std::vector<std::pair<HWND, std::string>> WindowsOf(DWORD processId) {
  // EnumWindows takes a plain function pointer, so the lambda can capture nothing; the id and the
  // result list travel through its LPARAM instead.
  struct Search {
    DWORD id;
    std::vector<std::pair<HWND, std::string>> found;
  } search{processId, {}};
  ::EnumWindows(
      [](HWND window, LPARAM context) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(context);
        DWORD owner = 0;
        ::GetWindowThreadProcessId(window, &owner);
        if (owner == s.id) {
          char name[64] = {};
          ::GetClassNameA(window, name, sizeof name);
          s.found.emplace_back(window, name);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

inline std::vector<std::string> WindowClassesOf(DWORD processId) {
  std::vector<std::string> names;
  for (const auto& [window, name] : WindowsOf(processId)) names.push_back(name);
  return names;
}

// With `visible` false a window counts whether shown or not; it does not have to be hidden.
// Returns null after the timeout, and the last match in enumeration order if there are several.
inline HWND WaitForWindow(DWORD processId, const char* className, bool visible,
                          int timeoutMs = 15000) {
  HWND found = nullptr;
  WaitUntil(timeoutMs, [&] {
    for (const auto& [window, name] : WindowsOf(processId))
      if (name == className && (!visible || ::IsWindowVisible(window))) found = window;
    return found != nullptr;
  });
  return found;
}

// A shown dialog of the process with this title.
inline HWND WaitForDialog(DWORD processId, const std::string& title) {
  HWND found = nullptr;
  WaitUntil(15000, [&] {
    for (const auto& [window, name] : WindowsOf(processId)) {
      char text[128] = {};
      ::GetWindowTextA(window, text, sizeof text);
      // "#32770" is the window class Windows gives to standard dialog boxes.
      if (name == "#32770" && title == text && ::IsWindowVisible(window)) found = window;
    }
    return found != nullptr;
  });
  return found;
}

// Posted rather than sent, so the test is not blocked while the click's handler runs, for instance
// inside a modal dialog.
inline void Click(HWND parent, int id) { ::PostMessageA(::GetDlgItem(parent, id), BM_CLICK, 0, 0); }

// Types `name` into the input box of this title and presses OK.
inline void Answer(DWORD processId, const std::string& title, const char* name) {
  constexpr int kEdit = 101;
  HWND box = WaitForDialog(processId, title);
  // A failed ASSERT returns from this function only; the calling test goes on unless it checks for
  // the failure itself.
  ASSERT_NE(box, nullptr) << "no input box \"" << title << "\"";
  ::SendMessageA(::GetDlgItem(box, kEdit), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name));
  // The text was sent, which waits for the box to take it, so it is in place before this posted
  // click is handled.
  Click(box, IDOK);
}

// Any failure to open counts as absent, a refused access included.
inline bool KeyExists(const char* path) {
  HKEY key = nullptr;
  if (::RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  ::RegCloseKey(key);
  return true;
}

}  // namespace velmora

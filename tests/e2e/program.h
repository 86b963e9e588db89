// Running the built velmora.exe from a test: a private copy in a fresh folder (so its database
// and thumbnail files are its own), started as a process, its windows found by process id. Every
// wait has a timeout; a copy still running when the test ends is terminated.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/steady_tray.h"

namespace velmora {

inline constexpr char kSettingsKey[] = "Software\\Brightloom\\Velmora";

inline bool WaitUntil(int timeoutMs, const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

class ProgramFolder {
 public:
  ProgramFolder() {
    char temp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, temp);
    static int serial = 0;
    path_ = temp;
    path_.append("velmora_e2e_").append(std::to_string(::GetCurrentProcessId()));
    path_.append("_").append(std::to_string(++serial)).append("\\");
    ::CreateDirectoryA(path_.c_str(), nullptr);
    char self[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string built(self);
    built = built.substr(0, built.find_last_of('\\') + 1) + VELMORA_EXE_NAME;
    ::CopyFileA(built.c_str(), Exe().c_str(), FALSE);
  }
  ~ProgramFolder() {
    WIN32_FIND_DATAA entry;
    HANDLE find = ::FindFirstFileA((path_ + "*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
          ::DeleteFileA((path_ + entry.cFileName).c_str());
      } while (::FindNextFileA(find, &entry));
      ::FindClose(find);
    }
    ::RemoveDirectoryA(path_.c_str());
  }
  ProgramFolder(const ProgramFolder&) = delete;
  ProgramFolder& operator=(const ProgramFolder&) = delete;

  const std::string& Path() const { return path_; }
  std::string Exe() const { return path_ + "velmora.exe"; }
  bool Exists(const std::string& name) const {
    return ::GetFileAttributesA((path_ + name).c_str()) != INVALID_FILE_ATTRIBUTES;
  }
  std::string Read(const std::string& name) const {
    HANDLE file = ::CreateFileA((path_ + name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "(missing)";
    std::string bytes;
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
      bytes.append(buffer, got);
    ::CloseHandle(file);
    return bytes;
  }

 private:
  std::string path_;
};

class Program {
 public:
  Program(const ProgramFolder& folder, const std::string& argument) {
    KeepNotificationAreaShown();
    std::string command(1, '"');
    command.append(folder.Exe()).append(1, '"');
    if (!argument.empty()) command.append(1, ' ').append(argument);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    if (!::CreateProcessA(folder.Exe().c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          folder.Path().c_str(), &startup, &process_))
      process_ = {};
  }
  ~Program() {
    if (process_.hProcess && !WaitForExit(0)) {
      ::TerminateProcess(process_.hProcess, 99);
      WaitForExit(5000);
    }
    if (process_.hProcess) ::CloseHandle(process_.hProcess);
    if (process_.hThread) ::CloseHandle(process_.hThread);
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  DWORD Id() const { return process_.dwProcessId; }
  bool WaitForExit(int timeoutMs) const {
    return process_.hProcess &&
           ::WaitForSingleObject(process_.hProcess, static_cast<DWORD>(timeoutMs)) == WAIT_OBJECT_0;
  }
  DWORD ExitCode() const {
    DWORD code = 0;
    ::GetExitCodeProcess(process_.hProcess, &code);
    return code;
  }

 private:
  PROCESS_INFORMATION process_{};
};

// The top-level windows of a process with their class names.
inline std::vector<std::pair<HWND, std::string>> WindowsOf(DWORD processId) {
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

inline bool KeyExists(const char* path) {
  HKEY key = nullptr;
  if (::RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  ::RegCloseKey(key);
  return true;
}

}  // namespace velmora

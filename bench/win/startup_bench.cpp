// Start-up time by the number of collections: starts velmora.exe from a fresh folder whose
// database holds N collections (in shuffled name order, the first one with 100 pictures) and
// measures from the start of the process until its main window is visible with all N names in
// the collection box. Prints the median of the runs for each N; N = 0 runs without a database
// (the default collection), the cost of starting the process alone.
//
// The reference is a bare window: this program started again with --bare, copied into a fresh
// folder the same way, showing a top-level window with one combo box holding one name. Its runs
// alternate with velmora.exe's, and each median is printed with its ratio to the bare one's.
//   velmora_startup_bench.exe <velmora.exe> [runs] [N ...]
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/steady_tray.h"

namespace {

constexpr int kComboId = 1100;

std::string TempFolder(int serial) {
  char temp[MAX_PATH] = {};
  ::GetTempPathA(MAX_PATH, temp);
  std::string path = temp;
  path += "velmora_startup_" + std::to_string(::GetCurrentProcessId()) + "_" +
          std::to_string(serial) + "\\";
  ::CreateDirectoryA(path.c_str(), nullptr);
  return path;
}

void RemoveFolder(const std::string& path) {
  WIN32_FIND_DATAA entry;
  HANDLE find = ::FindFirstFileA((path + "*").c_str(), &entry);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        ::DeleteFileA((path + entry.cFileName).c_str());
    } while (::FindNextFileA(find, &entry));
    ::FindClose(find);
  }
  ::RemoveDirectoryA(path.c_str());
}

std::string Database(int collections) {
  std::vector<int> order(static_cast<std::size_t>(collections));
  for (int i = 0; i < collections; ++i) order[static_cast<std::size_t>(i)] = i;
  std::shuffle(order.begin(), order.end(), std::mt19937(7));
  std::string text;
  text.reserve(static_cast<std::size_t>(collections) * 40 + 4000);
  for (int i = 0; i < collections; ++i) {
    text += "*Collection " + std::to_string(order[static_cast<std::size_t>(i)]) + "\r\n:enddir\r\n";
    if (i == 0)
      for (int p = 0; p < 100; ++p) text += "C:\\Pictures\\p" + std::to_string(p) + ".jpg\r\n";
    text += ":endcol\r\n";
  }
  return text;
}

struct Found {
  DWORD pid;
  HWND main = nullptr;
};

HWND MainWindowOf(DWORD pid) {
  Found found{pid};
  ::EnumWindows(
      [](HWND window, LPARAM context) -> BOOL {
        auto& f = *reinterpret_cast<Found*>(context);
        DWORD owner = 0;
        ::GetWindowThreadProcessId(window, &owner);
        if (owner == f.pid && ::GetDlgItem(window, kComboId)) {
          f.main = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found.main;
}

// Milliseconds from the process start to the shown window with `names` names; -1 on a timeout.
double StartOnce(const std::string& exe, const std::string& folder, int names,
                 const char* arguments = "") {
  std::string command = "\"" + exe + "\"" + arguments;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  const auto start = std::chrono::steady_clock::now();
  if (!::CreateProcessA(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.c_str(), &startup, &process))
    return -1;
  double ms = -1;
  const auto end = start + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < end) {
    HWND main = MainWindowOf(process.dwProcessId);
    DWORD_PTR count = 0;
    if (main && ::IsWindowVisible(main) &&
        ::SendMessageTimeoutA(::GetDlgItem(main, kComboId), CB_GETCOUNT, 0, 0, SMTO_BLOCK, 1000,
                              &count) &&
        static_cast<int>(count) == names) {
      ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
               .count();
      ::PostMessageA(main, WM_CLOSE, 0, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (ms < 0) {
    HWND main = MainWindowOf(process.dwProcessId);
    DWORD code = 0;
    ::GetExitCodeProcess(process.hProcess, &code);
    std::fprintf(stderr, "no window: main %p, visible %d, exit code %lu\n",
                 static_cast<void*>(main), main ? ::IsWindowVisible(main) : 0,
                 static_cast<unsigned long>(code));
  }
  if (::WaitForSingleObject(process.hProcess, 120000) != WAIT_OBJECT_0)
    ::TerminateProcess(process.hProcess, 1);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return ms;
}

LRESULT CALLBACK BareWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    ::PostQuitMessage(0);
    return 0;
  }
  return ::DefWindowProcA(window, message, wParam, lParam);
}

// The reference: the least a program with a window and a filled combo box does.
int RunBareWindow() {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = BareWindowProc;
  windowClass.hInstance = ::GetModuleHandleA(nullptr);
  windowClass.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = "BareStartupWindow";
  ::RegisterClassA(&windowClass);
  HWND window =
      ::CreateWindowExA(0, windowClass.lpszClassName, "Bare", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                        CW_USEDEFAULT, 635, 419, nullptr, nullptr, windowClass.hInstance, nullptr);
  HWND combo =
      ::CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 8, 8, 200, 200,
                        window, reinterpret_cast<HMENU>(kComboId), windowClass.hInstance, nullptr);
  ::SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Default"));
  ::ShowWindow(window, SW_SHOWNORMAL);
  MSG message;
  while (::GetMessageA(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageA(&message);
  }
  return 0;
}

double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--bare") return RunBareWindow();
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <velmora.exe> [runs] [collections ...]\n", argv[0]);
    return 2;
  }
  const std::string source = argv[1];
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  std::vector<int> sizes;
  for (int i = 3; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {0, 1000, 10000, 100000};
  velmora::KeepNotificationAreaShown();  // every start meets the same desktop

  char self[MAX_PATH] = {};
  ::GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::printf(
      "%-12s %10s %10s %10s %10s %8s  (ms from process start to the filled, shown window)\n",
      "collections", "median", "min", "max", "bare", "ratio");
  int serial = 0;
  for (int n : sizes) {
    std::vector<double> times, bare;
    const std::string database = n > 0 ? Database(n) : std::string();
    for (int r = 0; r < runs; ++r) {
      const std::string folder = TempFolder(++serial);
      const std::string exe = folder + "velmora.exe";
      ::CopyFileA(source.c_str(), exe.c_str(), FALSE);
      if (n > 0) {
        HANDLE file = ::CreateFileA((folder + "VelmoraSettings.dat").c_str(), GENERIC_WRITE, 0,
                                    nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        ::WriteFile(file, database.data(), static_cast<DWORD>(database.size()), &written, nullptr);
        ::CloseHandle(file);
      }
      times.push_back(StartOnce(exe, folder, n > 0 ? n : 1));
      RemoveFolder(folder);
      const std::string bareFolder = TempFolder(++serial);
      const std::string bareExe = bareFolder + "bare.exe";
      ::CopyFileA(self, bareExe.c_str(), FALSE);
      bare.push_back(StartOnce(bareExe, bareFolder, 1, " --bare"));
      RemoveFolder(bareFolder);
    }
    std::sort(times.begin(), times.end());
    if (times.front() < 0) {
      std::printf("%-12d %10s\n", n, "timeout");
      continue;
    }
    const double bareMedian = Median(bare);
    std::printf("%-12d %10.0f %10.0f %10.0f %10.0f %8.2f\n", n, times[times.size() / 2],
                times.front(), times.back(), bareMedian, times[times.size() / 2] / bareMedian);
    std::fflush(stdout);
  }
  return 0;
}

// The error log on Windows: an error that ends a real window's message handler is written to
// the log file in the user's local application data folder.
#include "core/error_log.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "base/error.h"
#include "core/app_state.h"
#include "platform/win32/scoped_handle.h"
#include "platform/win32/win32_platform.h"
#include "ui/base_window.h"

namespace velmora {
namespace {

// The class name is also the start of the logged text, so changing it means changing the expected
// entry below.
constexpr char kFailingClass[] = "VelmoraErrorLogTest";

class FailingWindow : public BaseWindow {
 public:
  explicit FailingWindow(AppState& state) : BaseWindow(state.Messages) {
    RegisterClassOnce(kFailingClass, nullptr);
    BaseWindow::Create(kFailingClass, 0, WS_POPUP, "", {0, 0, 10, 10}, nullptr);
  }
  // Destroying the window here, and not in the base destructor, lets the messages sent during
  // destruction still reach this class's HandleMessage.
  ~FailingWindow() override { Destroy(); }

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    // WM_APP is 0x8000, the message number the test looks for. The error supplies the rest of the
    // entry: the call's name and system error 5, access denied.
    if (message == WM_APP) throw AccessDeniedError("CreateFileA");
    return BaseWindow::HandleMessage(message, wParam, lParam);
  }
};

// Write sharing lets the file be opened even while another handle has it open for writing. A
// missing file gives a readable marker that shows up in the failure output, and a failed read
// leaves `read` at 0 and so gives an empty string. At most 64 KiB are returned.
std::string ReadWide(const std::wstring& path) {
  const ScopedFile file(::CreateFileW(path.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                      nullptr));
  if (!file.Valid()) return "(no file)";
  std::string text(64 * 1024, '\0');
  DWORD read = 0;
  ::ReadFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &read, nullptr);
  text.resize(read);
  return text;
}

// Works on the real log path of the current user, so the file is deleted before each test, to
// start from nothing, and again afterwards.
class ErrorLogOnWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    path = win32.diagnostics.LogPath();
    ::DeleteFileW(path.c_str());
  }
  void TearDown() override { ::DeleteFileW(path.c_str()); }

  Win32Platform win32;
  std::wstring path;
};

TEST_F(ErrorLogOnWindows, AnErrorInAWindowsHandlerLandsInTheLogFileOfLocalAppData) {
  wchar_t local[MAX_PATH] = {};
  ASSERT_GT(::GetEnvironmentVariableW(L"LOCALAPPDATA", local, MAX_PATH), 0u);
  // Windows paths ignore case, so the comparison does too (the TRUE argument).
  EXPECT_EQ(
      ::CompareStringOrdinal(path.c_str(), -1,
                             (std::wstring(local) + L"\\Velmora\\velmora.log").c_str(), -1, TRUE),
      CSTR_EQUAL);

  AppState state(win32.View());
  FailingWindow window(state);
  ASSERT_NE(window.Handle(), nullptr);
  ::SendMessageA(window.Handle(), WM_APP, 7, 0);

  const std::string log = ReadWide(path);
  EXPECT_NE(log.find(" VelmoraErrorLogTest message 0x8000 wParam 0x7: CreateFileA failed "
                     "(system error 5)\r\n"),
            std::string::npos)
      << log;
}

TEST_F(ErrorLogOnWindows, TheRealFileIsHalvedWhenFull) {
  constexpr std::size_t kBound = 2000;
  ErrorLog log(&win32.diagnostics, &win32.clock, kBound);
  // Two hundred entries of at least 11 bytes each (": error 0" and its line end) come to 2200
  // bytes or more, past the bound of 2000, so the file has to be cut at least once.
  for (int i = 0; i < 200; ++i) log.Record("a handler", "error " + std::to_string(i));
  const std::string text = ReadWide(path);
  EXPECT_LE(text.size(), kBound);
  // Half the bound is 1000; the 100 bytes of slack allow for the partial entry dropped at the cut.
  EXPECT_GE(text.size(), kBound / 2 - 100);
  EXPECT_EQ(text.substr(0, 2), "20") << text.substr(0, 40);  // starts with a whole entry
  EXPECT_NE(text.find(": error 199\r\n"), std::string::npos);
  // The colon before and the line end after pin the number down: "error 10" or "error 100" does
  // not match.
  EXPECT_EQ(text.find(": error 0\r\n"), std::string::npos);
}

}  // namespace
}  // namespace velmora

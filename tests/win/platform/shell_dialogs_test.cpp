// The open dialog and the folder picker under Wine: where each starts, and what each hands back.
#include <gtest/gtest.h>
#include <windows.h>
// The headers below need windows.h first.
#include <commdlg.h>
#include <dlgs.h>
#include <shlobj.h>

#include <functional>
#include <string>

#include "platform/win32/win32_platform.h"

namespace velmora {
namespace {

// Runs `act` once on the dialog that comes up, from a timer of the dialog's own message loop.
class DialogDriver {
 public:
  explicit DialogDriver(std::function<void(HWND)> act) {
    act_ = std::move(act);
    timer_ = ::SetTimer(nullptr, 0, 50, &DialogDriver::Tick);
  }
  ~DialogDriver() { ::KillTimer(nullptr, timer_); }

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    HWND dialog = nullptr;
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND window, LPARAM out) -> BOOL {
          char name[32] = {};
          if (!::GetClassNameA(window, name, sizeof name) || std::string(name) != "#32770" ||
              !::IsWindowVisible(window))
            return TRUE;
          *reinterpret_cast<HWND*>(out) = window;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&dialog));
    if (!act_ || !dialog) return;
    auto act = std::move(act_);
    act_ = nullptr;
    act(dialog);
  }
  static inline std::function<void(HWND)> act_;
  UINT_PTR timer_;
};

std::wstring KnownFolder(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  std::wstring folder;
  if (SUCCEEDED(::SHGetKnownFolderPath(id, KF_FLAG_CREATE, nullptr, &path))) folder = path;
  ::CoTaskMemFree(path);
  return folder;
}

std::wstring Trimmed(std::wstring folder) {
  while (folder.size() > 3 && folder.back() == L'\\') folder.pop_back();
  return folder;
}

class ShellDialogsTest : public ::testing::Test {
 protected:
  ShellDialogsTest() {
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    folder = std::wstring(temp) + L"velmora_dialogs_test";
    ::CreateDirectoryW(folder.c_str(), nullptr);
    picture = folder + L"\\a.bmp";
    HANDLE file =
        ::CreateFileW(picture.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ::CloseHandle(file);
  }
  ~ShellDialogsTest() override {
    ::DeleteFileW(picture.c_str());
    ::RemoveDirectoryW(folder.c_str());
  }
  std::wstring folder, picture;
  Win32Dialogs dialogs;
};

TEST_F(ShellDialogsTest, TheOpenDialogStartsInPicturesThenWhereTheLastChoiceWas) {
  std::wstring seen[2];
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    DialogDriver driver([&](HWND dialog) {
      wchar_t current[MAX_PATH] = {};
      ::SendMessageW(dialog, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(current));
      seen[round] = current;
      ::SendMessageW(dialog, CDM_SETCONTROLTEXT, cmb13, reinterpret_cast<LPARAM>(picture.c_str()));
      ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    });
    const PictureChoice choice = dialogs.OpenPictures("Pictures|*.bmp", true);
    ASSERT_EQ(choice.files.size(), 1u);
  }
  EXPECT_EQ(Trimmed(seen[0]), Trimmed(KnownFolder(FOLDERID_Pictures)));
  EXPECT_EQ(Trimmed(seen[1]), folder);
}

// The picker starts where the last pick of the run ended: OK with nothing changed picks it again.
TEST_F(ShellDialogsTest, TheFolderPickerStartsAtTheFolderLastPicked) {
  char expected[MAX_PATH] = {};
  ::WideCharToMultiByte(CP_ACP, 0, folder.c_str(), -1, expected, MAX_PATH, nullptr, nullptr);
  {
    DialogDriver driver([&](HWND dialog) {
      ::SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(folder.c_str()));
      ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(dialogs.BrowseForFolder("Add Directory"), expected);
  }
  {
    DialogDriver driver([&](HWND dialog) { ::PostMessageW(dialog, WM_COMMAND, IDOK, 0); });
    EXPECT_EQ(dialogs.BrowseForFolder("Add Directory"), expected);
  }
  {
    DialogDriver driver([&](HWND dialog) { ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0); });
    EXPECT_EQ(dialogs.BrowseForFolder("Add Directory"), "");
  }
}

}  // namespace
}  // namespace velmora

// The open dialog and the folder picker under Wine: where each starts, and what each hands back.
#include <gtest/gtest.h>
#include <windows.h>
// The headers below need windows.h first.
#include <commdlg.h>
#include <dlgs.h>
#include <shlobj.h>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/folder_picker.h"
#include "platform/win32/win32_platform.h"

namespace velmora {
namespace {

// Acts on the first shown dialog window of this process from a thread of its own: the item
// dialog runs a loop of its own that the test thread's timers need not reach. The act is repeated
// every half second while the dialog stays open (it may come before the dialog has filled its
// view); a dialog still open after that is cancelled, so that a fault fails the test rather than
// hanging it.
class DialogThread {
 public:
  explicit DialogThread(std::function<void(HWND)> act)
      : thread_([this, act = std::move(act)] { Run(act); }) {}
  ~DialogThread() {
    stop_ = true;
    thread_.join();
  }
  int Acts() const { return acts_; }
  bool Lingered() const { return lingered_; }

 private:
  // The process's shown dialog windows, the topmost first.
  static std::vector<HWND> ShownDialogs() {
    std::vector<HWND> found;
    ::EnumWindows(
        [](HWND window, LPARAM out) -> BOOL {
          DWORD process = 0;
          char name[32] = {};
          ::GetWindowThreadProcessId(window, &process);
          if (process == ::GetCurrentProcessId() && ::IsWindowVisible(window) &&
              ::GetClassNameA(window, name, sizeof name) && std::string(name) == "#32770")
            reinterpret_cast<std::vector<HWND>*>(out)->push_back(window);
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
  }
  bool OpenFor(HWND dialog, int ticks) {
    for (int tick = 0; tick < ticks && !stop_; ++tick) {
      if (!::IsWindow(dialog) || !::IsWindowVisible(dialog)) return false;
      ::Sleep(50);
    }
    return !stop_ && ::IsWindow(dialog) && ::IsWindowVisible(dialog);
  }
  void Run(const std::function<void(HWND)>& act) {
    HWND dialog = nullptr;
    for (int wait = 0; wait < 400 && !stop_ && !dialog; ++wait) {
      ::Sleep(50);
      const std::vector<HWND> shown = ShownDialogs();
      if (!shown.empty()) dialog = shown.front();
    }
    if (!dialog) return;
    do {
      act(dialog);
      ++acts_;
    } while (acts_ < 6 && OpenFor(dialog, 10));
    while (OpenFor(dialog, 4)) {  // with any message box it put up
      lingered_ = true;
      for (HWND shown : ShownDialogs()) ::PostMessageW(shown, WM_COMMAND, IDCANCEL, 0);
    }
  }

  std::atomic<bool> stop_{false}, lingered_{false};
  std::atomic<int> acts_{0};
  std::thread thread_;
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
    DialogThread driver([&](HWND dialog) {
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

// The first shown edit box in the dialog: the item dialog's name box, which takes a typed path.
HWND NameBox(HWND dialog) {
  HWND found = nullptr;
  ::EnumChildWindows(
      dialog,
      [](HWND window, LPARAM out) -> BOOL {
        char name[16] = {};
        if (!::GetClassNameA(window, name, sizeof name) || _stricmp(name, "Edit") != 0 ||
            !::IsWindowVisible(window))
          return TRUE;
        *reinterpret_cast<HWND*>(out) = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

void PressOk(HWND dialog) {
  ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDOK)));
}

std::string Ansi(const std::wstring& text) {
  char ansi[MAX_PATH] = {};
  ::WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, ansi, MAX_PATH, nullptr, nullptr);
  return ansi;
}

// The typed path is picked. The next picker starts there: a name typed alone is taken inside it.
// Cancel picks nothing.
TEST_F(ShellDialogsTest, TheFolderPickerHandsBackTheTypedFolderAndStartsThereNextTime) {
  const std::wstring inner = folder + L"\\Landscapes";
  ::CreateDirectoryW(inner.c_str(), nullptr);
  const struct {
    std::wstring typed;
    bool cancel;
    std::string expected;
  } kPicks[] = {
      {folder, false, Ansi(folder)}, {L"Landscapes", false, Ansi(inner)}, {L"", true, ""}};
  for (const auto& pick : kPicks) {
    SCOPED_TRACE(Ansi(pick.typed));
    DialogThread driver([&](HWND dialog) {
      if (pick.cancel) {
        ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        return;
      }
      ::SendMessageW(NameBox(dialog), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(pick.typed.c_str()));
      PressOk(dialog);
    });
    EXPECT_EQ(dialogs.BrowseForFolder("Add Directory"), pick.expected);
    EXPECT_GT(driver.Acts(), 0);
    EXPECT_FALSE(driver.Lingered());
  }
  ::RemoveDirectoryW(inner.c_str());
}

// Where the item dialog cannot be made, the older browser comes up, starting at the given folder.
TEST_F(ShellDialogsTest, WithoutTheItemDialogTheOlderBrowserPicks) {
  const CreateInstanceCall refuse = [](REFCLSID, LPUNKNOWN, DWORD, REFIID, LPVOID* object) {
    *object = nullptr;
    return REGDB_E_CLASSNOTREG;
  };
  for (const bool cancel : {false, true}) {
    SCOPED_TRACE(cancel);
    DialogThread driver(
        [&](HWND dialog) { ::PostMessageW(dialog, WM_COMMAND, cancel ? IDCANCEL : IDOK, 0); });
    const std::optional<std::wstring> chosen =
        PickFolder(nullptr, L"Add Directory", folder, refuse);
    EXPECT_GT(driver.Acts(), 0);
    EXPECT_EQ(chosen, cancel ? std::nullopt : std::optional<std::wstring>(folder));
  }
}

}  // namespace
}  // namespace velmora

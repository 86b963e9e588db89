// The built program changes the wallpaper by itself: with the scheduler due and one picture in the
// collection, a tick writes the wallpaper file, the desktop's values and a new "LastTime".
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "e2e/program.h"
#include "ui/window_classes.h"

namespace velmora {
namespace {

// Starts the program in a prepared folder and judges it from outside, by the files and registry
// values it leaves. Both tests first have a helper write a generated picture and a one-entry
// collection and open a cleared settings key; they add their own values, close the key, delete any
// earlier wallpaper file, and only then start the program. Results are polled until they appear or
// time runs out. The tests share one settings key and one wallpaper path in the Windows folder, so
// they must not run side by side.
constexpr char kDesktopKey[] = "Control Panel\\Desktop";

// A failed ASSERT here returns from this function only; the test is marked failed but the caller
// carries on.
void WriteFileBytes(const std::string& path, const std::string& bytes) {
  HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
  DWORD wrote = 0;
  ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr);
  ::CloseHandle(file);
}

// A 24-bit bottom-up BMP with a colour ramp.
std::string SmallBmp(int width, int height) {
  // BMP rows are padded to a multiple of four bytes: 64 pixels take 192 bytes and need no padding,
  // while 3 pixels take 9 and are padded to 12.
  const int rowBytes = (width * 3 + 3) & ~3;
  BITMAPFILEHEADER file{};
  BITMAPINFOHEADER info{};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof info;
  file.bfSize = file.bfOffBits + rowBytes * height;
  info.biSize = sizeof info;
  info.biWidth = width;
  info.biHeight = height;
  info.biPlanes = 1;
  info.biBitCount = 24;
  std::string bytes(reinterpret_cast<const char*>(&file), sizeof file);
  bytes.append(reinterpret_cast<const char*>(&info), sizeof info);
  for (int y = 0; y < height; ++y) {
    std::string row(rowBytes, '\0');
    for (int x = 0; x < width; ++x) {
      // Bytes go in blue, green, red order. At 64 x 32 the ramps end at 63 * 4 = 252 and 31 * 8 =
      // 248, so neither wraps.
      row[x * 3] = static_cast<char>(x * 4);
      row[x * 3 + 1] = static_cast<char>(y * 8);
      row[x * 3 + 2] = static_cast<char>(128);
    }
    bytes += row;
  }
  return bytes;
}

void SetDword(HKEY key, const char* name, DWORD value) {
  ::RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

std::string ReadText(const char* path, const char* name) {
  char buffer[MAX_PATH * 2] = {};
  // One byte less than the buffer is offered, so the text stays terminated even if the stored
  // value has no final zero.
  DWORD size = sizeof buffer - 1, type = 0;
  HKEY key = nullptr;
  if (::RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
    return "(no key)";
  const LONG status =
      ::RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
  ::RegCloseKey(key);
  if (status != ERROR_SUCCESS) return "(missing)";
  if (type != REG_SZ) return "(type " + std::to_string(type) + ")";
  return buffer;
}

// The stored day count, or 0 when the value is not an 8-byte binary.
double ReadLastTime() {
  double value = 0;
  DWORD size = sizeof value, type = 0;
  HKEY key = nullptr;
  if (::RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
    return 0;
  const LONG status =
      ::RegQueryValueExA(key, "LastTime", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  ::RegCloseKey(key);
  // A failed read gives 0, which is never later than the time a test compares with, so polling
  // simply goes on.
  return status == ERROR_SUCCESS && type == REG_BINARY && size == 8 ? value : 0;
}

// Returns -1 for a file that is not there yet, which matches no expected size.
long long FileSize(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return -1;
  return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// A collection of one picture beside the program, and a fresh settings key open in `key`.
void OnePictureAndFreshSettings(const ProgramFolder& folder, HKEY& key) {
  const std::string picture = folder.Path() + "picture.bmp";
  WriteFileBytes(picture, SmallBmp(64, 32));
  WriteFileBytes(folder.Path() + "VelmoraSettings.dat",
                 "*Test\r\n:enddir\r\n" + picture + "\r\n:endcol\r\n");
  ::RegDeleteTreeA(HKEY_CURRENT_USER, kSettingsKey);
  ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
            ERROR_SUCCESS);
  SetDword(key, "Check1", 0);  // no start-with-Windows entry
}

TEST(ChangeE2E, ADueSchedulerAppliesTheCollectionsOnlyPicture) {
  ProgramFolder folder;
  HKEY key = nullptr;
  OnePictureAndFreshSettings(folder, key);
  // The helper's own ASSERT cannot stop this test, so the null key is what shows that the setup
  // failed.
  ASSERT_NE(key, nullptr);
  SetDword(key, "Radio1", 0);
  SetDword(key, "Radio3", 0);
  SetDword(key, "Spin1", 1);
  // Serves twice: it is long enough ago to make a change due, and it is the mark that the new
  // "LastTime" must pass.
  const double oldTime = 40000.5;  // 2009-07-06 12:00
  ::RegSetValueExA(key, "LastTime", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&oldTime),
                   sizeof oldTime);
  ::RegCloseKey(key);

  char windows[MAX_PATH] = {};
  ::GetWindowsDirectoryA(windows, MAX_PATH);
  const std::string wallpaper = std::string(windows) + "\\Velmora.bmp";
  ::DeleteFileA(wallpaper.c_str());
  ::RegDeleteKeyValueA(HKEY_CURRENT_USER, kDesktopKey, "Wallpaper");

  // Fitted to the screen with its aspect: 64 x 32 is wider than any usual screen.
  const long long sw = ::GetSystemMetrics(SM_CXSCREEN), sh = ::GetSystemMetrics(SM_CYSCREEN);
  const bool wider = 64.0 / 32.0 > static_cast<double>(sw) / static_cast<double>(sh);
  // On a 1024 x 768 screen, 2.0 is more than 1.33, so the width is the limit: w = 1024, h = 1024 *
  // 32 / 64 = 512. The file is then 54 header bytes plus 4 * 1024 * 512, or 2097206.
  const long long w = wider ? sw : sh * 64 / 32, h = wider ? sw * 32 / 64 : sh;
  const long long want = 54 + 4 * w * h;

  Program program(folder, "startup");
  HWND main = WaitForWindow(program.Id(), kMainClass, /*visible=*/false);
  ASSERT_NE(main, nullptr);
  // The first tick comes 10 s after the settings are loaded.
  const bool changed =
      WaitUntil(60000, [&] { return FileSize(wallpaper) == want && ReadLastTime() > oldTime; });
  EXPECT_TRUE(changed) << "have a wallpaper file of " << FileSize(wallpaper) << " bytes, want "
                       << want << "; LastTime " << ReadLastTime();
  // These values are read once, without polling, so they must be in place by the time the file and
  // "LastTime" are.
  EXPECT_EQ(ReadText(kDesktopKey, "Wallpaper"), wallpaper);
  EXPECT_EQ(ReadText(kDesktopKey, "TileWallpaper"), "0");
  EXPECT_EQ(ReadText(kDesktopKey, "WallpaperStyle"), "0");

  // The close request is limited to 10 s so that a hung window cannot block the test. The wait for
  // exit comes before the key is deleted, giving the program time to finish with it.
  DWORD_PTR ignored = 0;
  ::SendMessageTimeoutA(main, WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG, 10000, &ignored);
  EXPECT_TRUE(program.WaitForExit(15000));
  ::RegDeleteTreeA(HKEY_CURRENT_USER, kSettingsKey);
}

// "Windows start": the start at sign-in (the Run value's "startup") changes the wallpaper once.
TEST(ChangeE2E, TheSignInStartChangesInTheWindowsStartOrder) {
  ProgramFolder folder;
  HKEY key = nullptr;
  OnePictureAndFreshSettings(folder, key);
  ASSERT_NE(key, nullptr);
  SetDword(key, "Radio1", 1);
  ::RegCloseKey(key);
  char windows[MAX_PATH] = {};
  ::GetWindowsDirectoryA(windows, MAX_PATH);
  const std::string wallpaper = std::string(windows) + "\\Velmora.bmp";
  ::DeleteFileA(wallpaper.c_str());

  Program program(folder, "startup");
  HWND main = WaitForWindow(program.Id(), kMainClass, /*visible=*/false);
  ASSERT_NE(main, nullptr);
  // The cleared key holds no "LastTime", so any value above 0 was written by this run; a size
  // above 54 means there is more than headers.
  EXPECT_TRUE(WaitUntil(20000, [&] { return FileSize(wallpaper) > 54 && ReadLastTime() > 0; }))
      << "no wallpaper at the sign-in start";
  DWORD_PTR ignored = 0;
  ::SendMessageTimeoutA(main, WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG, 10000, &ignored);
  EXPECT_TRUE(program.WaitForExit(15000));
  ::RegDeleteTreeA(HKEY_CURRENT_USER, kSettingsKey);
}

}  // namespace
}  // namespace velmora

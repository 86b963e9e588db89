// Prints how long a switch between two collections of 50,000 pictures takes in the real main
// window, each way, with the user locale's comparisons. A figure, not a pass/fail limit.
#include <windows.h>
// The headers below need windows.h first.
#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <vector>

#include "app/main_window.h"
#include "base/text_lines.h"
#include "collections/name_hash.h"
#include "collections/thumbnail_cache.h"
#include "main_window_parts.h"
#include "platform/fake/fake_platform.h"
#include "platform/win32/win32_platform.h"
#include "support/main_form_rig.h"
#include "support/steady_tray.h"

namespace velmora {
namespace {

constexpr int kPictures = 50000;

// The program's own comparisons and message pump; files in memory or, with `disk`, on disk.
Platform WithLocale(FakePlatform& fake, Win32TextCompare& text, Win32MessagePump& pump,
                    FileSystem* disk) {
  Platform p = fake.View();
  p.text = &text;
  p.pump = &pump;
  if (disk) p.files = disk;
  return p;
}

enum class Files { InMemory, OnDisk };

// Both collections' name files list every picture; with `images`, their image files hold a
// thumbnail for each too, as after a first showing of each.
void SwitchFigures(bool images, Files where = Files::InMemory) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);
  KeepNotificationAreaShown();
  FakePlatform fake;
  Win32TextCompare text;
  Win32MessagePump pump;
  Win32FileSystem disk;
  const bool onDisk = where == Files::OnDisk;
  FileSystem& files = onDisk ? static_cast<FileSystem&>(disk) : fake.files;
  std::string appDir = "C:\\Program Files\\Velmora\\";
  if (onDisk) {
    char temp[MAX_PATH];
    ::GetTempPathA(MAX_PATH, temp);
    appDir = std::string(temp) + "velmora-switch-figures\\";
    disk.CreateFolder(appDir);
    fake.system.modulePath = appDir + "velmora.exe";
  }
  std::vector<std::string> written;
  const auto put = [&](const std::string& path, const std::string& bytes) {
    files.WriteWholeFile(path, bytes);
    written.push_back(path);
  };
  std::vector<std::string> lines;
  for (const char* name : {"Holidays", "Space"}) {
    lines.push_back(std::string("*") + name);
    lines.push_back("C:\\Pictures\\" + std::string(name));
    lines.push_back(":enddir");
    std::vector<std::string> cached;
    for (int i = 0; i < kPictures; ++i) {
      lines.push_back("C:\\Pictures\\" + std::string(name) + "\\picture " + std::to_string(i) +
                      ".jpg");
      cached.push_back(lines.back());
    }
    lines.push_back(":endcol");
    if (images) {
      TImageList cells;
      std::vector<std::uint8_t> cell(std::size_t{kThumbWidth} * kThumbHeight * 4);
      for (int i = 0; i < kPictures; ++i) {
        std::fill(cell.begin(), cell.end(), static_cast<std::uint8_t>(i));
        cells.Add(cell.data(), std::ptrdiff_t{kThumbWidth} * 4);
      }
      put(ThumbCacheImagePath(appDir, name), EncodeThumbImageFile(cells));
    }
    put(ThumbCacheNamePath(appDir, name), JoinLines(cached));  // after its image file
  }
  put(appDir + "VelmoraSettings.dat", JoinLines(lines));

  AppState state(WithLocale(fake, text, pump, onDisk ? &disk : nullptr));
  MainWindowViews views;
  MainFormRig rig(state, views.main);
  TMainForm form(state, views.main, rig.Links());
  MainWindow window(form, MainWindowPartsOf(state, views));
  window.Create(nullptr);
  ASSERT_EQ(state.ListView1.Count(), kPictures);

  std::vector<double> there, back;
  for (int round = 0; round < 5; ++round)
    for (int to : {1, 0}) {
      const auto start = std::chrono::steady_clock::now();
      form.ComboSelect(to);
      const std::chrono::duration<double, std::milli> took =
          std::chrono::steady_clock::now() - start;
      (to == 1 ? there : back).push_back(took.count());
      ASSERT_EQ(state.ListView1.Count(), kPictures);
      if (images) {
        ASSERT_EQ(state.ImageList.Count(), kPictures);
      }
    }
  // What letting pending messages run costs when nothing is waiting, once per picture.
  std::vector<double> pumps;
  for (int round = 0; round < (images ? 5 : 0); ++round) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kPictures; ++i) pump.ProcessPendingMessages();
    pumps.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
  }
  const auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  std::string load = "unknown";
  std::ifstream loadavg("Z:\\proc\\loadavg");
  if (loadavg) std::getline(loadavg, load);
  std::printf(
      "collection switch, %d pictures each%s: Holidays -> Space %.0f ms, Space -> Holidays "
      "%.0f ms (median of 5; load %s)\n",
      kPictures,
      images ? (onDisk ? " with their thumbnails, files on disk" : " with their thumbnails") : "",
      median(there), median(back), load.c_str());
  if (!pumps.empty())
    std::printf("%d empty message pumps: %.0f ms (median of 5)\n", kPictures, median(pumps));
  window.Destroy();
  for (const std::string& path : written) files.RemoveFile(path);
  if (onDisk) ::RemoveDirectoryA(appDir.c_str());
}

TEST(CollectionSwitchBench, TwoCollectionsOf50000Pictures) { SwitchFigures(false); }

// About 600 MB of cells a collection: run with --gtest_also_run_disabled_tests.
TEST(CollectionSwitchFigures, DISABLED_TwoCollectionsOf50000PicturesWithTheirThumbnails) {
  SwitchFigures(true);
}

// The same through the real file system (about 1.2 GB in the temporary folder while it runs).
TEST(CollectionSwitchFigures, DISABLED_TwoCollectionsOf50000PicturesWithTheirThumbnailsOnDisk) {
  SwitchFigures(true, Files::OnDisk);
}

}  // namespace
}  // namespace velmora

// Figures, not checks: a first scan of a real tree of 3,008 pictures into the real, shown main
// window beside a rescan of the same tree that adds none, runs alternating. scripts/bench-scan.sh
// runs it: --gtest_also_run_disabled_tests --gtest_filter='ScanFigures.*'.
#include <gtest/gtest.h>
#include <windows.h>
// The headers below need windows.h first.
#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "main_window_parts.h"
#include "platform/fake/fake_platform.h"
#include "platform/win32/win32_platform.h"
#include "search/search_window.h"
#include "support/main_form_rig.h"
#include "support/steady_tray.h"
#include "support/temp_tree.h"

namespace velmora {
namespace {

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

TEST(ScanFigures, DISABLED_FirstScanOf3008PicturesBesideARescan) {
  constexpr int kFolders = 47, kPerFolder = 64;
  TempTree tree;
  for (int f = 0; f < kFolders; ++f) {
    const std::string folder = "Set " + std::to_string(f);
    tree.Folder(folder);
    for (int i = 0; i < kPerFolder; ++i)
      tree.File(folder + "\\IMG_" + std::to_string(1000 + i) + ".jpg");
  }
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);
  KeepNotificationAreaShown();

  FakePlatform fake;
  Win32MessagePump pump;
  Win32FolderListing listing;
  Platform platform = fake.View();
  platform.pump = &pump;
  platform.folders = &listing;
  AppState state(platform);
  MainWindowViews views;
  WallpaperListEditor editor(ListEditorParts(state, views.main));
  MainFormRig rig(state, views.main);
  rig.list = &editor;
  TMainForm form(MainFormParts(state, views.main), rig.Links());
  MainWindow main(form, MainWindowPartsOf(state, views));
  main.Create(nullptr);
  ::ShowWindow(main.Handle(), SW_SHOWNOACTIVATE);
  TSearch search(SearchParts(state));
  SearchWindow window(state.Messages, pump, search);
  window.Create(main.Handle());

  // As Add Directory scans: inside an update bracket of the wallpaper list.
  const auto scan = [&] {
    const auto start = std::chrono::steady_clock::now();
    state.ListView1.BeginUpdate();
    search.FolderToSearch = tree.Root();
    search.ShowModal();
    state.ListView1.EndUpdate();
    pump.ProcessPendingMessages();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
  };
  std::vector<double> first, again;
  for (int run = 0; run < 5; ++run) {
    state.ListView1.Clear();
    pump.ProcessPendingMessages();
    first.push_back(scan());
    ASSERT_EQ(state.ListView1.Count(), kFolders * kPerFolder);
    again.push_back(scan());
    ASSERT_EQ(state.ListView1.Count(), kFolders * kPerFolder);
  }
  std::printf(
      "first scan adding %d files: median %.0f ms; rescan adding none: median %.0f ms; "
      "ratio %.2f (5 runs each, alternating)\n",
      kFolders * kPerFolder, Median(first), Median(again), Median(first) / Median(again));
  window.Destroy();
  main.Destroy();
}

}  // namespace
}  // namespace velmora

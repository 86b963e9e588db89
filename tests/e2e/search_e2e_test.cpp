// The built program's folder search: "Search All" over a collection's stored folder lines scans a
// real tree, and Exit writes the found pictures into the database in scan order.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <string>

#include "app/main_window.h"
#include "e2e/program.h"
#include "support/temp_tree.h"
#include "ui/window_classes.h"

namespace velmora {
namespace {

TEST(SearchE2E, SearchAllScansTheStoredFoldersAndExitStoresThePicturesInScanOrder) {
  const std::string bmp = OnePixelBmp();
  TempTree tree;
  tree.Folder("pics");
  tree.File("pics\\a.bmp", bmp);
  tree.File("pics\\notes.txt");
  tree.Folder("pics\\.git");
  tree.File("pics\\.git\\d.bmp", bmp);
  tree.Folder("pics\\sub");
  tree.File("pics\\sub\\b.bmp", bmp);
  tree.Folder("pics\\sub\\deeper");
  tree.File("pics\\sub\\deeper\\c.bmp", bmp);
  tree.Folder("more");
  tree.File("more\\e.bmp", bmp);
  const std::string pics = tree.Root() + "\\pics", more = tree.Root() + "\\more";

  // One picture is listed already; the folder lines are not in folder-name order.
  ProgramFolder folder;
  TempTree::Write(folder.Path() + "VelmoraSettings.dat", "*Mine\r\n" + pics + "\r\n" + more +
                                                             "\r\n:enddir\r\n" + pics +
                                                             "\\sub\\b.bmp\r\n:endcol\r\n");
  Program program(folder, "");
  HWND main = WaitForWindow(program.Id(), kMainClass, true);
  ASSERT_NE(main, nullptr);
  HWND search = WaitForWindow(program.Id(), kSearchClass, false);
  ASSERT_NE(search, nullptr);

  ::PostMessageA(main, WM_COMMAND, MAKEWPARAM(kIdLMDButton11, BN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(main, kIdLMDButton11)));
  // The window shows once per folder; Search All is over once it has stayed hidden a while.
  auto hiddenSince = std::chrono::steady_clock::now();
  ASSERT_TRUE(WaitUntil(30000, [&] {
    const auto now = std::chrono::steady_clock::now();
    if (::IsWindowVisible(search)) hiddenSince = now;
    return now - hiddenSince > std::chrono::milliseconds(2500);
  })) << "the scan window stayed up";
  ::PostMessageA(main, WM_COMMAND, MAKEWPARAM(kIdLMDButton6, BN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(main, kIdLMDButton6)));
  ASSERT_TRUE(program.WaitForExit(15000)) << "Exit did not end the program";

  // "more" before "pics": the folder list is sorted, and Search All goes in its order.
  EXPECT_EQ(folder.Read("VelmoraSettings.dat"),
            "*Mine\r\n" + more + "\r\n" + pics + "\r\n:enddir\r\n" + pics + "\\sub\\b.bmp\r\n" +
                more + "\\e.bmp\r\n" + pics + "\\a.bmp\r\n" + pics + "\\sub\\deeper\\c.bmp\r\n" +
                ":endcol\r\n");
}

}  // namespace
}  // namespace velmora

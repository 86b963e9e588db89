// The built program as a process: start, single instance, the "startup" argument and the close.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <thread>

#include "e2e/program.h"
#include "ui/window_classes.h"

namespace velmora {
namespace {

TEST(StartupE2E, ACloseSentStraightToTheMainWindowSavesTheDefaultCollectionAndEnds) {
  ProgramFolder folder;
  Program program(folder, "");
  HWND main = WaitForWindow(program.Id(), kMainClass, /*visible=*/true);
  ASSERT_NE(main, nullptr) << "no visible main window";
  DWORD_PTR ignored = 0;
  ::SendMessageTimeoutA(main, WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG, 10000, &ignored);
  ASSERT_TRUE(program.WaitForExit(15000)) << "still running after WM_CLOSE";
  EXPECT_EQ(program.ExitCode(), 0u);
  EXPECT_EQ(folder.Read("VelmoraSettings.dat"),
            "*My Wallpaper Collection\r\n:enddir\r\n:endcol\r\n");
}

TEST(StartupE2E, ASecondStartShowsTheHiddenFirstCopyAndEndsWithoutTouchingAnything) {
  ProgramFolder folder;
  Program first(folder, "startup");
  HWND main = WaitForWindow(first.Id(), kMainClass, false);
  ASSERT_NE(main, nullptr);
  // The progress window is made last, just before the main window would be shown.
  ASSERT_NE(WaitForWindow(first.Id(), kProgressClass, false), nullptr);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_FALSE(::IsWindowVisible(main)) << "\"startup\" must start hidden";

  // The first copy opened the key at its start and writes nothing through it until it ends; a
  // deleted key cannot come back through that handle, so a key found later was made anew.
  ::RegDeleteTreeA(HKEY_CURRENT_USER, kSettingsKey);
  ASSERT_FALSE(KeyExists(kSettingsKey));

  Program second(folder, "");
  std::set<std::string> classes;
  const bool ended = WaitUntil(15000, [&] {
    for (const std::string& name : WindowClassesOf(second.Id())) classes.insert(name);
    return second.WaitForExit(0);
  });
  ASSERT_TRUE(ended) << "the second copy did not end";
  EXPECT_EQ(second.ExitCode(), 0u);
  for (const std::string& name : classes) {
    if (name.rfind(kClassPrefix, 0) != 0) continue;  // the system's own (IME) do not count
    EXPECT_EQ(name, kApplicationClass) << "the second copy made a window of its own";
  }

  EXPECT_TRUE(WaitUntil(10000, [&] { return ::IsWindowVisible(main) != FALSE; }))
      << "the first copy's main window did not come up";
  EXPECT_FALSE(KeyExists(kSettingsKey)) << "the second copy opened the settings key";
  EXPECT_FALSE(folder.Exists("VelmoraSettings.dat")) << "a file was written";

  DWORD_PTR ignored = 0;
  ::SendMessageTimeoutA(main, WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG, 10000, &ignored);
  EXPECT_TRUE(first.WaitForExit(15000));
}

TEST(StartupE2E, AnArgumentThatDiffersFromStartupShowsTheWindow) {
  for (const char* argument : {"Startup", "/startup", "startup2"}) {
    SCOPED_TRACE(argument);
    ProgramFolder folder;
    Program program(folder, argument);
    HWND main = WaitForWindow(program.Id(), kMainClass, true);
    ASSERT_NE(main, nullptr);
    DWORD_PTR ignored = 0;
    ::SendMessageTimeoutA(main, WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG, 10000, &ignored);
    EXPECT_TRUE(program.WaitForExit(15000));
  }
}

}  // namespace
}  // namespace velmora

// The built program as a process: start, single instance, the "startup" argument and the close.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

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

// Copies started together, as a double double-click or a start at sign-in beside the Run value:
// one keeps running and shows its window, the others hand off to it and end at once.
TEST(StartupE2E, CopiesStartedTogetherLeaveExactlyOneRunningWithItsWindowShown) {
  struct Round {
    const char* what;
    int copies;
    int plainAt;  // the copy started without "startup"; -1: all without it
  };
  const Round rounds[] = {
      {"all plain", 10, -1}, {"one plain, last", 10, 9},          {"one plain, first", 10, 0},
      {"all plain", 10, -1}, {"one plain, in the middle", 10, 5},
  };
  for (const Round& round : rounds) {
    SCOPED_TRACE(round.what);
    ProgramFolder folder;
    std::vector<std::unique_ptr<Program>> copies;
    for (int i = 0; i < round.copies; ++i) {
      const bool plain = round.plainAt < 0 || round.plainAt == i;
      copies.push_back(std::make_unique<Program>(folder, plain ? "" : "startup"));
    }
    const auto started = std::chrono::steady_clock::now();
    std::vector<Program*> running;
    WaitUntil(20000, [&] {
      running.clear();
      for (const auto& copy : copies)
        if (!copy->WaitForExit(0)) running.push_back(copy.get());
      return running.size() <= 1;
    });
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - started)
                        .count();
    std::printf("%d copies at once: all but one ended after %lld ms\n", round.copies,
                static_cast<long long>(ms));
    ASSERT_EQ(running.size(), 1u) << "copies still running after 20 s, or none left";
    // The old fault waited 10 s for a lock and then ended every copy.
    EXPECT_LT(ms, 5000) << "the copies that handed off took that long to end";
    for (const auto& copy : copies) {
      if (copy.get() == running[0]) continue;
      EXPECT_EQ(copy->ExitCode(), 0u);
    }

    HWND main = WaitForWindow(running[0]->Id(), kMainClass, /*visible=*/true);
    EXPECT_NE(main, nullptr) << "the copy left running did not show its main window";
    if (!main) main = WaitForWindow(running[0]->Id(), kMainClass, false, 1000);
    DWORD_PTR ignored = 0;
    ::SendMessageTimeoutA(main, WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG, 10000, &ignored);
    EXPECT_TRUE(running[0]->WaitForExit(15000));
  }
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

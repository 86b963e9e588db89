/*
 * Checks what is decided at program start: the title taken from the program's path, whether to
 * start hidden, and whether another copy is running. The instance check takes a lock named after
 * window class and title, has a callback make its own window, and then looks for windows with the
 * same class and title. If it finds another copy, it brings that window to the top and posts it
 * the show message. The lock lives as long as the Guard in the returned result, and windows stay
 * in the fake's list until erased, so one check affects the next.
 */
#include "app/startup.h"

#include <gtest/gtest.h>

#include "platform/fake/fake_platform.h"

namespace velmora {
namespace {

// The folder goes first, so the dot in "a.b" does no harm, and the name is then cut at its first
// dot: "My.Copy.exe" gives "My". The first letter keeps its case and the rest is lowered through
// the text compare, which also turns the byte C9 into E9.
TEST(AppTitle, NameWithoutFolderAndExtensionInLowerCaseAfterTheFirstLetter) {
  FakeTextCompare text;
  struct Case {
    const char* path;
    const char* want;
  } cases[] = {
      {"C:\\Program Files\\Velmora\\velmora.exe", "velmora"},
      {"C:\\Tools\\VELMORA.EXE", "Velmora"},
      {"C:\\a.b\\My.Copy.exe", "My"},
      {"C:\\x\\\xC9T\xC9.exe", "\xC9t\xE9"},
      {"C:\\x\\.exe", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(AppTitleFromModulePath(c.path, text), c.want) << c.path;
}

TEST(StartsHidden, OnlyTheExactFirstArgument) {
  struct Case {
    std::vector<const char*> argv;
    bool hidden;
  } cases[] = {
      {{"velmora.exe"}, false},
      {{"velmora.exe", "startup"}, true},
      {{"velmora.exe", "Startup"}, false},
      {{"velmora.exe", "/startup"}, false},
      {{"velmora.exe", "startup2"}, false},
      {{"velmora.exe", "x", "startup"}, false},
  };
  // The argument vector has no closing null pointer, so StartsHidden must go by the count; with
  // one argument, reading argv[1] would run past the end.
  for (const auto& c : cases)
    EXPECT_EQ(StartsHidden(static_cast<int>(c.argv.size()), c.argv.data()), c.hidden)
        << (c.argv.size() > 1 ? c.argv[1] : "(none)");
}

class InstanceCheckTest : public ::testing::Test {
 protected:
  static constexpr WindowHandle kOwn = 10, kOther = 20, kOtherPopup = 21;
  void SetUp() override {
    // None of these has both the class and the title, so a check that compared only one of them
    // would count too many.
    fake.windowing.windows = {
        {1, "Progman", "Program Manager"},
        {2, "VelmoraApp", "Other"},  // a copy under another file name
        {3, "VelmoraApp", ""},
        {4, "", "Velmora"},
    };
  }
  // One copy's check; its application window appears when the check makes it.
  InstanceCheck Check(WindowHandle own, const std::string& title = "Velmora") {
    return CheckForRunningInstance(platform, "VelmoraApp", title, [&, own] {
      // Records whether the lock was already held at the moment the window is made, which cannot
      // be seen once the check has returned.
      guardedAtCreation = !fake.system.heldLocks.empty();
      fake.windowing.windows.push_back({own, "VelmoraApp", title});
      return own;
    });
  }
  FakePlatform fake;
  Platform platform = fake.View();
  bool guardedAtCreation = false;
};

TEST_F(InstanceCheckTest, AloneCountsItselfAndPostsNothing) {
  InstanceCheck check = Check(kOwn);
  // The callback has added the check's own window by the time of the count, so 1 means alone and 2
  // means one other copy.
  EXPECT_EQ(check.InstanceCount, 1);
  EXPECT_EQ(check.OwnAppWindow, kOwn);
  EXPECT_EQ(check.AppWindowTitle, "Velmora");
  EXPECT_EQ(check.AppWindowClass, "VelmoraApp");
  EXPECT_FALSE(check.HandedOff);
  EXPECT_TRUE(fake.windowing.posted.empty());
  EXPECT_TRUE(fake.windowing.broughtToTop.empty());
  EXPECT_NE(check.Guard, nullptr);
}

TEST_F(InstanceCheckTest, AnotherCopyGetsTheShowMessageAtItsLastActivePopup) {
  fake.windowing.windows.push_back({kOther, "VelmoraApp", "Velmora", kOtherPopup});
  InstanceCheck check = Check(kOwn);
  EXPECT_EQ(check.InstanceCount, 2);
  EXPECT_TRUE(check.HandedOff);
  EXPECT_EQ(check.OtherInstanceWindow, kOther);
  EXPECT_EQ(fake.windowing.broughtToTop, std::vector<WindowHandle>{kOther});
  ASSERT_EQ(fake.windowing.posted.size(), 1u);
  // The main window, 20, is brought to the top, but the message goes to its last active popup, 21.
  EXPECT_EQ(fake.windowing.posted[0].window, kOtherPopup);
  EXPECT_EQ(fake.windowing.posted[0].message, 123456u);
  EXPECT_EQ(fake.windowing.posted[0].wParam, 0u);
  EXPECT_EQ(fake.windowing.posted[0].lParam, 0);
}

// Two copies started together each found the other's window, because one made its window and
// then waited for the guard: the other handed off to it and blocked on a window that answered
// nothing, until both timed out and both ended.
TEST_F(InstanceCheckTest, ACopyMakesItsWindowOnlyOnceItsCheckIsGuarded) {
  // This result must stay alive, because its Guard keeps the lock that the second check has to
  // find taken.
  InstanceCheck first = Check(kOwn);
  EXPECT_TRUE(guardedAtCreation) << "a copy waiting for the guard would have a window";
  ASSERT_EQ(fake.system.lockLog.size(), 1u);
  EXPECT_EQ(fake.system.lockLog[0], InstanceLockName("VelmoraApp", "Velmora"));
  EXPECT_EQ(fake.system.heldLocks.count(fake.system.lockLog[0]), 1u);

  // A second copy meanwhile waits for the same lock; its wait times out, and it checks anyway.
  InstanceCheck second = Check(kOther);
  ASSERT_EQ(fake.system.lockLog.size(), 2u);
  EXPECT_EQ(fake.system.lockLog[1], fake.system.lockLog[0]);
  // No guard was obtained, yet the check still ran and found the first copy's window.
  EXPECT_EQ(second.Guard, nullptr);
  EXPECT_TRUE(second.HandedOff);
  EXPECT_EQ(second.OtherInstanceWindow, kOwn);
  first.Guard.reset();
  EXPECT_TRUE(fake.system.heldLocks.empty());

  // Copies after them, one at a time: each finds the running copy and hands off to it alone.
  std::erase_if(fake.windowing.windows, [](const auto& w) { return w.handle == kOther; });
  for (WindowHandle later : {30, 31, 32}) {
    // Its guard is released at the end of each pass, but its window is not; without the erase
    // below, the next pass would count 3.
    InstanceCheck check = Check(later);
    EXPECT_TRUE(check.HandedOff);
    EXPECT_EQ(check.InstanceCount, 2);
    EXPECT_EQ(check.OtherInstanceWindow, kOwn);
    std::erase_if(fake.windowing.windows, [&](const auto& w) { return w.handle == later; });
  }
}

TEST_F(InstanceCheckTest, AWindowThatCannotBeMadeEndsTheCheck) {
  // Another copy is there to be found, so the missing hand-off below comes from the failed window
  // alone.
  fake.windowing.windows.push_back({kOther, "VelmoraApp", "Velmora"});
  InstanceCheck check =
      CheckForRunningInstance(platform, "VelmoraApp", "Velmora", [] { return WindowHandle{0}; });
  EXPECT_EQ(check.OwnAppWindow, 0u);
  EXPECT_FALSE(check.HandedOff);
  EXPECT_TRUE(fake.windowing.posted.empty());
}

TEST_F(InstanceCheckTest, ALockThatCannotBeMadeLeavesTheCheckUnguardedNotSkipped) {
  const std::string longTitle(300, 'v');  // a program file name of 300 characters
  fake.windowing.windows.push_back({kOther, "VelmoraApp", longTitle});
  InstanceCheck check = Check(kOwn + 100, longTitle);
  EXPECT_NE(check.Guard, nullptr);  // the name stays short whatever the title
  EXPECT_TRUE(check.HandedOff);
  // The assignment further down runs the new check before it drops the old result, so the first
  // lock has to be released here.
  check.Guard.reset();
  // The next check adds the same window again; leaving this one would make the count 3 instead of
  // 2.
  std::erase_if(fake.windowing.windows, [](const auto& w) { return w.handle == kOwn + 100; });

  fake.system.failNamedLocks = true;
  fake.windowing.posted.clear();
  check = Check(kOwn + 100, longTitle);
  EXPECT_EQ(check.Guard, nullptr);
  EXPECT_EQ(check.InstanceCount, 2);
  EXPECT_TRUE(check.HandedOff);
  EXPECT_EQ(fake.windowing.posted.size(), 1u);
}

TEST(InstanceLockName, ShortAndOneForEachClassAndTitle) {
  const std::string longTitle(1000, 'v');
  EXPECT_LE(InstanceLockName("VelmoraApp", longTitle).size(), 64u);
  EXPECT_EQ(InstanceLockName("VelmoraApp", "Velmora"), InstanceLockName("VelmoraApp", "Velmora"));
  EXPECT_NE(InstanceLockName("VelmoraApp", "Velmora"), InstanceLockName("VelmoraApp", "Velmorb"));
  EXPECT_NE(InstanceLockName("VelmoraApp", "Velmora"), InstanceLockName("VelmoraApp", "velmora"));
  // Both pairs join to the same text, so the name must also depend on where the class ends and the
  // title begins.
  EXPECT_NE(InstanceLockName("VelmoraApp", "Velmora"), InstanceLockName("VelmoraAp", "pVelmora"));
  // On Windows this prefix puts the lock in the session's own namespace, so copies in different
  // sessions do not wait for each other.
  EXPECT_EQ(InstanceLockName("VelmoraApp", "Velmora").rfind("Local\\", 0), 0u);
}

}  // namespace
}  // namespace velmora

#include "app/startup.h"

#include <gtest/gtest.h>

#include "platform/fake/fake_platform.h"

namespace velmora {
namespace {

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
  for (const auto& c : cases)
    EXPECT_EQ(StartsHidden(static_cast<int>(c.argv.size()), c.argv.data()), c.hidden)
        << (c.argv.size() > 1 ? c.argv[1] : "(none)");
}

class InstanceCheckTest : public ::testing::Test {
 protected:
  static constexpr WindowHandle kOwn = 10, kOther = 20, kOtherPopup = 21;
  void SetUp() override {
    fake.windowing.windows = {
        {1, "Progman", "Program Manager"},
        {kOwn, "VelmoraApp", "Velmora"},
        {2, "VelmoraApp", "Other"},  // a copy under another file name
        {3, "VelmoraApp", ""},
        {4, "", "Velmora"},
    };
  }
  FakePlatform fake;
  Platform platform = fake.View();
};

TEST_F(InstanceCheckTest, AloneCountsItselfAndPostsNothing) {
  InstanceCheck check = CheckForRunningInstance(platform, kOwn);
  EXPECT_EQ(check.InstanceCount, 1);
  EXPECT_FALSE(check.HandedOff);
  EXPECT_TRUE(fake.windowing.posted.empty());
  EXPECT_TRUE(fake.windowing.broughtToTop.empty());
  EXPECT_NE(check.Guard, nullptr);
}

TEST_F(InstanceCheckTest, AnotherCopyGetsTheShowMessageAtItsLastActivePopup) {
  fake.windowing.windows.push_back({kOther, "VelmoraApp", "Velmora", kOtherPopup});
  InstanceCheck check = CheckForRunningInstance(platform, kOwn);
  EXPECT_EQ(check.InstanceCount, 2);
  EXPECT_TRUE(check.HandedOff);
  EXPECT_EQ(check.OtherInstanceWindow, kOther);
  EXPECT_EQ(fake.windowing.broughtToTop, std::vector<WindowHandle>{kOther});
  ASSERT_EQ(fake.windowing.posted.size(), 1u);
  EXPECT_EQ(fake.windowing.posted[0].window, kOtherPopup);
  EXPECT_EQ(fake.windowing.posted[0].message, 123456u);
  EXPECT_EQ(fake.windowing.posted[0].wParam, 0u);
  EXPECT_EQ(fake.windowing.posted[0].lParam, 0);
}

TEST_F(InstanceCheckTest, ChecksOfOneProgramAreSerialised) {
  InstanceCheck first = CheckForRunningInstance(platform, kOwn);
  ASSERT_EQ(fake.system.lockLog.size(), 1u);
  EXPECT_EQ(fake.system.heldLocks.count(fake.system.lockLog[0]), 1u);
  // A second copy meanwhile waits for the same lock; its wait times out, and it checks anyway.
  fake.windowing.windows.push_back({kOther, "VelmoraApp", "Velmora"});
  InstanceCheck second = CheckForRunningInstance(platform, kOther);
  ASSERT_EQ(fake.system.lockLog.size(), 2u);
  EXPECT_EQ(fake.system.lockLog[1], fake.system.lockLog[0]);
  EXPECT_EQ(second.Guard, nullptr);
  EXPECT_TRUE(second.HandedOff);
  first.Guard.reset();
  EXPECT_TRUE(fake.system.heldLocks.empty());
}

TEST_F(InstanceCheckTest, ALockThatCannotBeMadeLeavesTheCheckUnguardedNotSkipped) {
  const std::string longTitle(300, 'v');  // a program file name of 300 characters
  fake.windowing.windows.push_back({kOwn + 100, "VelmoraApp", longTitle});
  fake.windowing.windows.push_back({kOther, "VelmoraApp", longTitle});
  InstanceCheck check = CheckForRunningInstance(platform, kOwn + 100);
  EXPECT_NE(check.Guard, nullptr);  // the name stays short whatever the title
  EXPECT_TRUE(check.HandedOff);
  check.Guard.reset();

  fake.system.failNamedLocks = true;
  fake.windowing.posted.clear();
  check = CheckForRunningInstance(platform, kOwn + 100);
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
  EXPECT_NE(InstanceLockName("VelmoraApp", "Velmora"), InstanceLockName("VelmoraAp", "pVelmora"));
  EXPECT_EQ(InstanceLockName("VelmoraApp", "Velmora").rfind("Local\\", 0), 0u);
}

}  // namespace
}  // namespace velmora

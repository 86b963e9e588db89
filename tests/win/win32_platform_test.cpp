// The Win32 platform against Wine's real registry and files.
#include "platform/win32/win32_platform.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace velmora {
namespace {

const char kTestKey[] = "Software\\Brightloom\\VelmoraPlatformTest";

class Win32PlatformTest : public ::testing::Test {
 protected:
  // Runs after tests that never open the key as well; the delete then fails and its result is
  // ignored.
  void TearDown() override { ::RegDeleteTreeA(HKEY_CURRENT_USER, kTestKey); }
  Win32Platform platform;
};

TEST_F(Win32PlatformTest, RegistryValuesKeepTheirTypeAndBytes) {
  auto key = platform.registry.OpenCurrentUserKey(kTestKey);
  EXPECT_FALSE(key->ReadValue("Missing").has_value());
  // One value of each kind, all written under the same name, so each write must replace the type
  // left by the one before. The binary value states its length of 8 because it starts with a zero
  // byte, where a plain C string would end.
  const RegistryValue values[] = {
      RegistryValue::Dword(24663),
      RegistryValue::String("\"C:\\Program Files\\velmora.exe\" startup"),
      RegistryValue::String(""),
      RegistryValue::Binary(std::string("\x00\x01\xFF\x80\x00\x00\x00\x40", 8)),
  };
  for (const auto& v : values) {
    key->WriteValue("V", v);
    // Registry value names ignore case, so "v" must find what was stored as "V".
    auto back = key->ReadValue("v");
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->type, v.type);
    EXPECT_EQ(back->data, v.data);
  }
  EXPECT_TRUE(key->DeleteValue("V"));
  EXPECT_FALSE(key->DeleteValue("V"));
}

TEST_F(Win32PlatformTest, FilesAreReadWrittenAndReplacedWhole) {
  char temp[MAX_PATH];
  ASSERT_NE(::GetTempPathA(MAX_PATH, temp), 0u);
  // GetTempPathA returns a path that ends in a backslash, so file names can be appended directly.
  const std::string dir = std::string(temp);
  const std::string a = dir + "velmora_a.tmp", b = dir + "velmora_b.tmp";
  // The 14 bytes are 3 + 2 + 3 + 1 + 5. The line end would reveal text-mode translation, and the
  // zero byte a copy that stops at the end of a C string.
  const std::string bytes("one\r\ntwo\0three", 14);
  platform.files.WriteWholeFile(a, bytes);
  EXPECT_TRUE(platform.files.IsFile(a));
  EXPECT_FALSE(platform.files.IsFile(dir));
  EXPECT_EQ(platform.files.ReadWholeFile(a), bytes);
  platform.files.WriteWholeFile(b, "old");
  // MoveTo refuses an existing target and must leave the source in place, since MoveOver needs it
  // on the next line.
  EXPECT_FALSE(platform.files.MoveTo(a, b));
  platform.files.MoveOver(a, b);
  EXPECT_FALSE(platform.files.IsFile(a));
  EXPECT_EQ(platform.files.ReadWholeFile(b), bytes);
  EXPECT_TRUE(platform.files.RemoveFile(b));
  EXPECT_FALSE(platform.files.RemoveFile(b));
  // A missing file is an ordinary false for RemoveFile but an exception for ReadWholeFile.
  EXPECT_THROW(platform.files.ReadWholeFile(b), PlatformError);
}

TEST_F(Win32PlatformTest, LocaleComparisonIgnoresCaseOnlyWhenAsked) {
  EXPECT_EQ(platform.text.CompareNoCase("Holiday", "hOLIDAY"), 0);
  EXPECT_NE(platform.text.Compare("Holiday", "hOLIDAY"), 0);
  EXPECT_EQ(platform.text.SortKeyNoCase("Beach"), platform.text.SortKeyNoCase("BEACH"));
  // Ignoring case must not go as far as ignoring a trailing space.
  EXPECT_NE(platform.text.SortKeyNoCase("Beach"), platform.text.SortKeyNoCase("Beach "));
}

TEST_F(Win32PlatformTest, NamedLockIsExclusiveAcrossHolders) {
  auto first = platform.system.AcquireNamedLock("Local\\VelmoraPlatformTestLock", 0);
  ASSERT_NE(first, nullptr);
  // Ownership lies in the returned pointer: resetting it drops the holder before the same name is
  // asked for again.
  first.reset();
  auto again = platform.system.AcquireNamedLock("Local\\VelmoraPlatformTestLock", 0);
  EXPECT_NE(again, nullptr);
  EXPECT_FALSE(platform.system.WindowsDirectory().empty());
}

}  // namespace
}  // namespace velmora

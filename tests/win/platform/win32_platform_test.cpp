// The Win32 platform against Wine's real registry and files.
#include "platform/win32/win32_platform.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/case_search_check.h"

namespace velmora {
namespace {

const char kTestKey[] = "Software\\Brightloom\\VelmoraPlatformTest";

class Win32PlatformTest : public ::testing::Test {
 protected:
  void TearDown() override { ::RegDeleteTreeA(HKEY_CURRENT_USER, kTestKey); }
  Win32Platform platform;
};

TEST_F(Win32PlatformTest, RegistryValuesKeepTheirTypeAndBytes) {
  auto key = platform.registry.OpenCurrentUserKey(kTestKey);
  EXPECT_FALSE(key->ReadValue("Missing").has_value());
  const RegistryValue values[] = {
      RegistryValue::Dword(24663),
      RegistryValue::String("\"C:\\Program Files\\velmora.exe\" startup"),
      RegistryValue::String(""),
      RegistryValue::Binary(std::string("\x00\x01\xFF\x80\x00\x00\x00\x40", 8)),
  };
  for (const auto& v : values) {
    key->WriteValue("V", v);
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
  const std::string dir = std::string(temp);
  const std::string a = dir + "velmora_a.tmp", b = dir + "velmora_b.tmp";
  const std::string bytes("one\r\ntwo\0three", 14);
  platform.files.WriteWholeFile(a, bytes);
  EXPECT_TRUE(platform.files.IsFile(a));
  EXPECT_FALSE(platform.files.IsFile(dir));
  EXPECT_EQ(platform.files.ReadWholeFile(a), bytes);
  platform.files.WriteWholeFile(b, "old");
  EXPECT_FALSE(platform.files.MoveTo(a, b));
  platform.files.MoveOver(a, b);
  EXPECT_FALSE(platform.files.IsFile(a));
  EXPECT_EQ(platform.files.ReadWholeFile(b), bytes);
  EXPECT_TRUE(platform.files.RemoveFile(b));
  EXPECT_FALSE(platform.files.RemoveFile(b));
  EXPECT_THROW(platform.files.ReadWholeFile(b), PlatformError);
}

TEST_F(Win32PlatformTest, OpenFilesReadAtAnOffsetAndCannotBeCutShortWhileOpen) {
  char temp[MAX_PATH];
  ASSERT_NE(::GetTempPathA(MAX_PATH, temp), 0u);
  const std::string path = std::string(temp) + "velmora_source.tmp";
  platform.files.WriteWholeFile(path, "0123456789");
  EXPECT_THROW(platform.files.OpenForReading(path, 9), PlatformError);
  {
    const auto file = platform.files.OpenForReading(path, 10);
    char buffer[8] = {};
    EXPECT_EQ(file->Size(), 10u);
    EXPECT_EQ(file->ReadAt(7, buffer, 8), 3u);  // short at the end
    EXPECT_EQ(std::string(buffer, 3), "789");
    EXPECT_EQ(file->ReadAt(2, buffer, 4), 4u);
    EXPECT_EQ(std::string(buffer, 4), "2345");
    EXPECT_EQ(file->ReadAt(10, buffer, 8), 0u);
    EXPECT_EQ(file->ReadAt(std::uint64_t{1} << 40, buffer, 8), 0u);
    // Others may read it, but nobody may truncate it under the reader.
    EXPECT_EQ(platform.files.ReadWholeFile(path), "0123456789");
    EXPECT_THROW(platform.files.WriteWholeFile(path, "01"), PlatformError);
  }
  EXPECT_TRUE(platform.files.RemoveFile(path));
  EXPECT_THROW(platform.files.OpenForReading(path, 10), PlatformError);
}

TEST_F(Win32PlatformTest, AMappedFileShowsItsBytesUntilLetGoAndIsReplacedAfter) {
  char temp[MAX_PATH];
  ASSERT_NE(::GetTempPathA(MAX_PATH, temp), 0u);
  const std::string path = std::string(temp) + "velmora_mapped.tmp";
  const std::string moved = path + ".moved", next = path + ".next";
  platform.files.WriteWholeFile(path, "0123456789");
  platform.files.WriteWholeFile(next, "abc");
  EXPECT_THROW(platform.files.MapForReading(path, 9), PlatformError);
  {
    const auto file = platform.files.MapForReading(path, 10);
    ASSERT_NE(file, nullptr);
    const auto bytes = file->Bytes();
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "0123456789");
    // Windows refuses to replace it while it is mapped (and to delete it, which Wine allows:
    // the fake refuses both); a rename takes it along.
    EXPECT_THROW(platform.files.MoveOver(next, path), PlatformError);
    ASSERT_TRUE(platform.files.MoveTo(path, moved));
    ASSERT_TRUE(platform.files.MoveTo(moved, path));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "0123456789");
  }
  platform.files.MoveOver(next, path);
  EXPECT_EQ(platform.files.ReadWholeFile(path), "abc");
  // Written in parts from the mapped file's own bytes, and let go of just before the replace.
  std::shared_ptr<const MappedFile> file = platform.files.MapForReading(path, 10);
  ASSERT_NE(file, nullptr);
  WriteFileReplacing(
      platform.files, platform.clock, path,
      [&](ByteSink& sink) {
        const auto bytes = file->Bytes();
        for (int part = 0; part < 2; ++part)
          sink.Write({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
      },
      [&] { file.reset(); });
  EXPECT_EQ(platform.files.ReadWholeFile(path), "abcabc");
  platform.files.WriteWholeFile(path, "");
  EXPECT_EQ(platform.files.MapForReading(path, 10), nullptr);  // nothing to map: read it
  EXPECT_TRUE(platform.files.RemoveFile(path));
  EXPECT_THROW(platform.files.MapForReading(path, 10), PlatformError);
}

TEST_F(Win32PlatformTest, FileErrorsTellAccessDeniedApart) {
  char temp[MAX_PATH];
  ASSERT_NE(::GetTempPathA(MAX_PATH, temp), 0u);
  // A folder opened as a file to write: access denied. (Wine lets a root user write a read-only
  // file, so that would not do.)
  const std::string folder = std::string(temp) + "velmora_denied_test";
  ::CreateDirectoryA(folder.c_str(), nullptr);
  EXPECT_THROW(platform.files.WriteWholeFile(folder, "x"), AccessDeniedError);
  ::RemoveDirectoryA(folder.c_str());
  try {
    platform.files.WriteWholeFile(std::string(temp) + "velmora_no_such_folder\\x.tmp", "x");
    ADD_FAILURE() << "a file in a missing folder was written";
  } catch (const AccessDeniedError&) {
    ADD_FAILURE() << "a missing folder is not access denied";
  } catch (const PlatformError&) {
  }
}

TEST_F(Win32PlatformTest, FoldersCopiesAndTimes) {
  const std::string appData = platform.system.LocalAppDataDirectory();
  ASSERT_FALSE(appData.empty());
  EXPECT_NE(::GetFileAttributesA(appData.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
  char temp[MAX_PATH];
  ASSERT_NE(::GetTempPathA(MAX_PATH, temp), 0u);
  const std::string folder = std::string(temp) + "velmora_folder_test";
  platform.files.CreateFolder(folder);
  platform.files.CreateFolder(folder);  // an existing folder is no error
  const std::string a = folder + "\\a.dat", b = folder + "\\b.dat";
  platform.files.WriteWholeFile(a, "one");
  EXPECT_FALSE(platform.files.LastWriteTime(b).has_value());
  EXPECT_FALSE(platform.files.LastWriteTime(folder).has_value());
  HANDLE file =
      ::CreateFileA(a.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  FILETIME old{};
  old.dwHighDateTime = 0x01D00000;  // 2014
  ASSERT_TRUE(::SetFileTime(file, nullptr, nullptr, &old));
  ::CloseHandle(file);
  platform.files.WriteWholeFile(b, "old copy");
  platform.files.CopyOver(a, b);
  EXPECT_EQ(platform.files.ReadWholeFile(b), "one");
  EXPECT_EQ(platform.files.LastWriteTime(b), platform.files.LastWriteTime(a));
  EXPECT_EQ(platform.files.LastWriteTime(a), std::uint64_t{0x01D00000} << 32);
  ::DeleteFileA(a.c_str());
  ::DeleteFileA(b.c_str());
  ::RemoveDirectoryA(folder.c_str());
}

TEST_F(Win32PlatformTest, LocaleComparisonIgnoresCaseOnlyWhenAsked) {
  EXPECT_EQ(platform.text.CompareNoCase("Holiday", "hOLIDAY"), 0);
  EXPECT_NE(platform.text.Compare("Holiday", "hOLIDAY"), 0);
  EXPECT_EQ(platform.text.SortKeyNoCase("Beach"), platform.text.SortKeyNoCase("BEACH"));
  EXPECT_NE(platform.text.SortKeyNoCase("Beach"), platform.text.SortKeyNoCase("Beach "));
}

// The line lists are searched by sort key and the collection box by comparison: both must call
// the same texts equal, 8-bit letters included.
TEST_F(Win32PlatformTest, SortKeysAreEqualExactlyWhenTheComparisonIgnoringCaseIs) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  } cases[] = {
      {"Caf\xE9", "CAF\xC9", true}, {"\xE9t\xE9", "\xC9T\xC9", true}, {"Caf\xE9", "Cafe", false},
      {"Caf\xE9", "CAFE", false},   {"Holiday", "holiday ", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform.text.CompareNoCase(c.a, c.b) == 0, c.equal) << c.a << " / " << c.b;
    EXPECT_EQ(platform.text.SortKeyNoCase(c.a) == platform.text.SortKeyNoCase(c.b), c.equal)
        << c.a << " / " << c.b;
  }
}

// The lists index printable ASCII by its upper case where the locale allows it; their searches
// must still give what the system's comparison gives, ligatures and ignored characters included.
TEST_F(Win32PlatformTest, ListSearchesGiveWhatTheSystemsComparisonGives) {
  std::printf("user locale %04lx: ASCII indexed by its upper case: %s\n",
              static_cast<unsigned long>(::GetUserDefaultLCID()),
              platform.text.AsciiFoldsAlike() ? "yes" : "no");
  ExpectSearchesAgreeWithTheComparison(platform.text);
}

// Once a list has asked for many keys, keys of printable ASCII are put together from the
// locale's weights of their characters; they must be the very keys the locale gives, for
// hyphens, apostrophes and letter pairs too, and texts beyond ASCII still go to the locale.
TEST(Win32TextCompareTest, KeysBuiltForAsciiAreTheLocalesOwn) {
  const auto locale = [](const std::string& text) {
    if (text.empty()) return std::string();
    char key[4096];
    const int size = ::LCMapStringA(LOCALE_USER_DEFAULT, LCMAP_SORTKEY | NORM_IGNORECASE,
                                    text.data(), static_cast<int>(text.size()), key, sizeof key);
    return std::string(key, static_cast<std::size_t>(std::max(size, 0)));
  };
  std::vector<std::string> texts = {"co-op",
                                    "coop",
                                    "it's",
                                    "its",
                                    "ch",
                                    "CH",
                                    "ll",
                                    "cs",
                                    "",
                                    "Collection 123",
                                    "Trip-2019 (Rome)",
                                    "caf\xE9",
                                    "a\x7F"
                                    "b",
                                    "tab\there",
                                    std::string(300, 'z')};
  for (char c = 0x20; c < 0x7F; ++c)
    texts.insert(texts.end(), {std::string(1, c), std::string{'a', c, 'b'}, std::string(2, c)});
  std::mt19937 random(11);
  while (texts.size() < 6000) {
    std::string text;
    for (int n = static_cast<int>(random() % 24); n > 0; --n)
      text += random() % 4 ? static_cast<char>('A' + random() % 58)
                           : static_cast<char>(' ' + random() % 95);
    texts.push_back(text);
  }
  Win32TextCompare text;
  int wrong = 0;
  std::string first;
  for (const std::string& t : texts)
    if (text.SortKeyNoCase(t) != locale(t) && wrong++ == 0) first = t;
  EXPECT_EQ(wrong, 0) << "first: \"" << first << "\"";
  std::string appended = "x";
  text.AppendSortKeyNoCase("Collection 1", appended);
  EXPECT_EQ(appended, "x" + locale("Collection 1"));
  std::printf("keys of printable ASCII built from the locale's weights: %s\n",
              text.BuildsAsciiKeys() ? "yes" : "no");
  if (::GetUserDefaultLCID() == 0x0409) {
    EXPECT_TRUE(text.BuildsAsciiKeys());
  }
}

TEST_F(Win32PlatformTest, NamedLockIsExclusiveAcrossHolders) {
  const std::string name = "Local\\VelmoraPlatformTestLock";
  auto first = platform.system.AcquireNamedLock(name, 0);
  ASSERT_NE(first, nullptr);
  // Another holder (a thread stands in for the second process) cannot have it meanwhile.
  auto tryOnAnotherThread = [&] {
    bool got = false;
    std::thread other([&] { got = Win32System().AcquireNamedLock(name, 50) != nullptr; });
    other.join();
    return got;
  };
  EXPECT_FALSE(tryOnAnotherThread());
  first.reset();
  EXPECT_TRUE(tryOnAnotherThread());
  EXPECT_THROW(platform.system.AcquireNamedLock("Local\\" + std::string(300, 'v'), 0),
               PlatformError);
  EXPECT_FALSE(platform.system.WindowsDirectory().empty());
}

// The decoders are asked of the imaging component itself: its built-in ones are listed, by
// their extensions in lower case without dots; Wine has no WebP, HEIF or AVIF decoder, so those
// are offered nowhere there.
TEST_F(Win32PlatformTest, PictureDecodersListTheImagingComponentsOwn) {
  const std::vector<std::string> found = platform.system.PictureDecoderExtensions();
  auto has = [&](const char* ext) {
    return std::find(found.begin(), found.end(), ext) != found.end();
  };
  for (const char* ext : {"png", "jpg", "jpeg", "gif", "tif", "tiff", "bmp", "ico"})
    EXPECT_TRUE(has(ext)) << ext;
  for (const std::string& ext : found) {
    EXPECT_FALSE(ext.empty());
    EXPECT_EQ(ext.find_first_of(".,;ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos) << ext;
  }
  const bool wine = ::GetProcAddress(::GetModuleHandleA("ntdll.dll"), "wine_get_version");
  if (wine) {
    for (const char* ext : {"webp", "heic", "heif", "avif"}) EXPECT_FALSE(has(ext)) << ext;
  }
}

}  // namespace
}  // namespace velmora

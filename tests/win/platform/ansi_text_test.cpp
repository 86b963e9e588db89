// Text between the system's UTF-16 and the ANSI code page: the arguments each code page is given
// (Windows refuses for UTF-8 what Wine lets pass), real conversions by explicit code page, and
// the platform's wide calls against real files with names outside the code page.
#include "platform/win32/ansi_text.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/tray_window.h"
#include "platform/win32/win32_platform.h"

namespace velmora {
namespace {

struct ConversionCall {
  UINT codePage;
  DWORD flags;
  bool defaultChar, usedDefaultFlag;
};
std::vector<ConversionCall> calls;

// The real conversion behind Windows' own rule, which Wine does not enforce: for UTF-8 the flags
// are 0 or WC_ERR_INVALID_CHARS and neither default pointer is given.
int WINAPI AsWindowsConverts(UINT codePage, DWORD flags, LPCWCH text, int length, LPSTR out,
                             int size, LPCCH defaultChar, LPBOOL usedDefault) {
  calls.push_back({codePage, flags, defaultChar != nullptr, usedDefault != nullptr});
  if (codePage == CP_UTF8 &&
      ((flags & ~DWORD{WC_ERR_INVALID_CHARS}) != 0 || defaultChar || usedDefault)) {
    ::SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  return ::WideCharToMultiByte(codePage, flags, text, length, out, size, defaultChar, usedDefault);
}

TEST(AnsiTextTest, EachCodePageGetsArgumentsWindowsTakesAndLosesNothing) {
  const struct {
    UINT codePage;
    std::wstring text;
    std::optional<std::string> want;
  } cases[] = {
      {CP_UTF8, L"C:\\Users\\\u0141\u00F3d\u017A\\\u65E5\u672C.jpg",
       "C:\\Users\\\xC5\x81\xC3\xB3"
       "d\xC5\xBA\\\xE6\x97\xA5\xE6\x9C\xAC.jpg"},
      {CP_UTF8, std::wstring{L'a', wchar_t{0xD800}, L'b'}, std::nullopt},  // an unpaired surrogate
      {1252, L"Caf\u00E9", "Caf\xE9"},
      {1252, L"\u0141\u00F3d\u017A", std::nullopt},        // no "L with stroke" in 1252
      {1252, L"\u0101", std::nullopt},                     // would best-fit to "a"
      {932, L"\u65E5\u672C.jpg", "\x93\xFA\x96\x7B.jpg"},  // two double-byte characters
      {932, L"\u30BD", "\x83\x5C"},                        // a trail byte that is a backslash
      {932, L"\u0141", std::nullopt},
  };
  for (const auto& c : cases) {
    calls.clear();
    EXPECT_EQ(LosslessAnsi(c.text, c.codePage, &AsWindowsConverts), c.want) << c.codePage;
    ASSERT_FALSE(calls.empty());
    const bool unicode = c.codePage == CP_UTF8;
    for (const ConversionCall& call : calls) {
      EXPECT_EQ(call.codePage, c.codePage);
      EXPECT_EQ(call.flags, unicode ? DWORD{WC_ERR_INVALID_CHARS} : DWORD{WC_NO_BEST_FIT_CHARS});
      EXPECT_FALSE(call.defaultChar);
      EXPECT_EQ(call.usedDefaultFlag, !unicode) << c.codePage;
    }
    if (c.want) {
      EXPECT_EQ(WideFromAnsi(*c.want, c.codePage), c.text) << c.codePage;
    }
  }
  calls.clear();
  EXPECT_EQ(LosslessAnsi(L"", CP_UTF8, &AsWindowsConverts), "");
  EXPECT_TRUE(calls.empty());
}

// A folder and a file whose names are outside code page 1252 (and a plain file beside them).
class ForeignNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    ASSERT_NE(::GetTempPathW(MAX_PATH, temp), 0u);
    folder_ = std::wstring(temp) + L"velmora_\u0141\u00F3d\u017A_" +
              std::to_wstring(::GetCurrentProcessId()) + L"\\";
    ASSERT_TRUE(::CreateDirectoryW(folder_.c_str(), nullptr));
    for (const wchar_t* name : {L"\u65E5\u672C.jpg", L"plain.jpg"}) {
      HANDLE file = ::CreateFileW((folder_ + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  0, nullptr);
      ASSERT_NE(file, INVALID_HANDLE_VALUE);
      ::CloseHandle(file);
    }
  }
  void TearDown() override {
    for (const wchar_t* name : {L"\u65E5\u672C.jpg", L"plain.jpg"})
      ::DeleteFileW((folder_ + name).c_str());
    ::RemoveDirectoryW(folder_.c_str());
  }
  // The path names an existing file through the ANSI calls, and holds no substitute.
  static void ExpectNamesAFile(const std::string& path) {
    EXPECT_EQ(path.find('?'), std::string::npos) << path;
    EXPECT_NE(::GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES) << path;
  }
  std::wstring folder_;
};

TEST_F(ForeignNamesTest, PathsAndListedNamesAreTheirLongFormOrTheirShortName) {
  const std::optional<std::string> folder = AnsiPath(folder_);
  ASSERT_TRUE(folder.has_value()) << "Wine gives every long name a short one";
  ExpectNamesAFile(*folder);
  EXPECT_EQ(folder->back(), '\\');
  const std::optional<std::string> file = AnsiPath(folder_ + L"\u65E5\u672C.jpg");
  ASSERT_TRUE(file.has_value());
  ExpectNamesAFile(*file);
  EXPECT_EQ(file->rfind(*folder, 0), 0u) << "each part is shortened on its own";
  EXPECT_EQ(AnsiPath(folder_ + L"missing\u65E5.jpg"), std::nullopt);

  Win32FolderListing listing;
  std::vector<std::string> names;
  for (const FoundFile& found : listing.List(*folder + "*", kAttrArchive))
    names.push_back(found.name);
  std::sort(names.begin(), names.end());
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names.back(), "plain.jpg");
  for (const std::string& name : names) ExpectNamesAFile(*folder + name);
  if (::GetACP() == 1252) {
    EXPECT_NE(names.front(), "??.jpg");  // what the ANSI listing gave
  }
}

TEST(ProgramPathTest, TheModulePathTheRunValueAndTheTrayIdentity) {
  wchar_t wide[MAX_PATH] = {};
  ASSERT_NE(::GetModuleFileNameW(nullptr, wide, MAX_PATH), 0u);
  char ansi[MAX_PATH] = {};
  ASSERT_NE(::GetModuleFileNameA(nullptr, ansi, MAX_PATH), 0u);
  Win32Platform platform;
  EXPECT_EQ(platform.system.ModulePath(), ansi);

  const char kKey[] = "Software\\Brightloom\\VelmoraRunValueTest";
  platform.registry.OpenCurrentUserKey(kKey)->WriteProgramCommand("Velmora", "startup");
  wchar_t value[2 * MAX_PATH] = {};
  DWORD size = sizeof value;
  EXPECT_EQ(::RegGetValueW(HKEY_CURRENT_USER, L"Software\\Brightloom\\VelmoraRunValueTest",
                           L"Velmora", RRF_RT_REG_SZ, nullptr, value, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(std::wstring(value), L"\"" + std::wstring(wide) + L"\" startup");
  ::RegDeleteTreeA(HKEY_CURRENT_USER, kKey);

  // Identities an older build gave: the lower-cased bytes of the ANSI path, unchanged.
  const auto text = [](const GUID& id) {
    char out[40];
    std::snprintf(out, sizeof out, "%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", id.Data1,
                  id.Data2, id.Data3, id.Data4[0], id.Data4[1], id.Data4[2], id.Data4[3],
                  id.Data4[4], id.Data4[5], id.Data4[6], id.Data4[7]);
    return std::string(out);
  };
  EXPECT_EQ(text(TrayIdentityOf(L"C:\\Program Files\\Velmora\\velmora.exe")),
            "2FF51B1B-CBF8-5C41-AB90-9AACB18D11C1");
  if (::GetACP() == 1252) {
    EXPECT_EQ(text(TrayIdentityOf(
                  L"C:\\Users\\JOS\u00C9\\AppData\\Local\\Programs\\Velmora\\Velmora.exe")),
              "218F99CC-872A-5996-9388-4A45A1253411");
  }
  // Paths outside the code page no longer share the identity of their '?' spelling.
  EXPECT_NE(text(TrayIdentityOf(L"C:\\\u0141\\velmora.exe")),
            text(TrayIdentityOf(L"C:\\\u017B\\velmora.exe")));
  EXPECT_EQ(text(TrayIdentityOf(L"C:\\\u0141\\velmora.exe")),
            text(TrayIdentityOf(L"C:\\\u0142\\VELMORA.EXE")));
}

}  // namespace
}  // namespace velmora

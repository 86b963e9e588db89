// The version resource of the built velmora.exe, read through the same calls that Explorer's
// Details tab and installers use.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "resources/version.h"

namespace velmora {
namespace {

// version.dll is loaded here so that no build file has to name it.
struct VersionApi {
  using SizeFn = DWORD(WINAPI*)(LPCSTR, LPDWORD);
  using InfoFn = BOOL(WINAPI*)(LPCSTR, DWORD, DWORD, LPVOID);
  using QueryFn = BOOL(WINAPI*)(LPCVOID, LPCSTR, LPVOID*, PUINT);
  // Members are initialised in the order they are declared, so the module must stay above the
  // three look-ups that use it.
  HMODULE module = ::LoadLibraryA("version.dll");
  // The step through void* avoids the warning some compilers give for a direct cast between unlike
  // function types.
  SizeFn size = reinterpret_cast<SizeFn>(
      reinterpret_cast<void*>(::GetProcAddress(module, "GetFileVersionInfoSizeA")));
  InfoFn info = reinterpret_cast<InfoFn>(
      reinterpret_cast<void*>(::GetProcAddress(module, "GetFileVersionInfoA")));
  QueryFn query = reinterpret_cast<QueryFn>(
      reinterpret_cast<void*>(::GetProcAddress(module, "VerQueryValueA")));
};

std::string BuiltExe() {
  char self[MAX_PATH] = {};
  ::GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string path(self);
  return path.substr(0, path.find_last_of('\\') + 1) + VELMORA_EXE_NAME;
}

TEST(VersionE2E, TheExeNamesItsProductVersionAndMaker) {
  VersionApi api;
  // Stops here if a look-up failed, before a null pointer could be called.
  ASSERT_TRUE(api.size && api.info && api.query);
  const std::string exe = BuiltExe();
  DWORD ignored = 0;
  const DWORD size = api.size(exe.c_str(), &ignored);
  ASSERT_GT(size, 0u) << "no version resource in " << exe;
  // The queries below return pointers into this block, so it must outlive every use of `value` and
  // `found`.
  std::vector<char> block(size);
  ASSERT_TRUE(api.info(exe.c_str(), 0, size, block.data()));

  void* value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(api.query(block.data(), "\\", &value, &length));
  ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
  const auto& fixed = *static_cast<const VS_FIXEDFILEINFO*>(value);
  EXPECT_EQ(fixed.dwSignature, 0xFEEF04BDu);
  // MAKELONG takes the low word first: major 1 goes in the high word and minor 0 in the low one,
  // giving 0x00010000.
  EXPECT_EQ(fixed.dwProductVersionMS, MAKELONG(0, 1));  // 1.0
  EXPECT_EQ(fixed.dwProductVersionLS, 0u);              // .0.0
  EXPECT_EQ(fixed.dwFileType, static_cast<DWORD>(VFT_APP));

  // The language and code page that the string table is filed under.
  ASSERT_TRUE(api.query(block.data(), "\\VarFileInfo\\Translation", &value, &length));
  // One entry is two 16-bit words, language and code page, hence 4 bytes. Further entries would be
  // ignored; only the first pair is used.
  ASSERT_GE(length, 4u);
  const WORD* translation = static_cast<const WORD*>(value);
  char table[64];
  // The table's name is both numbers as four hex digits each: 0x0409 and 0x04E4 would give
  // \StringFileInfo\040904e4\. That is 25 characters, well within the buffer.
  wsprintfA(table, "\\StringFileInfo\\%04x%04x\\", translation[0], translation[1]);

  const std::pair<const char*, const char*> expected[] = {
      {"ProductName", "Velmora"},
      {"ProductVersion", "1.0.0"},
      {"FileVersion", "1.0.0"},
      {"FileDescription", "Velmora wallpaper changer"},
      {"CompanyName", "Brightloom"},
      {"LegalCopyright", VELMORA_COPYRIGHT},
      {"OriginalFilename", "velmora.exe"},
  };
  for (const auto& [name, text] : expected) {
    SCOPED_TRACE(name);
    char* found = nullptr;
    length = 0;
    ASSERT_TRUE(api.query(block.data(), (std::string(table) + name).c_str(),
                          reinterpret_cast<void**>(&found), &length));
    // The comparison reads up to the terminating zero, so `length` plays no part in it.
    EXPECT_EQ(std::string(found), text);
  }
}

}  // namespace
}  // namespace velmora

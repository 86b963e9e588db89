// The end-to-end tests delete the program's settings key and the desktop's "Wallpaper" value of
// the machine they run on. They run only inside the Wine prefix that scripts/test.sh marks as its
// own, never on a user's Windows nor in a user's own Wine prefix.
#include <gtest/gtest.h>
#include <windows.h>

namespace velmora {
namespace {

constexpr char kOwnPrefixMarker[] = "C:\\velmora-e2e-prefix";

bool RunsUnderWine() {
  HMODULE ntdll = ::GetModuleHandleA("ntdll.dll");
  return ntdll && ::GetProcAddress(ntdll, "wine_get_version");
}

class OwnWinePrefixOnly : public ::testing::Environment {
 public:
  // A fatal failure here keeps every test from running.
  void SetUp() override {
    if (!RunsUnderWine())
      GTEST_FAIL() << "refusing to run: these tests wipe the program's settings and the desktop "
                      "wallpaper value, so they run only under Wine, in the prefix of "
                      "scripts/test.sh";
    if (::GetFileAttributesA(kOwnPrefixMarker) == INVALID_FILE_ATTRIBUTES)
      GTEST_FAIL() << "refusing to run: this Wine prefix has no " << kOwnPrefixMarker
                   << ", so it is not the one scripts/test.sh made for these tests";
  }
};

[[maybe_unused]] ::testing::Environment* const kOwnPrefixOnly =
    ::testing::AddGlobalTestEnvironment(new OwnWinePrefixOnly);

}  // namespace
}  // namespace velmora

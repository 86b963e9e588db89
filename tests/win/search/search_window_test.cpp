// The scan window over a real folder tree: the real find-first/find-next listing, the window's
// modal loop, its Cancel button, and the time a scan of 10,000 files takes.
#include "search/search_window.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/app_root.h"
#include "platform/fake/fake_platform.h"
#include "platform/win32/win32_platform.h"
#include "support/temp_tree.h"

namespace velmora {
namespace {

// The real listing, with a hook after every call.
struct ListingProbe : FolderListing {
  std::vector<FoundFile> List(const std::string& pattern, std::uint32_t attributes) override {
    std::vector<FoundFile> found = real.List(pattern, attributes);
    ++calls;
    if (after) after();
    return found;
  }
  std::optional<FolderIdentity> IdentityOf(const std::string& folder) override {
    return real.IdentityOf(folder);
  }
  Win32FolderListing real;
  int calls = 0;
  std::function<void()> after;
};

struct SearchWindowTest : testing::Test {
  SearchWindowTest()
      : state(Platform()), search(SearchParts(state)), window(state.Messages, pump, search) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
    window.Create(nullptr);
  }
  Platform Platform() {
    velmora::Platform p = fake.View();
    p.pump = &pump;
    p.folders = &listing;
    return p;
  }
  std::vector<std::string> Found() const {
    std::vector<std::string> paths;
    for (const WallpaperEntry& entry : state.ListView1.Items()) paths.push_back(entry.path);
    return paths;
  }

  FakePlatform fake;
  Win32MessagePump pump;
  ListingProbe listing;
  AppState state;
  TSearch search;
  SearchWindow window;
  TempTree tree;
};

TEST_F(SearchWindowTest, ScansARealTreeDepthFirstAndCloses) {
  tree.File("a.jpg");
  tree.File("notes.txt");
  tree.File("README");
  tree.Folder("sub");
  tree.File("sub\\b.png");
  tree.Folder("sub\\deeper");
  tree.File("sub\\deeper\\c.gif");
  tree.Folder(".git");
  tree.File(".git\\d.jpg");
  tree.Folder("hidden", FILE_ATTRIBUTE_HIDDEN);
  tree.File("hidden\\e.jpg");

  search.FolderToSearch = tree.Root();
  EXPECT_EQ(search.ShowModal(), SearchDone);
  EXPECT_FALSE(::IsWindowVisible(window.Handle()));
  const std::string& r = tree.Root();
  EXPECT_EQ(Found(), (std::vector<std::string>{r + "\\a.jpg", r + "\\sub\\b.png",
                                               r + "\\sub\\deeper\\c.gif"}));
  char label[MAX_PATH] = {};
  ::GetWindowTextA(window.Control(kIdSearchLabel), label, sizeof label);
  EXPECT_EQ(std::string(label), r + "\\sub\\deeper") << "the last folder searched";

  // The window is reused: the same folder again adds nothing.
  EXPECT_EQ(search.ShowModal(), SearchDone);
  EXPECT_EQ(state.ListView1.Count(), 3);
}

// Made by scripts/test.sh, since the system's symbolic links cannot be made from inside under
// Wine: top.jpg, a\\one.jpg, a\\b\\two.png, and the links a\\b\\up (to a) and a\\root (to the
// top, by its full path).
constexpr char kLinkLoop[] = "C:\\velmora-link-loop";

TEST_F(SearchWindowTest, ALoopOfSymbolicLinksAddsExactlyTheRealFiles) {
  const std::string r = kLinkLoop;
  ASSERT_NE(::GetFileAttributesA((r + "\\a\\b\\up").c_str()), INVALID_FILE_ATTRIBUTES)
      << "no link loop: scripts/test.sh makes it before it runs this program";
  search.FolderToSearch = r;
  EXPECT_EQ(search.ShowModal(), SearchDone);
  EXPECT_EQ(Found(),
            (std::vector<std::string>{r + "\\top.jpg", r + "\\a\\one.jpg", r + "\\a\\b\\two.png"}));
  EXPECT_EQ(listing.calls, 6) << "two listings for each of the three real folders";

  // Through a link, the identity is the folder's it names.
  Win32FolderListing real;
  const auto top = real.IdentityOf(r), a = real.IdentityOf(r + "\\a"),
             b = real.IdentityOf(r + "\\a\\b\\");
  ASSERT_TRUE(top && a && b);
  EXPECT_NE(*top, *a);
  EXPECT_NE(*a, *b);
  EXPECT_EQ(real.IdentityOf(r + "\\a\\b\\up"), a);
  EXPECT_EQ(real.IdentityOf(r + "\\a\\root"), top);
  EXPECT_EQ(real.IdentityOf(r + "\\a\\root\\a\\b"), b);
  EXPECT_EQ(real.IdentityOf(r + "\\missing"), std::nullopt);
}

TEST_F(SearchWindowTest, CancelEndsTheScanAtOnceAndKeepsWhatWasFound) {
  tree.File("a.jpg");
  tree.Folder("sub");
  tree.File("sub\\b.jpg");
  // After the first folder's files are listed, the user presses "Cancel".
  listing.after = [&] {
    if (listing.calls == 1)
      ::PostMessageA(window.Handle(), WM_COMMAND, MAKEWPARAM(kIdSearchCancel, BN_CLICKED),
                     reinterpret_cast<LPARAM>(window.Control(kIdSearchCancel)));
  };
  search.FolderToSearch = tree.Root();
  EXPECT_EQ(search.ShowModal(), SearchCancelled);
  EXPECT_EQ(listing.calls, 1) << "no folder was listed after the cancel";
  EXPECT_TRUE(Found().empty()) << "the cancel came before the first file's pump";
  EXPECT_FALSE(::IsWindowVisible(window.Handle()));

  listing.after = nullptr;
  EXPECT_EQ(search.ShowModal(), SearchDone) << "a cancel does not carry over";
  EXPECT_EQ(state.ListView1.Count(), 2);
}

TEST_F(SearchWindowTest, TheLayoutAtThisDpi) {
  const auto place = [&](int id) {
    RECT r{};
    HWND control = window.Control(id);
    ::GetWindowRect(control, &r);
    ::MapWindowPoints(nullptr, window.Handle(), reinterpret_cast<POINT*>(&r), 2);
    return r;
  };
  const RECT button = place(kIdSearchCancel), label = place(kIdSearchLabel);
  EXPECT_EQ(button.left, window.Scale(132));
  EXPECT_EQ(button.top, window.Scale(38));
  EXPECT_EQ(button.right - button.left, window.Scale(95));
  EXPECT_EQ(label.left, window.Scale(8));
  EXPECT_EQ(label.right - label.left, window.Scale(335));
  EXPECT_TRUE(::GetWindowLongA(window.Control(kIdSearchLabel), GWL_STYLE) & SS_PATHELLIPSIS);
  LOGFONTA font{};
  ::GetObjectA(
      reinterpret_cast<HFONT>(::SendMessageA(window.Control(kIdSearchCancel), WM_GETFONT, 0, 0)),
      sizeof font, &font);
  EXPECT_STREQ(font.lfFaceName, "Tahoma");
  EXPECT_GE(font.lfWeight, FW_BOLD);
}

TEST_F(SearchWindowTest, TimeToScanARealFolderOf10000Files) {
  tree.Folder("many");
  for (int i = 0; i < 10000; ++i) tree.File("many\\IMG_" + std::to_string(10000 + i) + ".jpg");
  search.FolderToSearch = tree.Root();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(search.ShowModal(), SearchDone);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - start)
                      .count();
  EXPECT_EQ(state.ListView1.Count(), 10000);
  const auto listStart = std::chrono::steady_clock::now();
  const std::size_t listed = listing.real.List(tree.Root() + "\\many\\*.*", kFilesPassMask).size();
  const auto listMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now() - listStart)
                          .count();
  EXPECT_EQ(listed, 10000u);
  std::printf("scan of a real folder of 10,000 files: %lld ms (its listing alone: %lld ms)\n",
              static_cast<long long>(ms), static_cast<long long>(listMs));
}

}  // namespace
}  // namespace velmora

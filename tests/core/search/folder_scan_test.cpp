// ScanFolder: which files become wallpaper entries, the duplicate check, the folders it enters,
// and bad folders.
#include <gtest/gtest.h>

#include "app/app_root.h"
#include "platform/fake/fake_code_page.h"
#include "support/search_fixture.h"

namespace velmora {
namespace {

using Paths = std::vector<std::string>;

struct ScanTest : SearchFixture, testing::Test {
  void Scan(const std::string& folder) {
    Dispatch(state, [&] { search.ScanFolder(folder); });
    EXPECT_EQ(LastDispatchException(), nullptr) << "the scan of " << folder << " threw";
  }
};

// Code page 932: the folder "\x97\x5C\x92\xE8\x95\x5C" and the names "\x83\x5C..." and
// "\x95\x5C" end in or hold 0x5C trail bytes, which are no backslashes.
TEST_F(ScanTest, TrailBytesThatLookLikeBackslashesStayInTheirNames) {
  const FakeAnsiCodePage japanese(932);
  const std::string folder = "C:\\\x97\x5C\x92\xE8\x95\x5C";
  const std::string top = folder + "\\\x83\x5C\x83\x74\x83\x67.jpg";
  const std::string inner = folder + "\\\x95\x5C\\\x83\x5C.png";
  Picture(top);
  Picture(inner);
  Scan(folder);
  EXPECT_EQ(fake.folders.log, (Paths{folder + "\\*.*", folder + "\\*.*", folder + "\\\x95\x5C\\*.*",
                                     folder + "\\\x95\x5C\\*.*"}));
  EXPECT_EQ(Found(), (Paths{top, inner}));
  ASSERT_EQ(state.ListView1.Count(), 2);
  EXPECT_EQ(state.ListView1.Item(0).caption, "\x83\x5C\x83\x74\x83\x67.jpg");
  EXPECT_EQ(state.ListView1.Item(1).caption, "\x83\x5C.png");
}

TEST_F(ScanTest, TakesTheFilesWhoseExtensionOccursInTheFilterText) {
  struct Case {
    const char* name;
    std::uint32_t attributes;
    bool taken;
  };
  const Case cases[] = {
      {"photo.JPG", kAttrArchive, true},   {"b.jpeg", kAttrArchive, true},
      {"notes.txt", kAttrArchive, false},  {"song.mp3", kAttrArchive, false},
      {"README", kAttrArchive, false},     {"main.c", kAttrArchive, true},  // ".c" of ".cut"
      {"sketch.x", kAttrArchive, true},                                     // "Word 5.x"
      {"hidden.png", kAttrHidden, true},   {"system.bmp", kAttrSystem, true},
      {"locked.gif", kAttrReadOnly, true}, {"plain.tga", 0, true},
  };
  Paths want;
  for (const Case& c : cases) {
    Picture(std::string("C:\\Pics\\") + c.name);
    fake.folders.SetAttributes(std::string("C:\\Pics\\") + c.name, c.attributes);
  }
  Scan("C:\\Pics");
  EXPECT_EQ(fake.folders.log, (Paths{"C:\\Pics\\*.*", "C:\\Pics\\*.*"}));

  // In the order the listing gives them (the fake sorts by name).
  for (const FoundFile& f : fake.folders.List("C:\\Pics\\*.*", kFilesPassMask))
    for (const Case& c : cases)
      if (f.name == c.name && c.taken) want.push_back(std::string("C:\\Pics\\") + c.name);
  EXPECT_EQ(Found(), want);
  for (const WallpaperEntry& entry : state.ListView1.Items()) {
    EXPECT_EQ(entry.caption, FileNamePart(entry.path));
    EXPECT_EQ(entry.imageIndex, -1);
    EXPECT_FALSE(entry.selected);
  }
  EXPECT_EQ(view.labs, (Paths{"C:\\Pics"}));
}

// WebP, HEIF and AVIF files are found only where a system decoder reads them; the decoders are
// asked once, at the first scan, and hold for the run.
TEST_F(ScanTest, FindsSystemDecodedPicturesOnlyWithTheirDecoder) {
  for (const char* name : {"a.webp", "b.HEIC", "c.heif", "d.avif", "e.png"})
    Picture(std::string("C:\\Pics\\") + name);
  Scan("C:\\Pics");
  EXPECT_EQ(Found(), Paths{"C:\\Pics\\e.png"});

  fake.system.pictureDecoders = {"png", "webp", "heif"};
  state.ListView1.Clear();
  Scan("C:\\Pics");
  EXPECT_EQ(Found(), Paths{"C:\\Pics\\e.png"});  // still this run's answer
  EXPECT_EQ(fake.system.decoderQueries, 1);

  state.PictureDecoders.reset();  // the next start
  state.ListView1.Clear();
  TSearch nextRun(SearchParts(state));
  nextRun.ScanFolder("C:\\Pics");
  EXPECT_EQ(Found(), (Paths{"C:\\Pics\\a.webp", "C:\\Pics\\c.heif", "C:\\Pics\\e.png"}));
}

TEST_F(ScanTest, AddsOnlyPathsNotInTheListComparedExactly) {
  Picture("C:\\Pics\\photo.JPG");
  Picture("C:\\Pics\\b.jpeg");
  Scan("C:\\Pics");
  Scan("C:\\Pics");
  EXPECT_EQ(Found(), (Paths{"C:\\Pics\\b.jpeg", "C:\\Pics\\photo.JPG"})) << "second scan added";

  Scan("c:\\pics");  // another spelling is another path
  EXPECT_EQ(Found(), (Paths{"C:\\Pics\\b.jpeg", "C:\\Pics\\photo.JPG", "c:\\pics\\b.jpeg",
                            "c:\\pics\\photo.JPG"}));

  // An entry that a handler removes while the scan runs is found missing again.
  AtNextPump([&] { state.ListView1.Delete(0); });
  Scan("C:\\Pics\\");
  EXPECT_EQ(Found(), (Paths{"C:\\Pics\\photo.JPG", "c:\\pics\\b.jpeg", "c:\\pics\\photo.JPG",
                            "C:\\Pics\\b.jpeg"}));
}

TEST_F(ScanTest, GoesDepthFirstAndSkipsDotHiddenSystemAndLinkedFolders) {
  for (const char* path :
       {"C:\\P\\a.jpg", "C:\\P\\z.jpg", "C:\\P\\x\\b.jpg", "C:\\P\\x\\y\\c.jpg", "C:\\P\\w\\d.jpg",
        "C:\\P\\.git\\e.jpg", "C:\\P\\._thumbs\\f.jpg", "C:\\P\\hid\\h.jpg", "C:\\P\\sys\\i.jpg",
        "C:\\P\\loop\\j.jpg", "C:\\P\\cloud\\k.jpg", "C:\\P\\untold\\l.jpg", "C:\\P\\dedup\\m.jpg",
        "C:\\P\\mount\\n.jpg", "C:\\P\\symlink\\o.jpg"})
    Picture(path);
  fake.folders.AddFolder("C:\\P\\hid", kAttrHidden);
  fake.folders.AddFolder("C:\\P\\sys", kAttrSystem);
  fake.folders.AddFolder("C:\\P\\loop", kAttrReparsePoint, 0xA0000003);     // a junction
  fake.folders.AddFolder("C:\\P\\mount", kAttrReparsePoint, 0xA0000003);    // a mount point
  fake.folders.AddFolder("C:\\P\\symlink", kAttrReparsePoint, 0xA000000C);  // a symbolic link
  fake.folders.AddFolder("C:\\P\\untold", kAttrReparsePoint, 0);  // a link whose tag is left 0
  fake.folders.AddFolder("C:\\P\\cloud", kAttrReparsePoint, 0x9000001A);  // a cloud placeholder
  fake.folders.AddFolder("C:\\P\\dedup", kAttrReparsePoint, 0x80000013);  // deduplicated
  Scan("C:\\P");
  EXPECT_EQ(Found(),
            (Paths{"C:\\P\\a.jpg", "C:\\P\\z.jpg", "C:\\P\\cloud\\k.jpg", "C:\\P\\dedup\\m.jpg",
                   "C:\\P\\w\\d.jpg", "C:\\P\\x\\b.jpg", "C:\\P\\x\\y\\c.jpg"}));
  EXPECT_EQ(view.labs, (Paths{"C:\\P", "C:\\P\\cloud", "C:\\P\\dedup", "C:\\P\\w", "C:\\P\\x",
                              "C:\\P\\x\\y"}));
}

// Links the listing shows as plain folders (a bind mount; a symbolic link on a system that does
// not report it): the scan knows a folder by its identity and never enters one it is inside.
TEST_F(ScanTest, NeverEntersAFolderItIsAlreadyInside) {
  for (const char* path :
       {"C:\\T\\a.jpg", "C:\\T\\s\\b.jpg", "C:\\T\\s\\t\\c.jpg", "C:\\Other\\d.jpg"})
    Picture(path);
  fake.folders.AddFolderLink("C:\\T\\s\\t\\up", "C:\\T");      // back to the top
  fake.folders.AddFolderLink("C:\\T\\s\\self", "C:\\T\\s");    // to its own folder
  fake.folders.AddFolderLink("C:\\T\\s\\t\\mid", "C:\\T\\s");  // to a folder between
  // Beside the tree, reached twice side by side: not a loop, so followed both times.
  fake.folders.AddFolderLink("C:\\T\\away", "C:\\Other");
  fake.folders.AddFolderLink("C:\\T\\s\\again", "C:\\Other");
  int listings = 0;
  fake.folders.insideCall = [&] {
    if (++listings > 200) throw PlatformError("FindFirstFileExA", 206);  // the loop, unstopped
  };
  Scan("C:\\T");
  EXPECT_EQ(Found(), (Paths{"C:\\T\\a.jpg", "C:\\T\\away\\d.jpg", "C:\\T\\s\\b.jpg",
                            "C:\\T\\s\\again\\d.jpg", "C:\\T\\s\\t\\c.jpg"}));
}

TEST_F(ScanTest, ADriveRootGetsNoSecondBackslash) {
  Picture("C:\\top.png");
  Picture("C:\\Pics\\inner.png");
  Scan("C:\\");
  EXPECT_EQ(Found(), (Paths{"C:\\top.png", "C:\\Pics\\inner.png"}));
  EXPECT_EQ(fake.folders.log.front(), "C:\\*.*");
}

TEST_F(ScanTest, BadFoldersFindNothingAndRaiseNothing) {
  const std::string longName(255, 'n');
  Picture("C:\\Pics\\a.jpg");
  Picture("C:\\Locked\\b.jpg");
  fake.folders.unreadable.insert(FakeFileSystem::Fold("C:\\Locked"));
  struct Case {
    std::string folder;
    std::size_t found;
  };
  std::string deep = "C:\\deep";
  for (int level = 0; level < 100; ++level) deep += "\\d";
  Picture(deep + "\\bottom.jpg");
  Picture("C:\\Long\\" + longName + "\\" + longName + ".jpg");
  const Case cases[] = {
      {"C:\\Missing", 0},
      {"C:\\Locked", 0},
      {"C:\\Pics\\a.jpg", 0},  // a file, not a folder
      {"", 0},                 // would name the drive's root
      {"C:\\Long", 1},
      {"C:\\deep", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    state.ListView1.Clear();
    Scan(c.folder);
    EXPECT_EQ(state.ListView1.Count(), static_cast<int>(c.found));
  }
  EXPECT_EQ(Found(), (Paths{deep + "\\bottom.jpg"}));
}

TEST_F(ScanTest, PumpsBeforeEveryFolderAndEveryFileEntry) {
  Picture("C:\\P\\a.jpg");
  Picture("C:\\P\\n.txt");
  Picture("C:\\P\\s\\b.jpg");
  Scan("C:\\P");
  // C:\P, its two files, C:\P\s, its one file.
  EXPECT_EQ(fake.pump.calls, 5);
}

// The extension is cut at the name's last dot and lowered in ASCII only.
TEST(ScanExtension, IsAPlainSubstringOfTheFilter) {
  const std::string filter = "JPEG images (*.jpg;*.jpeg)|*.jpg;*.jpeg|Word 5.x|*.cut";
  struct Case {
    const char* name;
    bool taken;
  };
  for (const Case& c : {Case{"a.JPG", true}, Case{"a.tar.JpEg", true}, Case{"a.jpg.txt", false},
                        Case{"noext", false}, Case{"a.c", true}, Case{"a.x", true},
                        Case{"a.CU", true}, Case{"a.cuts", false}, Case{".jpg", true}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExtensionInFilter(c.name, filter), c.taken);
  }
}

}  // namespace
}  // namespace velmora

// The whole program over the fake platform where the collections, the thumbnail queue, the list
// editing and the folder scan meet: every image index must keep naming its own picture's image.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>

#include "app/app_root.h"
#include "base/text_lines.h"
#include "collections/name_hash.h"
#include "core/dispatcher.h"
#include "support/picture_fixtures.h"
#include "support/search_fixture.h"

namespace velmora {
namespace {

using Lines = std::vector<std::string>;
constexpr char kDir[] = "C:\\Velmora\\";

// One program run over a shared fake machine; a second run over the same files is a restart.
struct ProgramRun {
  explicit ProgramRun(FakePlatform& machine)
      : state(machine.View()),
        root(state, [](const std::string&, TBitmap32&, const ProgressFn&,
                       const DrawSizeFn&) { return PictureSize{}; }),
        searchView(state, root.Search) {
    machine.system.modulePath = "C:\\Velmora\\velmora.exe";
    root.Views.main.Bind(&view);
  }
  FakeMainFormView view;
  AppState state;
  AppRoot root;
  FakeSearchView searchView;
};

class CollectionsThumbnailsTest : public ::testing::Test {
 protected:
  CollectionsThumbnailsTest() : run(std::make_unique<ProgramRun>(machine_)) {}

  FakePlatform& machine() { return machine_; }
  AppState& state() { return run->state; }
  TMainForm& form() { return run->root.MainForm; }

  // A picture of its own colour, so an image shows whose thumbnail it is.
  void Picture(const std::string& path) {
    const std::uint32_t rgb = 0x102030u + 0x0B0D07u * static_cast<std::uint32_t>(colours_.size());
    colours_[path] = rgb;
    fixtures::BmpSpec spec;
    spec.width = 40;
    spec.height = 30;
    spec.pixels =
        fixtures::BmpRows(40, 24, std::vector<std::uint32_t>(std::size_t{40} * 30, rgb), true);
    machine().files.Put(path, fixtures::BmpFile(spec));
  }
  void Start(const Lines& database) {
    machine().files.Put(AppFixture::kDatabase, JoinLines(database));
    Dispatch(state(), [&] { form().FormCreate(); });
  }
  void Restart() {
    run = std::make_unique<ProgramRun>(machine_);
    Dispatch(state(), [&] { form().FormCreate(); });
  }
  // Draws every entry (the list asks for each image) and ticks until the queue is done.
  void DrawAndDrain() {
    for (int round = 0; round < 3; ++round) {
      for (int i = 0; i < state().ListView1.Count(); ++i) form().ListView1GetImageIndex(i);
      for (int n = 0; n < 200 && !state().PendingThumbs.Empty(); ++n)
        Dispatch(state(), [&] { form().Timer2Timer(); });
    }
  }
  int Select(const std::string& name) {
    const int index = state().Combo.IndexOfNoCase(name);
    Dispatch(state(), [&] { form().ComboSelect(index); });
    return index;
  }
  Lines Paths() const {
    Lines out;
    for (const WallpaperEntry& e : run->state.ListView1.Items()) out.push_back(e.path);
    return out;
  }
  // Every entry shows a thumbnail, and it is its own picture's.
  void ExpectEveryThumbnailRight(const char* when) {
    SCOPED_TRACE(when);
    const AppState& s = state();
    ASSERT_LE(s.ThumbFiles.Count(), s.ImageList.Count()) << "lines without images";
    for (const WallpaperEntry& e : s.ListView1.Items()) {
      ASSERT_GE(e.imageIndex, 0) << e.path << " has no thumbnail";
      ASSERT_LT(e.imageIndex, s.ImageList.Count()) << e.path << " names a missing image";
      EXPECT_EQ(s.ThumbFiles[e.imageIndex], e.path);
      const std::uint8_t* centre = s.ImageList.Image(e.imageIndex).Pixel(36, 27);
      const std::uint32_t rgb = std::uint32_t{centre[2]} << 16 | centre[1] << 8 | centre[0];
      EXPECT_EQ(rgb, colours_[e.path]) << e.path << " shows another picture";
    }
  }

  FakePlatform machine_;
  std::unique_ptr<ProgramRun> run;
  std::map<std::string, std::uint32_t> colours_;
};

const Lines kTwoCollections = {"*Alpha",        ":enddir",       "C:\\P\\a1.bmp", "C:\\P\\a2.bmp",
                               "C:\\P\\a3.bmp", ":endcol",       "*Beta",         ":enddir",
                               "C:\\P\\b1.bmp", "C:\\P\\b2.bmp", ":endcol"};

TEST_F(CollectionsThumbnailsTest, SwitchNewRenameAndDeleteKeepEveryThumbnailWithItsPicture) {
  for (const char* p :
       {"C:\\P\\a1.bmp", "C:\\P\\a2.bmp", "C:\\P\\a3.bmp", "C:\\P\\b1.bmp", "C:\\P\\b2.bmp"})
    Picture(p);
  Start(kTwoCollections);
  DrawAndDrain();
  ExpectEveryThumbnailRight("first load");

  Select("Beta");
  Lines cached = SplitLines(machine().files.Get(ThumbCacheNamePath(kDir, "Alpha")));
  std::sort(cached.begin(), cached.end());
  EXPECT_EQ(cached, (Lines{"C:\\P\\a1.bmp", "C:\\P\\a2.bmp", "C:\\P\\a3.bmp"}));
  EXPECT_TRUE(machine().files.Has(ThumbCacheImagePath(kDir, "Alpha")));
  DrawAndDrain();
  ExpectEveryThumbnailRight("Beta");

  Select("Alpha");
  EXPECT_TRUE(state().PendingThumbs.Empty()) << "all three came from the cache";
  EXPECT_EQ(state().ImageList.Count(), 3);
  ExpectEveryThumbnailRight("Alpha from its cache");

  // Rename, then a restart finds the thumbnails under the new name.
  machine().dialogs.inputAnswers.push_back(std::string("Gamma"));
  Dispatch(state(), [&] { form().LMDButton13Click(); });
  EXPECT_FALSE(machine().files.Has(ThumbCacheNamePath(kDir, "Alpha")));
  Dispatch(state(), [&] { form().FormClose(); });
  Restart();
  ASSERT_EQ(state().Combo.Text(), "Beta");
  Select("Gamma");
  EXPECT_TRUE(state().PendingThumbs.Empty());
  ExpectEveryThumbnailRight("Gamma after the restart");

  // New: an empty collection, no images of the one left.
  machine().dialogs.inputAnswers.push_back(std::string("Delta"));
  Dispatch(state(), [&] { form().LMDButton3Click(); });
  EXPECT_EQ(state().ListView1.Count(), 0);
  EXPECT_EQ(state().ImageList.Count(), 0);
  EXPECT_TRUE(state().PendingThumbs.Empty());
  EXPECT_EQ(state().ThumbFiles.Count(), 0);

  // Delete shows the first collection (Beta) with its own cached thumbnails only.
  machine().dialogs.messageAnswers.push_back(DialogAnswer::Yes);
  Dispatch(state(), [&] { form().LMDButton4Click(); });
  ASSERT_EQ(state().Combo.Text(), "Beta");
  EXPECT_EQ(state().ImageList.Count(), 2);
  EXPECT_TRUE(state().PendingThumbs.Empty());
  ExpectEveryThumbnailRight("Beta after Delta's deletion");

  machine().dialogs.messageAnswers.push_back(DialogAnswer::Yes);
  Dispatch(state(), [&] { form().LMDButton4Click(); });
  ASSERT_EQ(state().Combo.Text(), "Gamma");
  EXPECT_FALSE(machine().files.Has(ThumbCacheNamePath(kDir, "Beta")));
  ExpectEveryThumbnailRight("Gamma after Beta's deletion");
}

// A program folder whose path has no ANSI form: one message says so, and a whole run (pictures
// added and given thumbnails, New, Rename, Delete, Exit) reads and writes nothing in any folder,
// neither by the folder's lost name nor by bare file names in the process's current folder,
// while the settings are still written.
TEST_F(CollectionsThumbnailsTest, AProgramFolderWithoutAnAnsiNameKeepsNothingAnywhere) {
  Picture("C:\\P\\x1.bmp");
  Picture("C:\\P\\x2.bmp");
  const Lines stray = {"*Stray", ":enddir", "C:\\P\\x1.bmp", ":endcol"};
  machine().files.Put("VelmoraSettings.dat", JoinLines(stray));
  machine().files.Put(NameHash("Cats") + ".thumb", "C:\\P\\x1.bmp\r\n");
  const std::vector<std::string> before = machine().files.Paths();
  machine().system.modulePath.clear();
  machine().system.programFile =
      "C:\\Users\\\xC5\x81\xC3\xB3"
      "d\xC5\xBA\\velmora.exe";
  state().SettingsKey = machine().registry.OpenCurrentUserKey(kSettingsKeyPath);
  const int writesBefore = machine().files.writes;

  machine().dialogs.messageAnswers.push_back(DialogAnswer::Ok);
  Dispatch(state(), [&] { form().FormCreate(); });
  EXPECT_EQ(state().AppDir, "");
  ASSERT_EQ(machine().dialogs.log.size(), 1u);
  EXPECT_EQ(machine().dialogs.log[0].substr(0, 16), "message Velmora:");
  EXPECT_EQ(state().Combo.Text(), kDefaultCollectionName) << "a stray database was read";
  Dispatch(state(), [&] { run->root.Options.FormCreate(); });
  const RegistryValue* start = machine().registry.Find(kRunKeyPath, kRunValueName);
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(*start, RegistryValue::String("\"" + machine().system.programFile + "\" startup"));

  machine().dialogs.pictureAnswers.push_back({"C:\\P\\x1.bmp", "C:\\P\\x2.bmp"});
  Dispatch(state(), [&] { form().LMDButton19Click(ListSender::Add); });
  DrawAndDrain();
  ExpectEveryThumbnailRight("added");
  ASSERT_EQ(state().ImageList.Count(), 2);
  machine().dialogs.inputAnswers.push_back(std::string("Cats"));
  Dispatch(state(), [&] { form().LMDButton3Click(); });
  EXPECT_TRUE(state().ThumbFiles.Empty()) << "a stray cache was read";
  machine().dialogs.inputAnswers.push_back(std::string("Dogs"));
  Dispatch(state(), [&] { form().LMDButton13Click(); });
  machine().dialogs.messageAnswers.push_back(DialogAnswer::Yes);
  Dispatch(state(), [&] { form().LMDButton4Click(); });
  Dispatch(state(), [&] { form().LMDButton6Click(); });

  EXPECT_EQ(machine().files.writes, writesBefore);
  EXPECT_EQ(machine().files.Paths(), before);
  const std::string notice =
      std::string("message ") + kNoProgramFolderCaption + ": " + kNoProgramFolderText;
  EXPECT_EQ(std::count(machine().dialogs.log.begin(), machine().dialogs.log.end(), notice), 1);
  EXPECT_NE(machine().registry.Find(kSettingsKeyPath, "Check1"), nullptr);
}

TEST_F(CollectionsThumbnailsTest, RemoveMoveAndRefreshKeepEachEntrysImage) {
  Lines db = {"*Alpha", ":enddir"};
  for (int i = 0; i < 6; ++i) {
    db.push_back("C:\\P\\m" + std::to_string(i) + ".bmp");
    Picture(db.back());
  }
  db.push_back(":endcol");
  Start(db);
  DrawAndDrain();
  ExpectEveryThumbnailRight("load");

  WallpaperList& list = state().ListView1;
  list.SetSelected(1, true);
  list.SetSelected(4, true);
  Dispatch(state(), [&] { form().LMDButton17Click(); });
  ExpectEveryThumbnailRight("Move Up");
  Dispatch(state(), [&] { form().LMDButton16Click(); });
  Dispatch(state(), [&] { form().LMDButton16Click(); });
  ExpectEveryThumbnailRight("Move Down twice");
  Dispatch(state(), [&] { form().LMDButton18Click(); });
  EXPECT_EQ(list.Count(), 4);
  ExpectEveryThumbnailRight("Remove");

  Dispatch(state(), [&] { form().LMDButton20Click(); });
  EXPECT_EQ(state().ImageList.Count(), 0);
  for (const WallpaperEntry& e : list.Items()) EXPECT_EQ(e.imageIndex, -1);
  DrawAndDrain();
  ExpectEveryThumbnailRight("Refresh");

  // Dropped folders and text files leave the list by the queue; the pictures stay.
  Lines kept = Paths();
  kept.push_back("C:\\P\\m0.bmp");
  machine().files.Put("C:\\P\\notes.txt", "just text");
  machine().folders.AddFolder("C:\\P\\Sub");
  Dispatch(state(), [&] {
    form().WMDropFiles({"C:\\P\\notes.txt", "C:\\P\\Sub", "C:\\P\\m0.bmp"});
  });
  DrawAndDrain();
  EXPECT_EQ(Paths(), kept);
  // The second entry of a path that has its thumbnail gets none; the others keep theirs.
  for (int i = 0; i + 1 < list.Count(); ++i) EXPECT_GE(list.Item(i).imageIndex, 0) << i;
}

TEST_F(CollectionsThumbnailsTest, AScanWithTicksInsideItsPumpsGetsThumbnailsWhenDrawn) {
  Lines found;
  for (int i = 0; i < 8; ++i) {
    found.push_back("C:\\Scan\\s" + std::to_string(i) + ".bmp");
    Picture(found.back());
  }
  machine().files.Put("C:\\Scan\\broken.bmp", "not a bitmap");
  machine().files.Put("C:\\P\\gone.txt", "text");
  Start({"*Alpha", "C:\\Scan", ":enddir", "C:\\P\\gone.txt", ":endcol"});

  // Every pump of the scan lets a thumbnail tick run, and every tick's pump lets the list draw.
  HookedPump pump(machine().pump);
  state().platform.pump = &pump;
  bool inTick = false;
  pump.onPump = [&] {
    if (inTick) {
      for (int i = 0; i < state().ListView1.Count(); ++i) form().ListView1GetImageIndex(i);
      return;
    }
    inTick = true;
    Dispatch(state(), [&] { form().Timer2Timer(); });
    inTick = false;
  };
  Dispatch(state(), [&] { form().LMDButton11Click(); });
  pump.onPump = nullptr;
  DrawAndDrain();

  EXPECT_EQ(Paths(), found) << "the text file and the broken picture left by the queue";
  ExpectEveryThumbnailRight("after the scan");
}

}  // namespace
}  // namespace velmora

// ChangeWallpaper: which item each call takes for 0, 1, 2 and n items in both selection modes,
// the progress window, and what a failed load leaves behind.
#include <gtest/gtest.h>

#include "core/dispatcher.h"
#include "imaging/picture.h"
#include "support/engine_fixture.h"

namespace velmora {
namespace {

// Calls ChangeWallpaper on lists of different lengths and tells from the recorded loads which item
// each call took. The state carried between calls is LastWallpaperIndex, where -1 means no index
// yet and makes the next call draw a random start. Next-file mode steps on from the index, and
// random mode picks an item other than it. The other tests follow one change through its progress
// window, the pass of messages before that closes, and a load that throws.
class ChangeCycleTest : public ::testing::Test, public EngineFixture {
 protected:
  ChangeCycleTest() { settings.positionMode = 1; }  // keeps files small
  // A list of `count` items, no index yet and a seeded generator; returns the random start the
  // next call will draw, from a copy of the generator.
  int FreshStart(int count, unsigned seed) {
    // The tests call this in loops, so the items of the round before have to go first.
    state.ListView1.Clear();
    AddPictures(count);
    loads.clear();
    cycle.LastWallpaperIndex = -1;
    state.RandomGenerator.seed(seed);
    // Drawing from a copy leaves the state's generator where the seed put it, so the cycle's own
    // draw gives the same number. That holds as long as the range here matches the one the cycle
    // draws from.
    std::mt19937 copy = state.RandomGenerator;
    return std::uniform_int_distribution<int>(0, count - 1)(copy);
  }
  // Returns everything loaded since "loads" was last cleared, not just the items of these calls;
  // Run(0) reads the list without changing anything.
  std::vector<int> Run(int calls) {
    for (int i = 0; i < calls; ++i) cycle.ChangeWallpaper();
    std::vector<int> taken;
    for (std::size_t i = 0; i < loads.size(); ++i) taken.push_back(LoadedIndex(i));
    return taken;
  }
};

TEST_F(ChangeCycleTest, AnEmptyListTouchesNothing) {
  for (int mode : {0, 1}) {
    settings.selectionMode = mode;
    // An index left from an earlier list; the call has to reset it even though there is nothing to
    // load.
    cycle.LastWallpaperIndex = 3;
    cycle.ChangeWallpaper();
    EXPECT_EQ(cycle.LastWallpaperIndex, -1);
    EXPECT_TRUE(loads.empty());
    EXPECT_TRUE(progress.log.empty());
    EXPECT_EQ(fake.pump.calls, 0);
  }
}

TEST_F(ChangeCycleTest, OneItemIsTakenAtEveryCallInBothModes) {
  AddPictures(1);
  for (int mode : {0, 1}) {
    settings.selectionMode = mode;
    loads.clear();
    EXPECT_EQ(Run(3), (std::vector<int>{0, 0, 0})) << "mode " << mode;
  }
}

TEST_F(ChangeCycleTest, NextFileStartsAfterARandomStartAndGoesRoundInOrder) {
  for (int count : {2, 3, 7}) {
    for (unsigned seed = 0; seed < 12; ++seed) {
      SCOPED_TRACE("count " + std::to_string(count) + ", seed " + std::to_string(seed));
      const int start = FreshStart(count, seed);
      // Enough calls to go round twice and one further. With 3 items and start 1 the items are 2,
      // 0, 1, 2, 0, 1, 2.
      const std::vector<int> taken = Run(2 * count + 1);
      for (std::size_t i = 0; i < taken.size(); ++i)
        EXPECT_EQ(taken[i], (start + 1 + static_cast<int>(i)) % count) << "call " << i;
      EXPECT_EQ(cycle.LastWallpaperIndex, taken.back());
    }
  }
}

TEST_F(ChangeCycleTest, RandomNeverRepeatsTheLastItemNorTheStart) {
  settings.selectionMode = 1;
  for (int count : {2, 3, 7}) {
    for (unsigned seed = 0; seed < 12; ++seed) {
      SCOPED_TRACE("count " + std::to_string(count) + ", seed " + std::to_string(seed));
      const int start = FreshStart(count, seed);
      const std::vector<int> taken = Run(40);
      // The drawn start counts as the last item, so the first pick avoids it. With two items each
      // pick is therefore forced, and they alternate.
      EXPECT_NE(taken[0], start);
      for (std::size_t i = 1; i < taken.size(); ++i) EXPECT_NE(taken[i], taken[i - 1]);
      for (int t : taken) EXPECT_TRUE(t >= 0 && t < count);
    }
  }
}

TEST_F(ChangeCycleTest, AShorterCollectionContinuesFromTheOldIndex) {
  AddPictures(3);
  cycle.LastWallpaperIndex = 1;
  EXPECT_EQ(Run(1), std::vector<int>{2});
  cycle.LastWallpaperIndex = 9;  // left by a longer collection
  loads.clear();
  // An index past the end starts again at 0; it is not wrapped, as (9 + 1) % 3 would give 1.
  EXPECT_EQ(Run(2), (std::vector<int>{0, 1}));
  settings.selectionMode = 1;
  cycle.LastWallpaperIndex = 9;
  loads.clear();
  // Which item comes is left to chance; what matters is that an index outside the list still leads
  // to one load.
  EXPECT_EQ(Run(1).size(), 1u);
}

TEST_F(ChangeCycleTest, TheProgressWindowShowsTheLoadAndClosesAfterOnePassOfMessages) {
  AddPictures(3);
  // Runs when the cycle pumps messages. Its place between "at 40" and "hide" shows that the window
  // stays up during that pass.
  fake.pump.pending.push_back([&] { progress.log.push_back("message"); });
  cycle.ChangeWallpaper();
  EXPECT_EQ(progress.log,
            (std::vector<std::string>{"show", "repaint", "at 40", "message", "hide"}));
  EXPECT_EQ(loadHadProgress, std::vector<bool>{true});
  EXPECT_EQ(fake.pump.calls, 1);

  settings.showProgress = false;
  progress.log.clear();
  cycle.ChangeWallpaper();
  EXPECT_TRUE(progress.log.empty());
  EXPECT_EQ(loadHadProgress, (std::vector<bool>{true, false}));
  EXPECT_EQ(fake.pump.calls, 1);
  EXPECT_EQ(loads.size(), 2u);
}

TEST_F(ChangeCycleTest, TheWaitAtTheEndReadsShowProgressWindowAgain) {
  // The option is read once before the load and again at the end, and the two readings are
  // independent. Switched off midway, the window is shown but neither pumped nor hidden; switched
  // on midway, it is hidden without having been shown.
  struct Case {
    bool atStart, atEnd;
    std::vector<std::string> log;
    int pumpCalls;
  } cases[] = {
      {true, false, {"show", "repaint", "at 40"}, 0},
      {false, true, {"hide"}, 1},
  };
  for (const auto& c : cases) {
    // The log and the pump count are compared as totals, so each case needs a fixture of its own.
    EngineFixture f;
    f.settings.positionMode = 1;
    f.AddPictures(2);
    f.settings.showProgress = c.atStart;
    // The user changes the option while the change runs (inside the desktop's calls).
    f.fake.desktop.afterFind = [&] { f.settings.showProgress = c.atEnd; };
    f.cycle.ChangeWallpaper();
    EXPECT_EQ(f.progress.log, c.log) << "checked at the start " << c.atStart;
    EXPECT_EQ(f.fake.pump.calls, c.pumpCalls) << "checked at the start " << c.atStart;
  }
}

TEST_F(ChangeCycleTest, AChangeQueuedDuringTheWaitRunsWholeInsideIt) {
  AddPictures(3);
  cycle.LastWallpaperIndex = 0;
  fake.pump.pending.push_back([&] { Dispatch(state, [&] { cycle.ChangeWallpaper(); }); });
  cycle.ChangeWallpaper();
  // The outer change takes item 1 and sets the index before it waits, so the inner one goes on to
  // item 2. The inner change ends within that wait, which is why both "hide" entries come last.
  EXPECT_EQ(Run(0), (std::vector<int>{1, 2}));
  EXPECT_EQ(progress.log, (std::vector<std::string>{"show", "repaint", "at 40", "show", "repaint",
                                                    "at 40", "hide", "hide"}));
}

TEST_F(ChangeCycleTest, AFailedLoadKeepsTheIndexOnItAndChangesNothingElse) {
  AddPictures(3);
  broken.insert(Path(1));
  // A known time, so that the check below can tell an untouched value from one written by the
  // change.
  WriteLastTime(*state.SettingsKey, CivilFromDayCount(1000.0));
  cycle.LastWallpaperIndex = 0;
  EXPECT_FALSE(Dispatch(state, [&] { cycle.ChangeWallpaper(); }));
  // The index moves before the load is tried. The next call therefore goes past the broken file
  // instead of meeting it again.
  EXPECT_EQ(cycle.LastWallpaperIndex, 1);
  EXPECT_FALSE(fake.files.Has(kWallpaper));
  EXPECT_EQ(DesktopValue("Wallpaper"), nullptr);
  EXPECT_EQ(ReadLastTime(*state.SettingsKey), 1000.0);
  EXPECT_EQ(progress.log, (std::vector<std::string>{"show", "repaint", "at 40"}));  // stays up

  cycle.ChangeWallpaper();  // moves on from the failed item, and closes the window
  // The failed attempt is also recorded, as load 0, so the second call's item is at 1.
  EXPECT_EQ(LoadedIndex(1), 2);
  EXPECT_TRUE(fake.files.Has(kWallpaper));
  EXPECT_EQ(progress.log.back(), "hide");
}

TEST_F(ChangeCycleTest, TheProgramsLoaderReadsByExtensionAndReportsProgress) {
  // Built with LoadPictureFile in place of the fixture's recording loader, so real file contents
  // are decoded.
  ChangeCycle real(ChangeCycleParts(state), settings, LoadPictureFile(fake.files), renderer);
  real.SetProgressView(&progress);
  TBitmap32 picture;
  picture.SetSize(6, 3);
  Paint(picture);
  // The capitals check that the extension is matched in any case.
  SaveBitmapFile(picture, fake.files, fake.clock, "C:\\pics\\a.BMP");
  fake.files.Put("C:\\pics\\b.xyz", "not a picture");
  state.ListView1.Add({"a.BMP", "C:\\pics\\a.BMP"});
  state.ListView1.Add({"b.xyz", "C:\\pics\\b.xyz"});

  // Index 1 is the last of the two items, so the next call goes round to a.BMP and the one after
  // takes b.xyz.
  real.LastWallpaperIndex = 1;
  real.ChangeWallpaper();
  EXPECT_EQ(fake.files.Get(kWallpaper), fake.files.Get("C:\\pics\\a.BMP"));  // mode 1: as it is
  EXPECT_EQ(progress.log.back(), "hide");
  EXPECT_NE(std::find(progress.log.begin(), progress.log.end(), "at 100"), progress.log.end());

  // Called without Dispatch so that the exception and its text reach the test.
  try {
    real.ChangeWallpaper();
    ADD_FAILURE() << "b.xyz loaded";
  } catch (const PictureError& e) {
    EXPECT_STREQ(e.what(), "Unknown picture file extension (.xyz)");
  }
  EXPECT_EQ(real.LastWallpaperIndex, 1);
}

}  // namespace
}  // namespace velmora

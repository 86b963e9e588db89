/*
 * Runs screen size changes through the real loaders, change cycle and renderer, and checks the
 * wallpaper file that results. DisplayChanged starts a timer, and the tests call
 * DisplayChangesSettled by hand as that timer's tick; it renders the last applied file again, or
 * leaves the timer on while a full-screen program is up. The expected bytes come from rendering
 * the same file directly through the cycle at the same screen size. A refit must not count as a
 * change, so the list index, "LastTime" and the progress view have to stay as they were.
 */
#include "wallpaper/screen_change_refresh.h"

#include <gtest/gtest.h>

#include "app/app_root.h"
#include "support/engine_fixture.h"
#include "support/picture_fixtures.h"

namespace velmora {
namespace {

// The program's loaders over real picture files, in "Stretch", so the file has the screen's size.
struct ScreenChangeFixture : EngineFixture {
  ScreenChangeFixture()
      : realCycle(ChangeCycleParts(state), settings, LoadPictureFile(fake.files), renderer),
        calls(renderer, realCycle),
        preview(PreviewParts(state), LoadPreviewPicture(fake.files), &calls),
        refresh(view, *state.platform.desktop, realCycle) {
    renderer.SetPreviewBitmap(&preview.Bitmap());
    realCycle.SetProgressView(&progress);
    for (const char* path : {kA, kB}) {
      std::vector<std::uint32_t> pixels;
      // The two pictures have the same size but swapped colour weights, so rendering the wrong
      // file gives different bytes. The largest factor is 34, and 34 * 3 = 102 still fits a colour
      // channel.
      for (int i = 0; i < 7 * 5; ++i)
        pixels.push_back((path == kA ? 0x10203u : 0x30201u) * static_cast<std::uint32_t>(i));
      fake.files.Put(path, fixtures::BmpFile({.width = 7,
                                              .height = 5,
                                              .bits = 24,
                                              .pixels = fixtures::BmpRows(7, 24, pixels, true)}));
      state.ListView1.Add({FileNamePart(path), path});
    }
    fake.desktop.screen = {64, 48};
    settings.positionMode = 3;
  }

  // The screen takes a new size, reported by `messages` WM_DISPLAYCHANGE in a burst; then the
  // timer runs out, once for each time it is found on.
  int ScreenBecomes(int width, int height, int messages = 1) {
    fake.desktop.screen = {width, height};
    for (int i = 0; i < messages; ++i) refresh.DisplayChanged();
    int ticks = 0;
    // A tick that leaves the timer on is followed by another; the limit of 10 keeps a timer that
    // never stops from hanging the test.
    while (view.TimerEnabled(MainTimer::DisplayChange) && ticks < 10) {
      ++ticks;
      refresh.DisplayChangesSettled();
    }
    return ticks;
  }
  // What a change to `path` writes on the screen as it is now.
  std::string AsAChangeWrites(const std::string& path) {
    // Only the file is put back. Whatever else the render changes stays changed, so the tests call
    // this in their last step.
    const std::string kept = fake.files.Get(kWallpaper);
    realCycle.RenderPictureFile(path);
    std::string made = fake.files.Get(kWallpaper);
    fake.files.Put(kWallpaper, kept);
    return made;
  }
  std::string Wallpaper() const {
    // A missing file reads as empty, which lets a case where nothing was ever applied compare
    // before and after too.
    return fake.files.Has(kWallpaper) ? fake.files.Get(kWallpaper) : "";
  }

  static constexpr const char* kA = "C:\\pics\\a.bmp";
  static constexpr const char* kB = "C:\\pics\\b.bmp";
  // Members are built in the order declared here: `calls` takes realCycle, `preview` takes
  // `calls`, and `refresh` takes realCycle, so each must come after what it uses.
  ChangeCycle realCycle;
  EnginePreviewWallpaper calls;
  WallpaperPreview preview;
  ScreenChangeRefresh refresh;
};

class ScreenChangeTest : public ::testing::Test, public ScreenChangeFixture {};

TEST_F(ScreenChangeTest, ABurstOfChangesRendersTheLastChangeOnceForTheNewSize) {
  realCycle.ChangeWallpaper();
  const int index = realCycle.LastWallpaperIndex;
  const std::string applied = state.ListView1.Item(index).path;
  // A copy of the value, so that the later comparison is not between the stored value and itself.
  const RegistryValue lastTime = *LastTime();
  const std::vector<std::string> progressBefore = progress.log;
  const std::size_t desktopCalls = fake.desktop.log.size();
  fake.clock.now.minute += 7;  // a "LastTime" written now would differ

  // Three messages end in a single tick: the first one that runs renders and turns the timer off.
  EXPECT_EQ(ScreenBecomes(1280, 720, 3), 1);
  EXPECT_EQ(view.starts[MainTimer::DisplayChange], 3);  // each message starts the wait again
  EXPECT_EQ(realCycle.LastWallpaperIndex, index);
  EXPECT_EQ(*LastTime(), lastTime);
  EXPECT_EQ(progress.log, progressBefore);
  EXPECT_GT(fake.desktop.log.size(), desktopCalls);  // applied again
  // Width and height are little-endian at offsets 18 and 22 of the bitmap file: 0x0500 is 1280 and
  // 0x02D0 is 720.
  EXPECT_EQ(Wallpaper().substr(18, 8), std::string("\x00\x05\0\0\xD0\x02\0\0", 8));  // 1280 x 720
  EXPECT_EQ(Wallpaper(), AsAChangeWrites(applied));
}

// "Apply Wallpaper" applies the preview's bitmap; its file is what a new screen renders again.
TEST_F(ScreenChangeTest, AfterApplyWallpaperThePreviewedFileIsRenderedAgain) {
  realCycle.ChangeWallpaper();
  // Takes the picture that the change did not show; with the same one, rendering the cycle's own
  // last file would pass as well.
  const std::string other = state.ListView1.Item(realCycle.LastWallpaperIndex).path == kA ? kB : kA;
  state.ListView1.SetSelected(other == kA ? 0 : 1, true);
  preview.ApplyWallpaper();
  ScreenBecomes(100, 30);
  EXPECT_EQ(Wallpaper(), AsAChangeWrites(other));
}

TEST_F(ScreenChangeTest, TheRenderWaitsOutAFullScreenProgramAndComesAtTheTickAfterIt) {
  realCycle.ChangeWallpaper();
  const std::string applied = state.ListView1.Item(realCycle.LastWallpaperIndex).path;
  const std::string before = Wallpaper();
  fake.desktop.notificationState = UserNotificationState::PresentationMode;
  // Set directly instead of through ScreenBecomes, whose loop would go on ticking while the render
  // is held back.
  fake.desktop.screen = {100, 30};
  refresh.DisplayChanged();
  for (int i = 0; i < 5; ++i) refresh.DisplayChangesSettled();
  EXPECT_EQ(Wallpaper(), before);
  // The timer has to stay on, since no further display message need arrive when the full-screen
  // program ends.
  EXPECT_TRUE(view.TimerEnabled(MainTimer::DisplayChange));  // still waiting

  fake.desktop.notificationState = UserNotificationState::AcceptsNotifications;
  refresh.DisplayChangesSettled();
  EXPECT_FALSE(view.TimerEnabled(MainTimer::DisplayChange));
  EXPECT_EQ(Wallpaper(), AsAChangeWrites(applied));
}

TEST_F(ScreenChangeTest, NothingHappensWithoutAFileThatStillLoads) {
  struct Case {
    const char* name;
    std::function<void(ScreenChangeFixture&)> before;  // after a fresh start
    bool throws;
  };
  const Case cases[] = {
      {"nothing applied in this run", [](ScreenChangeFixture&) {}, false},
      {"the file is gone",
       [](ScreenChangeFixture& t) {
         t.realCycle.ChangeWallpaper();
         // Both files go, because the case does not depend on which of the two the change picked.
         for (const char* path : {kA, kB}) t.fake.files.RemoveFile(path);
       },
       false},
      {"the last wallpaper came from no file",
       [](ScreenChangeFixture& t) {
         t.realCycle.ChangeWallpaper();
         TBitmap32 picture;
         picture.SetSize(3, 2);
         // A bitmap handed straight to the renderer has no path behind it. The file of the change
         // before it must not be rendered in its place.
         t.renderer.RenderWallpaper(picture);
       },
       false},
      {"the file no longer decodes",
       [](ScreenChangeFixture& t) {
         t.realCycle.ChangeWallpaper();
         for (const char* path : {kA, kB}) t.fake.files.Put(path, "BM not a picture");
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fixture of its own for each case, so that no applied file is remembered from the case
    // before.
    ScreenChangeFixture t;
    c.before(t);
    const std::string wallpaper = t.Wallpaper();
    const std::size_t desktopCalls = t.fake.desktop.log.size();
    t.fake.desktop.screen = {800, 600};
    t.refresh.DisplayChanged();
    if (c.throws)
      EXPECT_THROW(t.refresh.DisplayChangesSettled(), Error);
    else
      t.refresh.DisplayChangesSettled();
    // Holds after the throw too: a file that does not decode is tried once and not again at every
    // tick.
    EXPECT_FALSE(t.view.TimerEnabled(MainTimer::DisplayChange));
    EXPECT_EQ(t.Wallpaper(), wallpaper);
    EXPECT_EQ(t.fake.desktop.log.size(), desktopCalls);
  }
}

}  // namespace
}  // namespace velmora

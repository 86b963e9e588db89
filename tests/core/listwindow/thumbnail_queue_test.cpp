#include "listwindow/thumbnail_queue.h"

#include <gtest/gtest.h>

#include <thread>

#include "core/dispatcher.h"
#include "support/reader_fixture_table.h"
#include "support/thumbnail_fixture.h"

namespace velmora {
namespace {

using Lines = std::vector<std::string>;

struct RectCase {
  int w, h;
  TRect want;
};

TEST(ThumbnailRectTest, WorkedExamples) {
  const RectCase cases[] = {
      {1000, 500, {0, 9, 73, 46}},  {1920, 1080, {0, 7, 73, 48}}, {500, 1000, {22, 0, 51, 55}},
      {1280, 1024, {2, 0, 71, 55}}, {800, 600, {0, 0, 73, 55}},   {10, 10, {9, 0, 64, 55}},
      {10000, 10, {0, 27, 73, 28}},
  };
  for (const RectCase& c : cases) {
    TRect r;
    ASSERT_TRUE(ThumbnailRect(c.w, c.h, 72, 54, r)) << c.w << "x" << c.h;
    EXPECT_EQ((std::vector<int>{r.Left, r.Top, r.Right, r.Bottom}),
              (std::vector<int>{c.want.Left, c.want.Top, c.want.Right, c.want.Bottom}))
        << c.w << "x" << c.h;
  }
  TRect r;
  EXPECT_FALSE(ThumbnailRect(100, 0, 72, 54, r));
}

class ThumbnailQueueTest : public ::testing::Test, public ThumbnailFixture {
 protected:
  void Tick() {
    Dispatch(state, [&] { queue.Timer2Timer(); });
  }
};

TEST_F(ThumbnailQueueTest, MakesOneThumbnailPerTickOverWhite) {
  for (const char* p : {"C:\\a.bmp", "C:\\b.bmp"}) {
    PutPicture(p, 10, 10, 0xFF0000);
    AddEntry(p);
    state.PendingThumbs.Add(p);
  }
  Tick();
  EXPECT_EQ(state.ImageList.Count(), 1);
  EXPECT_EQ(state.ThumbFiles.Lines(), Lines{"C:\\a.bmp"});
  EXPECT_EQ(state.ListView1.Item(0).imageIndex, 0);
  EXPECT_EQ(state.ListView1.Item(1).imageIndex, -1);
  EXPECT_TRUE(state.ThumbsDirty);
  // A square picture fills columns 9 to 63; the rest stays white.
  const ImageView image = state.ImageList.Image(0);
  const auto pixel = [&](int x, int y) {
    const std::uint8_t* p = image.Pixel(x, y);
    return (p[2] << 16) | (p[1] << 8) | p[0];
  };
  EXPECT_EQ(pixel(0, 20), 0xFFFFFF);
  EXPECT_EQ(pixel(8, 20), 0xFFFFFF);
  EXPECT_EQ(pixel(36, 20), 0xFF0000);
  EXPECT_EQ(pixel(70, 20), 0xFFFFFF);
  Tick();
  EXPECT_EQ(state.ThumbFiles.Lines(), (Lines{"C:\\a.bmp", "C:\\b.bmp"}));
  EXPECT_EQ(state.ListView1.Item(1).imageIndex, 1);
  EXPECT_EQ(Count("brush clear"), 2);
  EXPECT_TRUE(view.timers[MainTimer::Timer2]);  // the last full repaint is still due
}

TEST_F(ThumbnailQueueTest, DrawnEntriesJumpToTheHeadLastDrawnFirst) {
  for (const char* p : {"C:\\1.bmp", "C:\\2.bmp", "C:\\3.bmp", "C:\\4.bmp"}) {
    PutPicture(p);
    AddEntry(p);
    state.PendingThumbs.Add(p);
  }
  queue.ListView1GetImageIndex(2);
  queue.ListView1GetImageIndex(3);
  EXPECT_EQ(state.PendingThumbs.Lines(),
            (Lines{"C:\\4.bmp", "C:\\3.bmp", "C:\\1.bmp", "C:\\2.bmp"}));
  Tick();
  EXPECT_EQ(state.ThumbFiles.Lines(), Lines{"C:\\4.bmp"});
  // An entry with its thumbnail is not queued again.
  queue.ListView1GetImageIndex(3);
  EXPECT_EQ(state.PendingThumbs.Count(), 3);
}

TEST_F(ThumbnailQueueTest, RepaintsInFullAtThe20thAnd40thPathAndWhenTheQueueEmpties) {
  for (int i = 0; i < 50; ++i) {
    const std::string p = "C:\\p" + std::to_string(i) + ".bmp";
    PutPicture(p, 8, 6);
    AddEntry(p);
    state.PendingThumbs.Add(p);
  }
  std::vector<int> fullAfter;
  for (int tick = 1; tick <= 52; ++tick) {
    const int before = Count("full repaint");
    Tick();
    if (Count("full repaint") > before) fullAfter.push_back(tick);
  }
  EXPECT_EQ(fullAfter, (std::vector<int>{20, 40, 51}));
  EXPECT_EQ(state.ImageList.Count(), 50);
  EXPECT_EQ(state.RepaintCounter, 0);
  // Nothing left to do: Timer2 rests until a path is queued.
  EXPECT_FALSE(view.timers[MainTimer::Timer2]);
  state.ListView1.Add({"n.bmp", "C:\\n.bmp", -1, false});
  queue.ListView1GetImageIndex(50);
  EXPECT_TRUE(view.timers[MainTimer::Timer2]);
}

TEST_F(ThumbnailQueueTest, APictureThatFailsCostsItsEntry) {
  fake.files.Put("C:\\notes.bmp", "just text");
  fake.files.AddFolder("C:\\folder.bmp");
  fake.files.Put("C:\\flat.bmp", Picture(5, 1));
  PutPicture("C:\\good.bmp");
  for (const char* p : {"C:\\notes.bmp", "C:\\folder.bmp", "C:\\good.bmp", "C:\\gone.bmp"}) {
    AddEntry(p);
    state.PendingThumbs.Add(p);
  }
  Tick();
  Tick();
  EXPECT_EQ(Paths(), (Lines{"C:\\good.bmp", "C:\\gone.bmp"}));
  EXPECT_EQ(view.log.back(), "brush solid");
  EXPECT_EQ(state.ImageList.Count(), 0);
  Tick();
  EXPECT_EQ(state.ListView1.Item(0).imageIndex, 0);
  Tick();  // a missing file
  EXPECT_EQ(Paths(), Lines{"C:\\good.bmp"});
  EXPECT_EQ(LastDispatchException(), nullptr);
}

// Without its decoder a WebP, HEIF or AVIF picture is not unreadable: its entry stays, without
// thumbnail, however often it is drawn and tried; with the decoder it is a picture like the others.
TEST_F(ThumbnailQueueTest, APictureWithoutItsSystemDecoderKeepsItsEntry) {
  const auto webp = fixtures::ReadFixtureFile(VELMORA_TEST_DATA "/readers/lossless.webp");
  auto run = [&](const Lines& paths) {
    state.ListView1.Clear();
    for (const std::string& p : paths) {
      AddEntry(p);
      state.PendingThumbs.Add(p);
    }
    for (std::size_t i = 0; i < paths.size(); ++i) Tick();
  };
  fake.files.Put("C:\\phone.HEIC", std::string("\0\0\0\x18"
                                               "ftypheic\0\0\0\0mif1heic",
                                               24));
  fake.files.Put("C:\\cat.webp", std::string(webp.begin(), webp.end()));
  fake.files.Put("C:\\broken.webp", "RIFF and nothing");
  fake.files.Put("C:\\broken.png", "just text");

  run({"C:\\phone.HEIC", "C:\\broken.webp", "C:\\x.avif", "C:\\broken.png"});
  EXPECT_EQ(Paths(), (Lines{"C:\\phone.HEIC", "C:\\broken.webp", "C:\\x.avif"}));
  queue.ListView1GetImageIndex(0);
  Tick();
  EXPECT_EQ(state.ListView1.Count(), 3);
  EXPECT_EQ(state.ListView1.Item(0).imageIndex, -1);
  EXPECT_EQ(state.ImageList.Count(), 0);

  state.PictureDecoders.reset();  // another start, on a machine with the decoders
  fake.system.pictureDecoders = {"png", "webp", "heic"};
  run({"C:\\cat.webp", "C:\\broken.webp", "C:\\phone.HEIC"});
  EXPECT_EQ(Paths(), Lines{"C:\\cat.webp"});
  EXPECT_EQ(state.ListView1.Item(0).imageIndex, 0);
  EXPECT_EQ(fake.system.decoderQueries, 2);  // once a run, not once a picture
  EXPECT_EQ(LastDispatchException(), nullptr);
}

TEST_F(ThumbnailQueueTest, DuplicatePathsOnlyTheLastEntryGetsTheImage) {
  PutPicture("C:\\same.bmp");
  AddEntry("C:\\same.bmp");
  AddEntry("C:\\same.bmp");
  AddEntry("C:\\SAME.bmp");
  state.PendingThumbs.Add("C:\\same.bmp");
  Tick();
  EXPECT_EQ(state.ListView1.Item(0).imageIndex, -1);
  EXPECT_EQ(state.ListView1.Item(1).imageIndex, 0);
  // Drawn again, the first is queued and dropped at once; the one differing in case too.
  queue.ListView1GetImageIndex(0);
  Tick();
  queue.ListView1GetImageIndex(2);
  Tick();
  EXPECT_EQ(state.ImageList.Count(), 1);
  EXPECT_EQ(state.ThumbFiles.Lines(), Lines{"C:\\same.bmp"});
  EXPECT_EQ(state.ListView1.Item(2).imageIndex, -1);
  EXPECT_TRUE(state.PendingThumbs.Empty());
}

TEST_F(ThumbnailQueueTest, ExitInsideTheFirstPumpEndsTheTickUntouched) {
  PutPicture("C:\\a.bmp");
  AddEntry("C:\\a.bmp");
  state.PendingThumbs.Add("C:\\a.bmp");
  fake.pump.pending.push_back([&] {
    state.Closing = true;
    state.ThumbFiles.Clear();
    state.PendingThumbs.Clear();
    queue.FreeThumbBitmap();
  });
  Tick();
  EXPECT_EQ(LastDispatchException(), nullptr);
  EXPECT_EQ(state.ImageList.Count(), 0);
  EXPECT_EQ(state.ListView1.Item(0).imageIndex, -1);
  EXPECT_FALSE(view.timers[MainTimer::Timer2]);
  EXPECT_EQ(queue.ThumbBitmap(), nullptr);
  Tick();  // later ticks end at once
  EXPECT_EQ(look.buttonFace, 1);
}

TEST_F(ThumbnailQueueTest, SurplusImagesAreTrimmedAndAThumbnailOfARemovedEntryIsDiscarded) {
  PutPicture("C:\\a.bmp");
  const std::vector<std::uint8_t> white(72 * 54 * 4, 0xFF);
  state.ImageList.Add(white.data(), 72 * 4);
  state.PendingThumbs.Add("C:\\a.bmp");
  Tick();
  EXPECT_EQ(state.ImageList.Count(), 0);
  EXPECT_TRUE(state.ThumbFiles.Empty());
  EXPECT_TRUE(state.ThumbsDirty);
}

TEST_F(ThumbnailQueueTest, AnImageListThatRefusesTheAddLeavesTheEntryWithoutThumbnail) {
  PutPicture("C:\\a.bmp");
  AddEntry("C:\\a.bmp");
  state.PendingThumbs.Add("C:\\a.bmp");
  state.ImageList.refuseAdds = 1000;
  Tick();
  EXPECT_EQ(state.ListView1.Item(0).imageIndex, -1);
  EXPECT_TRUE(state.ThumbFiles.Empty());
  EXPECT_EQ(state.ImageList.refuseAdds, 997);
}

TEST_F(ThumbnailQueueTest, RefreshThrowsTheThumbnailsAwayAndQueuesEveryEntry) {
  for (const char* p : {"C:\\a.bmp", "C:\\b.bmp", "C:\\a.bmp"}) {
    PutPicture(p);
    AddEntry(p);
    state.PendingThumbs.Add(p);
  }
  Tick();
  Tick();
  state.ThumbsDirty = false;
  Dispatch(state, [&] { queue.LMDButton20Click(); });
  EXPECT_EQ(state.ImageList.Count(), 0);
  EXPECT_TRUE(state.ThumbFiles.Empty());
  EXPECT_EQ(state.PendingThumbs.Lines(), (Lines{"C:\\a.bmp", "C:\\b.bmp", "C:\\a.bmp"}));
  for (const WallpaperEntry& e : state.ListView1.Items()) EXPECT_EQ(e.imageIndex, -1);
  EXPECT_FALSE(state.ThumbsDirty);
}

TEST_F(ThumbnailQueueTest, RefreshInsideATickWaitsForItsEnd) {
  PutPicture("C:\\a.bmp");
  AddEntry("C:\\a.bmp");
  state.PendingThumbs.Add("C:\\a.bmp");
  fake.pump.pending.push_back([&] { Dispatch(state, [&] { queue.LMDButton20Click(); }); });
  Tick();
  // The tick made its thumbnail; Refresh ran after it and threw it away.
  EXPECT_EQ(state.ImageList.Count(), 0);
  EXPECT_EQ(state.PendingThumbs.Lines(), Lines{"C:\\a.bmp"});
  EXPECT_TRUE(state.ThumbsDirty);
}

TEST(ThreadedThumbnailMakerTest, MakesTheHeadAheadWithTheSameResult) {
  FakeFileSystem files;  // only the workers read it here
  files.Put("C:\\a.bmp", ThumbnailFixture::Picture(30, 20, 0x00FF00));
  files.Put("C:\\bad.bmp", "no");
  auto maker = MakeThreadedThumbnailMaker(files, 2);
  maker->Prefetch({"C:\\a.bmp", "C:\\bad.bmp"});
  while (!maker->Ready("C:\\a.bmp") || !maker->Ready("C:\\bad.bmp")) std::this_thread::yield();
  const ThumbnailResult a = maker->Take("C:\\a.bmp");
  const ThumbnailResult direct = MakeInlineThumbnailMaker(files)->Take("C:\\a.bmp");
  EXPECT_TRUE(a.ok);
  EXPECT_EQ(a.bgra, direct.bgra);
  EXPECT_FALSE(maker->Take("C:\\bad.bmp").ok);
  EXPECT_FALSE(maker->Ready("C:\\a.bmp"));  // taken
}

}  // namespace
}  // namespace velmora

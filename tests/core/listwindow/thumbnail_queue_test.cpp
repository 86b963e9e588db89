/*
 * Drives the thumbnail queue tick by tick against fake files, clock, message pump and window, and
 * checks the shared state and the log of paint calls it leaves. A path waits in PendingThumbs; a
 * tick pumps messages, takes pictures from a ThumbnailMaker, adds them to ImageList and ThumbFiles
 * and writes the image index into the list entry. Drawing an entry through ImageIndexFor moves its
 * path to the head and wakes Timer2. Ticks and refreshes run through Dispatch, since code run by
 * the pump can call back into the queue. The threaded maker is also tested alone, then inside the
 * queue.
 */
#include "listwindow/thumbnail_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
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

// The picture is fitted into 72 by 54 and centred, small ones enlarged too. In these cases the far
// edge is the box size less the near edge plus one: 500x1000 is 27 wide, its left (72 - 27) / 2 =
// 22.5 cut to 22, its right 72 - 22 + 1 = 51. Even 10000x10 keeps a strip one pixel high, while a
// height of zero gives false.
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

// Ticks never come from a real timer here: a test calls Tick itself, so it decides what happens
// between two of them. The clock is fake as well, so unless a test moves it a tick's time budget
// is not used up and one tick can empty the queue.
class ThumbnailQueueTest : public ::testing::Test, public ThumbnailFixture {
 protected:
  void Tick() {
    Dispatch(state, [&] { queue.MakeNextThumbnails(); });
  }
  // What the shutdown sequence does to the queue's parts.
  void Exit() {
    state.Closing = true;
    state.ThumbFiles.Clear();
    state.PendingThumbs.Clear();
    queue.FreeThumbBitmap();
  }
  // Each picture made takes this long on the steady clock.
  void EachPictureTakes(std::uint64_t microseconds) {
    // The clock moves on the StampOf call, which comes once for a picture in these tests. There is
    // a single hook, so a test that assigns fake.calls.inside itself replaces this one.
    fake.calls.inside = [this, microseconds](const std::string& call) {
      if (call == "FileSystem::StampOf") fake.clock.steadyMicroseconds += microseconds;
    };
  }
};

// The queue is made before the main window: until the window binds its views it works on the
// state alone, and from then on it draws and switches Timer2 at the window.
TEST_F(ThumbnailQueueTest, WorksBeforeTheWindowBindsItsViewsAndDrawsThereAfter) {
  // The queue is built from views bound to nothing and must look them up at each use: binding them
  // later has to reach the queue that already exists.
  MainWindowViews views;
  TThumbnailQueue early(ThumbnailQueueParts(state, views.main, views.thumbnails));
  early.CreateThumbBitmap();
  for (const char* p : {"C:\\a.bmp", "C:\\b.bmp"}) {
    PutPicture(p);
    AddEntry(p);
  }
  state.Timer2Idle = true;
  // No thumbnail exists yet, hence -1, but the call still queues the path and clears Timer2Idle,
  // though there is no window whose timer it could start.
  EXPECT_EQ(early.ImageIndexFor(0), -1);
  EXPECT_EQ(state.PendingThumbs.Head(), "C:\\a.bmp");
  EXPECT_FALSE(state.Timer2Idle);
  Dispatch(state, [&] { early.MakeNextThumbnails(); });
  EXPECT_EQ(state.ListView1.Item(0).imageIndex, 0);
  EXPECT_EQ(view.log, Lines{});
  EXPECT_TRUE(view.timers.empty());
  EXPECT_EQ(look.buttonFace, 0);

  views.main.Bind(&view);
  views.thumbnails.Bind(&look);
  Dispatch(state, [&] { early.MakeNextThumbnails(); });  // the last full repaint, then rest
  EXPECT_EQ(look.buttonFace, 1);
  EXPECT_EQ(view.log, Lines{"full repaint"});
  EXPECT_FALSE(view.timers[MainTimer::Timer2]);
  EXPECT_TRUE(state.Timer2Idle);
  // Timer2 went to rest in the tick before, so this call has to start it again; without that the
  // newly queued path would wait for ever.
  EXPECT_EQ(early.ImageIndexFor(1), -1);
  EXPECT_EQ(view.starts[MainTimer::Timer2], 1) << "drawing an entry wakes Timer2 at the window";
  Dispatch(state, [&] { early.MakeNextThumbnails(); });
  EXPECT_EQ(state.ListView1.Item(1).imageIndex, 1);
  EXPECT_EQ(view.log, (Lines{"full repaint", "brush clear", "repaint", "brush solid"}));

  views.main.Bind(nullptr);  // the window went: nothing reaches it any more
  views.thumbnails.Bind(nullptr);
  // The state goes on working without a window: the refresh queues both entries and the tick makes
  // both again, while the log keeps its four lines.
  Dispatch(state, [&] { early.RefreshThumbnails(); });
  Dispatch(state, [&] { early.MakeNextThumbnails(); });
  EXPECT_EQ(state.ListView1.Item(0).imageIndex, 0);
  EXPECT_EQ(state.ListView1.Item(1).imageIndex, 1);
  EXPECT_EQ(view.log.size(), 4u);
  EXPECT_EQ(look.buttonFace, 2);
}

TEST_F(ThumbnailQueueTest, MakesEveryReadyThumbnailOfTheTickOverWhiteThenPaintsOnce) {
  for (const char* p : {"C:\\a.bmp", "C:\\b.bmp"}) {
    PutPicture(p, 10, 10, 0xFF0000);
    AddEntry(p);
    state.PendingThumbs.Add(p);
  }
  Tick();
  EXPECT_EQ(state.ImageList.Count(), 2);
  EXPECT_EQ(state.ThumbFiles.Lines(), (Lines{"C:\\a.bmp", "C:\\b.bmp"}));
  EXPECT_EQ(state.ListView1.Item(0).imageIndex, 0);
  EXPECT_EQ(state.ListView1.Item(1).imageIndex, 1);
  EXPECT_TRUE(state.ThumbsDirty);
  EXPECT_EQ(view.log, (Lines{"brush clear", "brush clear", "repaint", "brush solid"}));
  EXPECT_EQ(fake.pump.calls, 2);  // before the first and after the last
  // A square picture fills columns 9 to 63; the rest stays white.
  const ImageView image = state.ImageList.Image(0);
  // The image's bytes lie in the order blue, green, red; this packs them as 0xRRGGBB to match the
  // colours given to PutPicture.
  const auto pixel = [&](int x, int y) {
    const std::uint8_t* p = image.Pixel(x, y);
    return (p[2] << 16) | (p[1] << 8) | p[0];
  };
  EXPECT_EQ(pixel(0, 20), 0xFFFFFF);
  EXPECT_EQ(pixel(8, 20), 0xFFFFFF);
  EXPECT_EQ(pixel(36, 20), 0xFF0000);
  EXPECT_EQ(pixel(70, 20), 0xFFFFFF);
  EXPECT_TRUE(view.timers[MainTimer::Timer2]);  // the last full repaint is still due
}

// The clock is checked after a picture is made, not before: at 3 ms each the sum goes 3, 6, 9, and
// 9 is the first beyond 8, so a tick makes three. Seven paths then give totals of 3, 6 and 7. The
// pump runs twice a tick, however many pictures are made.
TEST_F(ThumbnailQueueTest, ATickStopsOnceItsBudgetIsSpent) {
  for (int i = 0; i < 7; ++i) {
    const std::string p = "C:\\p" + std::to_string(i) + ".bmp";
    PutPicture(p);
    AddEntry(p);
    state.PendingThumbs.Add(p);
  }
  EachPictureTakes(3000);  // the third passes 8 ms
  std::vector<int> made;
  for (int tick = 0; tick < 3; ++tick) {
    const int pumps = fake.pump.calls;
    Tick();
    made.push_back(state.ImageList.Count());
    EXPECT_EQ(fake.pump.calls - pumps, 2) << "tick " << tick;
  }
  EXPECT_EQ(made, (std::vector<int>{3, 6, 7}));
  EXPECT_EQ(Count("repaint"), 3);
}

// A maker whose results are ready only for the paths it is told.
class ScriptedMaker : public ThumbnailMaker {
 public:
  explicit ScriptedMaker(FileSystem& files) : inline_(MakeInlineThumbnailMaker(files)) {}
  void Prefetch(const std::vector<std::string>&) override {}
  bool Ready(const std::string& path) override { return ready.count(path) != 0; }
  // The picture itself is made for real by the inline maker; only the readiness is scripted, and
  // the order of the calls is noted.
  ThumbnailResult Take(const std::string& path) override {
    taken.push_back(path);
    return inline_->Take(path);
  }
  void Cancel() override {}
  int Lookahead() const override { return 4; }
  std::set<std::string> ready;
  Lines taken;

 private:
  std::unique_ptr<ThumbnailMaker> inline_;
};

TEST_F(ThumbnailQueueTest, TheBatchKeepsQueueOrderAndStopsAtAHeadNotMadeYet) {
  for (const char* p : {"C:\\a.bmp", "C:\\b.bmp", "C:\\c.bmp"}) {
    PutPicture(p);
    AddEntry(p);
    state.PendingThumbs.Add(p);
  }
  auto owned = std::make_unique<ScriptedMaker>(fake.files);
  // The reference is taken before the move because the queue owns the maker afterwards. It stays
  // usable only as long as the queue keeps this maker.
  ScriptedMaker& maker = *owned;
  queue.SetMaker(std::move(owned));
  // The third path is ready but the second is not. Taking the third early would break the queue's
  // order, so the first tick ends after one picture, and the next takes the other two.
  maker.ready = {"C:\\a.bmp", "C:\\c.bmp"};
  Tick();
  EXPECT_EQ(maker.taken, Lines{"C:\\a.bmp"});
  EXPECT_EQ(state.PendingThumbs.Lines(), (Lines{"C:\\b.bmp", "C:\\c.bmp"}));
  maker.ready.insert("C:\\b.bmp");
  Tick();
  EXPECT_EQ(maker.taken, (Lines{"C:\\a.bmp", "C:\\b.bmp", "C:\\c.bmp"}));
  EXPECT_EQ(state.ThumbFiles.Lines(), maker.taken);
}

// Exit empties PendingThumbs and frees the bitmap while the tick is in the middle of a picture, so
// the tick must look at the state again before it stores the result or goes on. The image list
// keeps the first picture, since Exit does not clear it, and the third file is not stamped at all.
TEST_F(ThumbnailQueueTest, ExitWhileAPictureOfTheBatchIsMadeStopsTheBatch) {
  for (const char* p : {"C:\\a.bmp", "C:\\b.bmp", "C:\\c.bmp"}) {
    PutPicture(p);
    AddEntry(p);
    state.PendingThumbs.Add(p);
  }
  int stamps = 0;
  // Delivered inside the second picture's file calls, as a sent message is.
  fake.calls.inside = [&](const std::string& call) {
    if (call == "FileSystem::StampOf" && ++stamps == 2) Exit();
  };
  Tick();
  EXPECT_EQ(LastDispatchException(), nullptr);
  EXPECT_EQ(stamps, 2);
  EXPECT_EQ(state.ImageList.Count(), 1);
  EXPECT_EQ(state.ListView1.Item(state.ListView1.Count() - 1).imageIndex, -1);
}

TEST_F(ThumbnailQueueTest, DrawnEntriesJumpToTheHeadLastDrawnFirst) {
  for (const char* p : {"C:\\1.bmp", "C:\\2.bmp", "C:\\3.bmp", "C:\\4.bmp"}) {
    PutPicture(p);
    AddEntry(p);
    state.PendingThumbs.Add(p);
  }
  // The path is moved, not added a second time: drawing entry 2 gives 3, 1, 2, 4, and drawing
  // entry 3 then gives 4, 3, 1, 2.
  queue.ImageIndexFor(2);
  queue.ImageIndexFor(3);
  EXPECT_EQ(state.PendingThumbs.Lines(),
            (Lines{"C:\\4.bmp", "C:\\3.bmp", "C:\\1.bmp", "C:\\2.bmp"}));
  Tick();
  EXPECT_EQ(state.ThumbFiles.Lines(), (Lines{"C:\\4.bmp", "C:\\3.bmp", "C:\\1.bmp", "C:\\2.bmp"}));
  // An entry with its thumbnail is not queued again.
  queue.ImageIndexFor(3);
  EXPECT_TRUE(state.PendingThumbs.Empty());
}

TEST_F(ThumbnailQueueTest, RepaintsInFullAtThe20thAnd40thPathAndWhenTheQueueEmpties) {
  for (int i = 0; i < 50; ++i) {
    const std::string p = "C:\\p" + std::to_string(i) + ".bmp";
    PutPicture(p, 8, 6);
    AddEntry(p);
    state.PendingThumbs.Add(p);
  }
  // Seven a tick, so the 20th and 40th paths fall inside ticks: the count runs on across them.
  EachPictureTakes(1200);
  std::vector<int> fullBefore;  // thumbnails made before each full repaint
  // At 1.2 ms a picture six take 7.2 ms and the seventh passes 8, so seven ticks make 49 and the
  // eighth makes the last one. The ninth finds the queue empty, paints in full and lets Timer2
  // rest. That is why there are eight plain repaints.
  for (int tick = 1; tick <= 9; ++tick) Tick();
  int made = 0;
  for (const std::string& line : view.log) {
    // A "brush clear" line stands for one thumbnail made. The full repaint comes before the
    // picture of the 20th path, so the count then is 19, and 39 at the 40th.
    made += line == "brush clear";
    if (line == "full repaint") fullBefore.push_back(made);
  }
  EXPECT_EQ(fullBefore, (std::vector<int>{19, 39, 50}));
  EXPECT_EQ(Count("repaint"), 8);
  EXPECT_EQ(state.ImageList.Count(), 50);
  EXPECT_EQ(state.RepaintCounter, 0);
  // Nothing left to do: Timer2 rests until a path is queued.
  EXPECT_FALSE(view.timers[MainTimer::Timer2]);
  state.ListView1.Add({"n.bmp", "C:\\n.bmp", -1, false});
  queue.ImageIndexFor(50);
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
  EXPECT_EQ(Paths(), Lines{"C:\\good.bmp"});  // the last a missing file
  EXPECT_EQ(state.ListView1.Item(0).imageIndex, 0);
  EXPECT_EQ(view.log, (Lines{"brush solid", "brush solid", "brush clear", "brush solid",
                             "brush clear", "repaint", "brush solid"}));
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
  // The length is passed because the text holds zero bytes, at which a plain C string would end: 4
  // + 8 + 4 + 8 = 24. The literal is split after \x18 since the f of "ftyp" is a hex digit and
  // would be read as part of the escape.
  fake.files.Put("C:\\phone.HEIC", std::string("\0\0\0\x18"
                                               "ftypheic\0\0\0\0mif1heic",
                                               24));
  fake.files.Put("C:\\cat.webp", std::string(webp.begin(), webp.end()));
  fake.files.Put("C:\\broken.webp", "RIFF and nothing");
  fake.files.Put("C:\\broken.png", "just text");

  // x.avif is not even put into the fake file system, yet its entry stays, so the missing decoder
  // decides before the missing file can. broken.png has no such excuse and is dropped.
  run({"C:\\phone.HEIC", "C:\\broken.webp", "C:\\x.avif", "C:\\broken.png"});
  EXPECT_EQ(Paths(), (Lines{"C:\\phone.HEIC", "C:\\broken.webp", "C:\\x.avif"}));
  queue.ImageIndexFor(0);
  Tick();
  EXPECT_EQ(state.ListView1.Count(), 3);
  EXPECT_EQ(state.ListView1.Item(0).imageIndex, -1);
  EXPECT_EQ(state.ImageList.Count(), 0);

  // The decoders found are kept in the state, so they must be reset here or the new set would not
  // be seen. With a decoder present, the bare HEIC header and the broken WebP count as unreadable
  // and lose their entries.
  state.PictureDecoders.reset();  // another start, on a machine with the decoders
  fake.system.pictureDecoders = {"png", "webp", "heic"};
  run({"C:\\cat.webp", "C:\\broken.webp", "C:\\phone.HEIC"});
  EXPECT_EQ(Paths(), Lines{"C:\\cat.webp"});
  EXPECT_EQ(state.ListView1.Item(0).imageIndex, 0);
  EXPECT_EQ(fake.system.decoderQueries, 2);  // once a run, not once a picture
  EXPECT_EQ(LastDispatchException(), nullptr);
}

// One image is made for the path and goes to entry 1, the last whose path matches exactly. Entry 2
// differs in case and stays at -1, and queuing its path later adds no second image.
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
  queue.ImageIndexFor(0);
  Tick();
  queue.ImageIndexFor(2);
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
  // The callback runs in the pump that comes before the first picture, so the tick has to check
  // for closing again after pumping. By then it has already read the button face once; the later
  // tick leaves that count at 1, as it returns earlier.
  fake.pump.pending.push_back([&] { Exit(); });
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
  // This image has no path in ThumbFiles to go with it. Images and paths must pair up by position,
  // so the tick drops the surplus image, and it drops the thumbnail of a.bmp because no entry asks
  // for it.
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
  // One thumbnail uses up three refusals, 1000 down to 997: the add is tried three times before
  // the queue gives up.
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
  // Cleared by hand after the ticks have set it, so that the check at the end shows that Refresh
  // itself leaves the flag alone.
  state.ThumbsDirty = false;
  Dispatch(state, [&] { queue.RefreshThumbnails(); });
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
  // Dispatch is called while the tick's own Dispatch is still running, and it holds the refresh
  // back until that one is done. Run at once, the refresh would come before the picture, and the
  // tick would leave one image behind instead of none.
  fake.pump.pending.push_back([&] { Dispatch(state, [&] { queue.RefreshThumbnails(); }); });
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
  // A failed picture becomes ready as well, with ok false; otherwise the wait below would never
  // end for bad.bmp.
  maker->Prefetch({"C:\\a.bmp", "C:\\bad.bmp"});
  while (!maker->Ready("C:\\a.bmp") || !maker->Ready("C:\\bad.bmp")) std::this_thread::yield();
  const ThumbnailResult a = maker->Take("C:\\a.bmp");
  const ThumbnailResult direct = MakeInlineThumbnailMaker(files)->Take("C:\\a.bmp");
  EXPECT_TRUE(a.ok);
  EXPECT_EQ(a.bgra, direct.bgra);
  EXPECT_FALSE(maker->Take("C:\\bad.bmp").ok);
  EXPECT_FALSE(maker->Ready("C:\\a.bmp"));  // taken
}

std::uint32_t CentrePixel(const std::vector<std::uint8_t>& bgra) {
  // Row 27, column 36 of an image 72 wide with four bytes a pixel: byte (27 * 72 + 36) * 4 = 7920.
  // A 30x20 picture covers that point, so its colour shows there and not the white around it.
  const std::uint8_t* p = bgra.data() + (std::size_t(27) * 72 + 36) * 4;
  return (p[2] << 16) | (p[1] << 8) | p[0];
}

TEST(ThreadedThumbnailMakerTest, AResultMadeAheadOfAFileChangedSinceIsMadeAgain) {
  FakeFileSystem files;
  files.Put("C:\\same.bmp", ThumbnailFixture::Picture(30, 20, 0x0000FF));
  files.Put("C:\\rewritten.bmp", ThumbnailFixture::Picture(30, 20, 0x00FF00));
  files.Put("C:\\touched.bmp", ThumbnailFixture::Picture(30, 20, 0x00FF00));
  files.Put("C:\\gone.bmp", ThumbnailFixture::Picture(30, 20, 0x00FF00));
  const Lines paths{"C:\\same.bmp", "C:\\rewritten.bmp", "C:\\touched.bmp", "C:\\gone.bmp"};
  auto maker = MakeThreadedThumbnailMaker(files, 1);
  const auto waitAll = [&] {
    for (const std::string& p : paths)
      while (!maker->Ready(p)) std::this_thread::yield();
  };
  maker->Prefetch(paths);
  waitAll();
  // The worker rests now: change the files under the finished results.
  const int reads = files.reads;
  files.Put("C:\\rewritten.bmp", ThumbnailFixture::Picture(30, 20, 0xFF0000));
  // Only the time changes here, not the content. That alone makes the finished result stale, so
  // this file is read again too.
  files.SetLastWriteTime("C:\\touched.bmp", 1);
  files.RemoveFile("C:\\gone.bmp");
  // Ready has to notice the changes, as nothing calls Prefetch again. The read count is compared
  // before the first Take, so the three reads come from this wait; the removed file counts as one,
  // though its read fails.
  waitAll();
  EXPECT_EQ(files.reads - reads, 3);  // the unchanged one is not read again
  EXPECT_EQ(CentrePixel(maker->Take("C:\\same.bmp").bgra), 0x0000FFu);
  EXPECT_EQ(CentrePixel(maker->Take("C:\\rewritten.bmp").bgra), 0xFF0000u);
  EXPECT_TRUE(maker->Take("C:\\touched.bmp").ok);
  EXPECT_FALSE(maker->Take("C:\\gone.bmp").ok);
}

TEST(ThreadedThumbnailMakerTest, StartsNoWorkerBeforeAPathIsWanted) {
  FakeFileSystem files;
  files.Put("C:\\a.bmp", ThumbnailFixture::Picture(30, 20));
  std::atomic<int> started{0};
  auto maker = MakeThreadedThumbnailMaker(files, 3, [&] { ++started; });
  maker->Prefetch({});
  // Gives a worker started too early the time to show itself in the count.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(started.load(), 0);
  maker->Prefetch({"C:\\a.bmp"});
  while (!maker->Ready("C:\\a.bmp")) std::this_thread::yield();
  // The path can be ready before all three threads have run their start callback. Only after the
  // join is the count final.
  maker.reset();  // joins them all
  EXPECT_EQ(started.load(), 3);
}

TEST_F(ThumbnailQueueTest, AFileRewrittenOrRemovedAfterItsDecodeAheadGetsWhatItIsNow) {
  for (const char* p : {"C:\\a.bmp", "C:\\b.bmp", "C:\\c.bmp"}) {
    PutPicture(p, 40, 30, 0x00FF00);
    AddEntry(p);
    state.PendingThumbs.Add(p);
  }
  auto owned = MakeThreadedThumbnailMaker(fake.files, 1);
  ThumbnailMaker& maker = *owned;
  queue.SetMaker(std::move(owned));
  maker.Prefetch(state.PendingThumbs.Lines(3));
  for (const char* p : {"C:\\a.bmp", "C:\\b.bmp", "C:\\c.bmp"})
    while (!maker.Ready(p)) std::this_thread::yield();
  PutPicture("C:\\a.bmp", 40, 30, 0xFF0000);
  fake.files.RemoveFile("C:\\b.bmp");
  // Ticks may find the head not ready while the worker makes it again, so several can be needed.
  // The limit turns a queue that never empties into a failed check instead of a hang.
  for (int tick = 0; tick < 10000 && !state.PendingThumbs.Empty(); ++tick) {
    Tick();
    std::this_thread::yield();
  }
  EXPECT_EQ(Paths(), (Lines{"C:\\a.bmp", "C:\\c.bmp"}));
  ASSERT_EQ(state.ThumbFiles.Lines(), (Lines{"C:\\a.bmp", "C:\\c.bmp"}));
  const ImageView a = state.ImageList.Image(state.ListView1.Item(0).imageIndex);
  const std::uint8_t* p = a.Pixel(36, 27);
  EXPECT_EQ((p[2] << 16) | (p[1] << 8) | p[0], 0xFF0000);
}

}  // namespace
}  // namespace velmora

// The thumbnails in the real main window: made into the list view's image list, saved at Exit
// and read back by the next start.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "app/app_root.h"
#include "base/text_lines.h"
#include "collections/collection_database.h"
#include "collections/name_hash.h"
#include "collections/thumbnail_cache.h"
#include "core/dispatcher.h"
#include "imaging/bitmap32.h"
#include "imaging/bmp_reader.h"
#include "imaging/picture.h"
#include "imaging/picture_formats.h"
#include "listwindow/image_list_window.h"
#include "listwindow/thumbnail_maker.h"
#include "listwindow/thumbnail_queue.h"
#include "platform/win32/win32_platform.h"
#include "shell_fixture.h"
#include "support/reader_fixture_table.h"

namespace velmora {
namespace {

// Has to be the folder in which the started program looks for its database and caches. The
// trailing backslash is needed because file names are appended directly.
constexpr char kAppDir[] = "C:\\Program Files\\Velmora\\";
// Parallel to kColours: picture i is filled with colour i, so the order of both arrays must stay
// in step.
const char* const kPictures[] = {"C:\\Pics\\red.bmp", "C:\\Pics\\green.bmp", "C:\\Pics\\blue.bmp"};
// Written 0xRRGGBB, so blue is the low byte.
const std::uint32_t kColours[] = {0xFF0000, 0x00FF00, 0x0000FF};

// One program run: the real main window over the given files.
struct ProgramRun {
  // Nothing is created on screen until the members exist: the initialisers build state, queue and
  // form, and the body then registers the control classes and creates the window. Creation also
  // loads the collection, so `files` must already hold the database.
  explicit ProgramRun(FileSystem* files, MessagePump* pump = nullptr)
      : state(View(files, pump)), queue(ThumbnailQueueParts(state, views.main, views.thumbnails)) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
    KeepNotificationAreaShown();
    // Built here rather than with the members, so that it comes after the control classes are
    // registered; the form it refers to is complete by then.
    window = std::make_unique<MainWindow>(form, MainWindowPartsOf(state, views));
    window->Create(nullptr);
  }
  // What is still queued for the thread is removed without being dispatched, so that a later run
  // in the same process does not receive messages, or a WM_QUIT, left by this one.
  ~ProgramRun() {
    window->Destroy();
    MSG message;
    while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  // Runs while `form` is being initialised, so `queue` and `rig` have to be declared before
  // `form`.
  MainFormLinks Links() {
    rig.thumbnails = &queue;
    return rig.Links();
  }
  // Starts from the fake platform and swaps in the caller's file system, and the pump if one is
  // given. The pointers are stored as they are, so both objects must outlive the run.
  Platform View(FileSystem* files, MessagePump* pump) {
    Platform p = fake.View();
    p.files = files;
    if (pump) p.pump = pump;
    return p;
  }
  // The model's image count while the list view shows a real image list; -1 without one.
  int ShownImages() {
    // The control is asked just for the handle. The number comes from the model, because the
    // window may hold fewer image slots than the model has images, as the test with LimitSlots
    // shows.
    const LRESULT list =
        ::SendMessageA(window->Control(kIdListView1), LVM_GETIMAGELIST, LVSIL_NORMAL, 0);
    return list ? state.ImageList.Count() : -1;
  }

  // The declaration order is the construction order and matters: `state` is made from `fake`,
  // `queue` from `state` and `views`, and `form` from all of these through `rig`. Destruction runs
  // backwards, so the window goes first.
  FakePlatform fake;
  AppState state;
  MainWindowViews views;
  TThumbnailQueue queue;
  MainFormRig rig{state, views.main};
  TMainForm form{MainFormParts(state, views.main), Links()};
  std::unique_ptr<MainWindow> window;
};

// One collection block: the name after "*", the end of the directory lines, the picture paths,
// then the end of the collection.
std::string Database() {
  std::vector<std::string> lines{"*My Wallpaper Collection", ":enddir"};
  for (const char* p : kPictures) lines.push_back(p);
  lines.push_back(":endcol");
  return JoinLines(lines);
}

// Two program runs share one file system: the first makes the thumbnails and saves them, the
// second has to show the same ones without making or writing any.
TEST(ThumbnailWindowTest, ThumbnailsAreMadeSavedAtExitAndReadBackUnchanged) {
  FakeFileSystem files;
  FakeClock clock;
  files.Put(std::string(kAppDir) + "VelmoraSettings.dat", Database());
  for (int i = 0; i < 3; ++i) {
    TBitmap32 picture;
    // 64 x 48 has the 4:3 shape of the 72 x 54 cell, so the scaled picture covers the middle of
    // its cell.
    picture.SetSize(64, 48);
    for (int p = 0; p < 64 * 48; ++p) {
      // Four bytes a pixel in the order blue, green, red, alpha: 0xFF0000 is stored as 0, 0, 255,
      // 255.
      std::uint8_t* px = picture.Bits() + p * 4;
      px[0] = kColours[i] & 0xFF;
      px[1] = (kColours[i] >> 8) & 0xFF;
      px[2] = (kColours[i] >> 16) & 0xFF;
      px[3] = 255;
    }
    SaveBitmapFile(picture, files, clock, kPictures[i]);
  }
  // The cache is a pair of files: the picture paths line by line, and one bitmap with the cells in
  // the same order. Neither is of use without the other.
  const std::string names = std::string(kAppDir) + "57183.thumb";
  const std::string images = std::string(kAppDir) + "57183.thumbmp";
  {
    ProgramRun run(&files);
    ASSERT_EQ(run.state.ListView1.Count(), 3);
    // 0, not -1: the list view has its image list from the start, before there is a thumbnail to
    // put in it.
    EXPECT_EQ(run.ShownImages(), 0);
    // The timer's handler is called directly, so nothing depends on real time. Four ticks are
    // enough for three pictures.
    for (int i = 0; i < 4; ++i) Dispatch(run.state, [&] { run.form.Timer2Timer(); });
    EXPECT_EQ(run.ShownImages(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(run.state.ListView1.Item(i).imageIndex, i);
    // The Exit button's handler does the saving, so it has to run before the block ends and the
    // window is destroyed. The queue's working bitmap is gone afterwards.
    Dispatch(run.state, [&] { run.form.LMDButton6Click(); });
    EXPECT_EQ(run.queue.ThumbBitmap(), nullptr);
  }
  ASSERT_TRUE(files.Has(names));
  ASSERT_TRUE(files.Has(images));
  EXPECT_EQ(SplitLines(files.Get(names)),
            (std::vector<std::string>{kPictures[0], kPictures[1], kPictures[2]}));
  const std::string sheet = files.Get(images);
  // Decoded again rather than compared as bytes, so that the check is of the colours a reader of
  // the file would get.
  const DecodedPicture cells =
      BmpReader().Read({reinterpret_cast<const std::uint8_t*>(sheet.data()), sheet.size()}, {});
  for (int k = 0; k < 3; ++k) {
    // The middle of cell k, and its white margin (4:3 pictures fill the cell but one column).
    const std::uint8_t* mid = cells.bgra.data() + (27 * cells.width + k * 72 + 36) * 4;
    // The cells lie side by side, 72 pixels each: for k = 1 the sample is row 27, column 72 + 36 =
    // 108. The three bytes are put back together as 0xRRGGBB to match kColours.
    EXPECT_EQ((mid[2] << 16) | (mid[1] << 8) | mid[0], kColours[k]) << k;
  }

  // Taken between the runs, so that the difference at the end is the second run's writes alone.
  const int writes = files.writes;
  {
    ProgramRun run(&files);
    EXPECT_EQ(run.ShownImages(), 3);
    // With all three found in the cache, nothing is left to be made, and no tick is needed before
    // the images show.
    EXPECT_TRUE(run.state.PendingThumbs.Empty());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(run.state.ListView1.Item(i).imageIndex, i);
    Dispatch(run.state, [&] { run.form.LMDButton6Click(); });
  }
  EXPECT_EQ(files.Get(images), sheet);
  // Only the database was written again (a new file, then moved over the old one).
  EXPECT_EQ(files.writes, writes + 1);
}

// Wine, like a Windows without the WebP decoder, cannot read a WebP picture: its entry keeps
// its place without a thumbnail, and Exit saves it, while a damaged PNG goes as before.
TEST(ThumbnailWindowTest, APictureWithoutItsSystemDecoderStaysAndIsSavedAtExit) {
  FakeFileSystem files;
  // A genuine WebP file, so that a missing decoder is the reason it gives no thumbnail, not
  // damaged content.
  const auto webp = fixtures::ReadFixtureFile(VELMORA_TEST_DATA "/readers/lossless.webp");
  ASSERT_FALSE(webp.empty());
  files.Put("C:\\Pics\\cat.webp", std::string(webp.begin(), webp.end()));
  // The counterpart: PNG has a decoder, so this content counts as a damaged picture and its entry
  // is removed.
  files.Put("C:\\Pics\\broken.png", "just text");
  const std::vector<std::string> entries = {"C:\\Pics\\cat.webp", "C:\\Pics\\broken.png"};
  std::vector<std::string> lines{"*My Wallpaper Collection", ":enddir"};
  lines.insert(lines.end(), entries.begin(), entries.end());
  lines.push_back(":endcol");
  const std::string database = std::string(kAppDir) + "VelmoraSettings.dat";
  files.Put(database, JoinLines(lines));
  {
    ProgramRun run(&files);
    // Replaces what the fake platform reported with the decoders really installed, before the
    // first tick can judge a picture by them.
    run.state.PictureDecoders = Win32System().PictureDecoderExtensions();
    // The test means nothing where WebP can be read, so it stops here with that message instead of
    // failing further down.
    ASSERT_TRUE(DecoderMissing("cat.webp", *run.state.PictureDecoders)) << "Wine reads WebP now";
    ASSERT_EQ(run.state.ListView1.Count(), 2);
    for (int i = 0; i < 6; ++i) {
      // Asks for the image of each entry before the tick. The count is read anew in every pass
      // because a tick may remove an entry.
      for (int k = 0; k < run.state.ListView1.Count(); ++k) run.queue.ImageIndexFor(k);
      Dispatch(run.state, [&] { run.form.Timer2Timer(); });
    }
    ASSERT_EQ(run.state.ListView1.Count(), 1);
    EXPECT_EQ(run.state.ListView1.Item(0).path, entries[0]);
    EXPECT_EQ(run.state.ListView1.Item(0).imageIndex, -1);
    EXPECT_EQ(run.ShownImages(), 0);
    Dispatch(run.state, [&] { run.form.LMDButton6Click(); });
  }
  // The saved database itself is searched, since the list in memory would not show whether Exit
  // kept the WebP entry and dropped the PNG.
  const std::vector<std::string> saved = SplitLines(files.Get(database));
  EXPECT_NE(std::find(saved.begin(), saved.end(), entries[0]), saved.end());
  EXPECT_EQ(std::find(saved.begin(), saved.end(), entries[1]), saved.end());
}

// The colour at the middle of the icon of every entry wholly on screen, drawn by the list as
// it paints itself.
std::map<int, std::uint32_t> DrawnIcons(HWND list) {
  RECT client{};
  ::GetClientRect(list, &client);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = client.right;
  // A negative height makes the rows run from the top down, so pixel (x, y) is at y * width + x.
  // At 32 bits a pixel the rows have no padding.
  info.bmiHeader.biHeight = -client.bottom;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  // The pixels are read straight from this section's memory, which is why GDI has to be flushed
  // between the painting and the first read.
  HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC dc = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  ::SendMessageA(list, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
  ::GdiFlush();
  std::map<int, std::uint32_t> drawn;
  const int count = static_cast<int>(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    RECT r{};
    // The message takes the wanted part of the item in `left` and overwrites it with the
    // rectangle's edge, so it must be set again for each entry.
    r.left = LVIR_ICON;
    if (!::SendMessageA(list, LVM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r))) continue;
    // An icon cut off by the client area is left out, as its middle could lie outside the bitmap.
    if (r.left < 0 || r.top < 0 || r.right > client.right || r.bottom > client.bottom) continue;
    const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    // The top byte is masked off, which leaves 0xRRGGBB, the form in which the test keeps its
    // colours.
    drawn[i] = static_cast<const std::uint32_t*>(bits)[y * client.right + x] & 0xFFFFFF;
  }
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  ::DeleteObject(bitmap);
  return drawn;
}

// Two collections of 3,000 pictures with all their thumbnails cached, each of its own colour.
TEST(ThumbnailWindowTest, EveryEntryOnScreenShowsItsOwnThumbnail) {
  constexpr int kPerCollection = 3000;
  // The expected colour by picture path; it lets a drawn pixel be traced to the one picture it
  // belongs to.
  std::map<std::string, std::uint32_t> colour;
  // Fills a file system with both collections, their caches and the database, and notes the
  // colours on the way. It runs once per slot limit and gives the same colours each time.
  const auto put = [&](FakeFileSystem& files) {
    FakeClock clock;
    std::vector<std::string> database;
    for (int c = 0; c < 2; ++c) {
      const std::string name = c == 0 ? "Alpha" : "Beta";
      database.insert(database.end(), {"*" + name, ":enddir"});
      std::vector<std::string> names;
      TImageList cells;
      for (int i = 0; i < kPerCollection; ++i) {
        const std::string path = "C:\\" + name + "\\" + std::to_string(i) + ".bmp";
        // No two pictures share a colour: i / 200 goes into red, i % 200 into green, and the
        // collection shifts red and blue. Entry 450 of Beta gets red 40 + 100 + 2 = 142, green 30
        // + 50 = 80, blue 90 + 80 = 170. All values stay below 256, so none spills into its
        // neighbour.
        const std::uint32_t rgb = std::uint32_t(40 + c * 100 + i / 200) << 16 |
                                  std::uint32_t(30 + i % 200) << 8 | std::uint32_t(90 + c * 80);
        colour[path] = rgb;
        database.push_back(path);
        names.push_back(path);
        TBitmap32 picture;
        picture.SetSize(8, 6);
        for (int p = 0; p < 8 * 6; ++p) {
          std::uint8_t* px = picture.Bits() + p * 4;
          px[0] = rgb & 0xFF;
          px[1] = (rgb >> 8) & 0xFF;
          px[2] = rgb >> 16;
          px[3] = 255;
        }
        // One thumbnail row of the colour, read for every row (stride 0).
        std::vector<std::uint8_t> row(static_cast<std::size_t>(kThumbWidth) * 4);
        for (std::size_t x = 0; x < row.size(); x += 4)
          std::copy(picture.Bits(), picture.Bits() + 4,
                    row.begin() + static_cast<std::ptrdiff_t>(x));
        cells.Add(row.data(), 0);
        // Just Alpha's pictures exist as files, because Refresh later makes them anew. Beta has to
        // be shown from its cache alone.
        if (c == 0) SaveBitmapFile(picture, files, clock, path);
      }
      database.push_back(":endcol");
      // Cell i belongs to line i of the name file, so both were filled in the same loop.
      files.Put(ThumbCacheImagePath(kAppDir, name), EncodeThumbImageFile(cells));
      files.Put(ThumbCacheNamePath(kAppDir, name), JoinLines(names));
    }
    files.Put(std::string(kAppDir) + "VelmoraSettings.dat", JoinLines(database));
  };

  struct Limits {
    int kept, most;
  };
  // Once with the program's own limits and once with 4 to 8 slots, fewer than the icons on screen,
  // so that slots must be reused within a single paint.
  for (const Limits limits :
       {Limits{ImageListWindow::kKeptSlots, ImageListWindow::kMostSlots}, Limits{4, 8}}) {
    SCOPED_TRACE("slots " + std::to_string(limits.kept) + " to " + std::to_string(limits.most));
    FakeFileSystem files;
    put(files);
    ProgramRun run(&files);
    // Set before the window is shown, so that the first paint already works within the limits.
    run.window->Thumbnails()->LimitSlots(limits.kept, limits.most);
    ::SetWindowPos(run.window->Handle(), nullptr, 0, 0, 1000, 800, SWP_NOMOVE | SWP_NOZORDER);
    ::ShowWindow(run.window->Handle(), SW_SHOWNOACTIVATE);
    HWND list = run.window->Control(kIdListView1);
    // Compares what the list paints with the model. `atLeast` is capped by the number of icons
    // drawn, so kPerCollection demands a thumbnail for all of them and 0 demands none.
    const auto expectOwnThumbnails = [&](const char* when, int atLeast) {
      SCOPED_TRACE(when);
      const std::map<int, std::uint32_t> drawn = DrawnIcons(list);
      // Guards against a pass over an empty screen. Inside a lambda it ends the lambda, not the
      // test.
      ASSERT_GT(drawn.size(), 20u);
      int shown = 0;
      for (const auto& [index, rgb] : drawn) {
        const WallpaperEntry& entry = run.state.ListView1.Item(index);
        // An entry without an image may show anything but a colour from the table; such a colour
        // would be another picture's thumbnail, or an outdated one, left in a reused slot.
        if (entry.imageIndex < 0) {
          EXPECT_EQ(std::count_if(colour.begin(), colour.end(),
                                  [&](const auto& c) { return c.second == rgb; }),
                    0)
              << entry.path << " has no thumbnail yet shows one";
          continue;
        }
        ++shown;
        EXPECT_EQ(rgb, colour[entry.path]) << entry.path;
      }
      EXPECT_GE(shown, std::min<int>(atLeast, static_cast<int>(drawn.size())));
      // Applies where the screen needs more images than the limit allows; painting must then get
      // by without growing past it.
      if (limits.most < static_cast<int>(drawn.size())) {
        EXPECT_LE(run.window->Thumbnails()->Slots(), limits.most);
      }
    };
    ASSERT_EQ(run.state.ListView1.Count(), kPerCollection);
    expectOwnThumbnails("first load", kPerCollection);
    ::SendMessageA(list, LVM_SCROLL, 0, 40000);
    expectOwnThumbnails("scrolled down", kPerCollection);
    Dispatch(run.state, [&] { run.form.ComboSelect(1); });
    ASSERT_EQ(run.state.CurCollectionName, "Beta");
    expectOwnThumbnails("Beta", kPerCollection);
    ::SendMessageA(list, LVM_SCROLL, 0, 60000);
    expectOwnThumbnails("Beta scrolled down", kPerCollection);
    Dispatch(run.state, [&] { run.form.ComboSelect(0); });
    ::SendMessageA(list, LVM_SCROLL, 0, 40000);
    expectOwnThumbnails("Alpha again, scrolled down", kPerCollection);

    // Refresh: the entries on screen are made first, into images numbered from 0 again.
    Dispatch(run.state, [&] { run.form.LMDButton20Click(); });
    expectOwnThumbnails("just after Refresh", 0);
    // Fixes which entries count as on screen while the ticks run; their colours are not used
    // again.
    const std::map<int, std::uint32_t> onScreen = DrawnIcons(list);
    const auto allMade = [&] {
      return std::all_of(onScreen.begin(), onScreen.end(), [&](const auto& entry) {
        return run.state.ListView1.Item(entry.first).imageIndex >= 0;
      });
    };
    // Bounded, so a stuck queue cannot hang the test. An entry never made keeps a negative index,
    // which passes the order check below, but the final expectOwnThumbnails then fails.
    for (int n = 0; n < 20000 && !allMade(); ++n) {
      Dispatch(run.state, [&] { run.form.Timer2Timer(); });
      if (n % 10 == 9) ::Sleep(1);
    }
    // A tick makes many, so the order shows in the image numbers.
    for (const auto& [index, rgb] : onScreen)
      EXPECT_LT(run.state.ListView1.Item(index).imageIndex, 2 * static_cast<int>(onScreen.size()))
          << "the entries on screen come first";
    expectOwnThumbnails("thumbnails made again", kPerCollection);
    Dispatch(run.state, [&] { run.form.LMDButton6Click(); });
  }
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// Multiplies as a double before dividing, which keeps the fractions: 25,000 counts at 10,000,000 a
// second give 2.5 ms.
double MsSince(LARGE_INTEGER start) {
  LARGE_INTEGER now, frequency;
  ::QueryPerformanceCounter(&now);
  ::QueryPerformanceFrequency(&frequency);
  return double(now.QuadPart - start.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

// Figures, not checks: run with --gtest_also_run_disabled_tests --gtest_filter='*Figures*'.
// ASCII paths are indexed without the locale; one folder with an 8-bit letter makes every later
// look-up ask it.
TEST(ThumbnailFigures, DISABLED_LocateAndLoad100kPicturesWithTheSystemsLocale) {
  FakePlatform fake;
  // The real text comparison in an otherwise fake platform, since its cost is what is being
  // measured.
  Win32TextCompare text;
  Platform platform = fake.View();
  platform.text = &text;
  // The first round uses plain ASCII throughout; the second changes one folder. The "t" is no hex
  // digit, so it ends the escape before it.
  for (const char* folder : {"Folder ", "Dossier \xE9t\xE9 "}) {
    std::vector<std::string> lines{"*My Wallpaper Collection", ":enddir"};
    // 200 folders of 500 pictures. Pictures 500 to 999 get the folder under test: number 733
    // becomes "C:\Pictures\Folder 1\Picture 733.jpg" in the ASCII round.
    for (int i = 0; i < 100000; ++i)
      lines.push_back("C:\\Pictures\\" + std::string(i / 500 == 1 ? folder : "Folder ") +
                      std::to_string(i / 500) + "\\Picture " + std::to_string(i) + ".jpg");
    lines.push_back(":endcol");
    for (int run = 0; run < 3; ++run) {
      // A new state for each of the three runs, so that none profits from an index built by the
      // one before.
      AppState state(platform);
      MainFormViewSlot view;  // no window
      const CollectionParts collections = CollectionPartsOf(state, view);
      state.CollectionList.Assign(lines);
      state.Combo.Add("My Wallpaper Collection");
      state.Combo.SetItemIndex(0);
      LARGE_INTEGER start;
      ::QueryPerformanceCounter(&start);
      LocateCollection(collections);
      // The clock is not restarted, so the second figure printed includes this one.
      const double located = MsSince(start);
      LoadCollection(collections);
      std::printf("%s: locate %.1f ms, locate + load %.1f ms (%d queued)\n",
                  folder[0] == 'F' ? "ASCII paths" : "500 paths with 8-bit letters", located,
                  MsSince(start), state.PendingThumbs.Count());
    }
  }
}

TEST(ThumbnailFigures, DISABLED_TenThousandCachedThumbnailsShowAtTheLoad) {
  FakeFileSystem files;
  std::vector<std::string> lines{"*My Wallpaper Collection", ":enddir"}, names;
  FakePlatform fake;
  // Serves merely to hold the image list that is encoded into the cache file.
  AppState sheet(fake.View());
  std::vector<std::uint8_t> cell(72 * 54 * 4, 0x80);
  for (int i = 0; i < 10000; ++i) {
    names.push_back("C:\\Pictures\\" + std::to_string(i) + ".jpg");
    lines.push_back(names.back());
    // Varies one byte, modulo 256, so that neighbouring cells are not identical: image 300 gets
    // 44.
    cell[0] = static_cast<std::uint8_t>(i);
    sheet.ImageList.Add(cell.data(), 72 * 4);
  }
  lines.push_back(":endcol");
  files.Put(std::string(kAppDir) + "VelmoraSettings.dat", JoinLines(lines));
  files.Put(std::string(kAppDir) + "57183.thumbmp", EncodeThumbImageFile(sheet.ImageList));
  files.Put(std::string(kAppDir) + "57183.thumb", JoinLines(names));
  LARGE_INTEGER start;
  ::QueryPerformanceCounter(&start);
  // The clock is already running here, so the figure covers creating the window as well as the
  // load.
  ProgramRun run(&files);  // creation loads the collection
  std::printf("10,000 cached thumbnails shown %.1f ms after the load began (%d images)\n",
              MsSince(start), run.ShownImages());
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// The pictures under `folder` from the disk, every other file (the database, the caches) in
// memory.
class PicturesFromDisk : public FileSystem {
 public:
  // `rest` is held by reference and must outlive this object. `folder` should end in a backslash:
  // with "C:\a\" a file in "C:\ab\" is not taken for one of the pictures.
  PicturesFromDisk(FileSystem& rest, std::string folder)
      : rest_(rest), folder_(std::move(folder)) {}
  bool IsFile(const std::string& p) override { return For(p).IsFile(p); }
  std::string ReadWholeFile(const std::string& p) override { return For(p).ReadWholeFile(p); }
  std::string ReadFileUpTo(const std::string& p, std::uint64_t most) override {
    return For(p).ReadFileUpTo(p, most);
  }
  std::unique_ptr<ByteSource> OpenForReading(const std::string& p, std::uint64_t most) override {
    return For(p).OpenForReading(p, most);
  }
  void WriteWholeFile(const std::string& p, std::string_view bytes) override {
    For(p).WriteWholeFile(p, bytes);
  }
  void MoveOver(const std::string& from, const std::string& to) override {
    // Moves and copies go by the destination, so both paths must belong to the same side; the
    // chosen file system looks for the source in itself.
    For(to).MoveOver(from, to);
  }
  bool RemoveFile(const std::string& p) override { return For(p).RemoveFile(p); }
  bool MoveTo(const std::string& from, const std::string& to) override {
    return For(to).MoveTo(from, to);
  }
  void CopyOver(const std::string& from, const std::string& to) override {
    For(to).CopyOver(from, to);
  }
  void CreateFolder(const std::string& p) override { For(p).CreateFolder(p); }
  std::optional<std::uint64_t> LastWriteTime(const std::string& p) override {
    return For(p).LastWriteTime(p);
  }
  std::optional<FileStamp> StampOf(const std::string& p) override { return For(p).StampOf(p); }

 private:
  // A prefix test: rfind from position 0 can match at the start alone. It compares bytes, so a
  // path in different upper or lower case goes to `rest_`.
  FileSystem& For(const std::string& p) { return p.rfind(folder_, 0) == 0 ? disk_ : rest_; }
  Win32FileSystem disk_;
  FileSystem& rest_;
  std::string folder_;
};

// Figures, not checks: thumbnails for every *.jpg in VELMORA_THUMBNAIL_DIR (a Windows path), in
// the real main window, shown, with its own timers, from the collection's load until every
// picture has its thumbnail; with VELMORA_THUMBNAIL_DECODE_ALONE set, then the same pictures'
// thumbnails made on as many threads as the queue has workers, without the window: the decode's
// share of the time.
// scripts/bench-thumbnails.sh runs it.
TEST(ThumbnailFigures, DISABLED_AFolderOfJpegsOnTheDisk) {
  const char* dir = std::getenv("VELMORA_THUMBNAIL_DIR");
  if (dir == nullptr) GTEST_SKIP() << "VELMORA_THUMBNAIL_DIR is not set";
  std::string folder = dir;
  if (folder.back() != '\\') folder += '\\';
  std::vector<std::string> pictures;
  WIN32_FIND_DATAA found;
  HANDLE find = ::FindFirstFileA((folder + "*.jpg").c_str(), &found);
  // Also ends the test when the folder holds no *.jpg, so `count` is at least 1 from here on.
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  do {
    pictures.push_back(folder + found.cFileName);
  } while (::FindNextFileA(find, &found));
  ::FindClose(find);
  // The order in which a directory is listed depends on the file system; sorting makes runs
  // comparable.
  std::sort(pictures.begin(), pictures.end());
  const int count = static_cast<int>(pictures.size());

  FakeFileSystem rest;
  std::vector<std::string> lines{"*My Wallpaper Collection", ":enddir"};
  lines.insert(lines.end(), pictures.begin(), pictures.end());
  lines.push_back(":endcol");
  rest.Put(std::string(kAppDir) + "VelmoraSettings.dat", JoinLines(lines));
  PicturesFromDisk files(rest, folder);

  LARGE_INTEGER start;
  ::QueryPerformanceCounter(&start);
  {
    // The real pump in place of the fake one, as this run relies on the window's own timers.
    // Declared before `run`, it is destroyed after it.
    Win32MessagePump pump;
    ProgramRun run(&files, &pump);
    // As the program makes them: ahead on workers below the UI thread, each with COM.
    run.queue.SetMaker(MakeThreadedThumbnailMaker(
        files, ThumbnailWorkerCount(),
        [] {
          ::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_LOWEST);
          ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        },
        [] { ::CoUninitialize(); }));
    ::ShowWindow(run.window->Handle(), SW_SHOWNOACTIVATE);
    // Gives up after 30 minutes (1,800,000 ms), so a count that stops short still ends in a
    // printed figure.
    while (run.state.ThumbFiles.Count() < count && MsSince(start) < 30 * 60 * 1000) {
      MSG message;
      // Empties the queue first; the wait that follows returns on new input or after 5 ms, so the
      // loop's condition is looked at often without spinning.
      while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&message);
        ::DispatchMessageA(&message);
      }
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    const double ms = MsSince(start);
    std::printf("window: %d of %d thumbnails in %.0f ms (%.1f per second)\n",
                run.state.ThumbFiles.Count(), count, ms,
                run.state.ThumbFiles.Count() * 1000.0 / ms);
  }

  // By now the block has closed the window run, so the threads below are timed without it.
  if (std::getenv("VELMORA_THUMBNAIL_DECODE_ALONE") == nullptr) return;
  const int workers = ThumbnailWorkerCount();
  // Hands out the pictures: fetch_add gives each index to one thread, with no lock and no fixed
  // shares.
  std::atomic<int> next{0};
  ::QueryPerformanceCounter(&start);
  std::vector<std::thread> threads;
  for (int t = 0; t < workers; ++t)
    threads.emplace_back([&] {
      // One bitmap per thread, reused for all its pictures, so that the threads never write to the
      // same pixels.
      TBitmap32 bitmap;
      bitmap.SetSize(kThumbWidth, kThumbHeight);
      // Each thread stops at its first index past the end: with 100 pictures and 4 workers `next`
      // finishes at 104.
      for (int i; (i = next.fetch_add(1)) < count;) MakeThumbnail(files, pictures[i], bitmap);
    });
  // Must come before the time is read, and before the variables that the threads hold by reference
  // go away.
  for (std::thread& t : threads) t.join();
  const double ms = MsSince(start);
  std::printf("decode alone: %d thumbnails on %d threads in %.0f ms (%.1f per second)\n", count,
              workers, ms, count * 1000.0 / ms);
}

}  // namespace
}  // namespace velmora

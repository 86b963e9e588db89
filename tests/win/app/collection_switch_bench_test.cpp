// Prints how long a switch between two collections of 50,000 pictures takes in the real main
// window, each way, with the user locale's comparisons; and what two collections of 100,000
// cached thumbnails each cost in memory and time. Figures, not pass/fail limits.
#include <windows.h>
// The headers below need windows.h first.
#include <commctrl.h>
#include <gtest/gtest.h>
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <vector>

#include "app/main_window.h"
#include "base/text_lines.h"
#include "collections/name_hash.h"
#include "collections/thumbnail_cache.h"
#include "main_window_parts.h"
#include "platform/fake/fake_platform.h"
#include "platform/win32/win32_platform.h"
#include "support/main_form_rig.h"
#include "support/steady_tray.h"

namespace velmora {
namespace {

constexpr int kPictures = 50000;

// The program's own comparisons and message pump; files in memory or, with `disk`, on disk.
Platform WithLocale(FakePlatform& fake, Win32TextCompare& text, Win32MessagePump& pump,
                    FileSystem* disk) {
  Platform p = fake.View();
  p.text = &text;
  p.pump = &pump;
  if (disk) p.files = disk;
  return p;
}

enum class Files { InMemory, OnDisk };

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

std::string LoadAverage() {
  std::string load = "unknown";
  std::ifstream loadavg("Z:\\proc\\loadavg");
  if (loadavg) std::getline(loadavg, load);
  return load;
}

// Median milliseconds of five switches each way, Holidays -> Space and back; `after` runs after
// each switch.
struct SwitchTimes {
  double there = 0, back = 0;
};
SwitchTimes TimeSwitches(TMainForm& form, const std::function<void()>& after) {
  std::vector<double> there, back;
  for (int round = 0; round < 5; ++round)
    for (int to : {1, 0}) {
      const auto start = std::chrono::steady_clock::now();
      form.ComboSelect(to);
      const std::chrono::duration<double, std::milli> took =
          std::chrono::steady_clock::now() - start;
      (to == 1 ? there : back).push_back(took.count());
      after();
    }
  return {Median(there), Median(back)};
}

// The database lines of the collections Holidays and Space of `pictures` each; `cache` is
// handed each collection's name and pictures, to write its cache files.
std::vector<std::string> TwoCollections(
    int pictures, const std::function<void(const char*, const std::vector<std::string>&)>& cache) {
  std::vector<std::string> lines;
  for (const char* name : {"Holidays", "Space"}) {
    lines.push_back(std::string("*") + name);
    lines.push_back("C:\\Pictures\\" + std::string(name));
    lines.push_back(":enddir");
    std::vector<std::string> cached;
    for (int i = 0; i < pictures; ++i) {
      lines.push_back("C:\\Pictures\\" + std::string(name) + "\\picture " + std::to_string(i) +
                      ".jpg");
      cached.push_back(lines.back());
    }
    lines.push_back(":endcol");
    cache(name, cached);
  }
  return lines;
}

// Both collections' name files list every picture; with `images`, their image files hold a
// thumbnail for each too, as after a first showing of each.
void SwitchFigures(bool images, Files where = Files::InMemory) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);
  KeepNotificationAreaShown();
  FakePlatform fake;
  Win32TextCompare text;
  Win32MessagePump pump;
  Win32FileSystem disk;
  const bool onDisk = where == Files::OnDisk;
  FileSystem& files = onDisk ? static_cast<FileSystem&>(disk) : fake.files;
  std::string appDir = "C:\\Program Files\\Velmora\\";
  if (onDisk) {
    char temp[MAX_PATH];
    ::GetTempPathA(MAX_PATH, temp);
    appDir = std::string(temp) + "velmora-switch-figures\\";
    disk.CreateFolder(appDir);
    fake.system.modulePath = appDir + "velmora.exe";
  }
  std::vector<std::string> written;
  const auto put = [&](const std::string& path, const std::string& bytes) {
    files.WriteWholeFile(path, bytes);
    written.push_back(path);
  };
  const std::vector<std::string> lines =
      TwoCollections(kPictures, [&](const char* name, const std::vector<std::string>& cached) {
        if (images) {
          TImageList cells;
          std::vector<std::uint8_t> cell(std::size_t{kThumbWidth} * kThumbHeight * 4);
          for (int i = 0; i < kPictures; ++i) {
            std::fill(cell.begin(), cell.end(), static_cast<std::uint8_t>(i));
            cells.Add(cell.data(), std::ptrdiff_t{kThumbWidth} * 4);
          }
          put(ThumbCacheImagePath(appDir, name), EncodeThumbImageFile(cells));
        }
        put(ThumbCacheNamePath(appDir, name), JoinLines(cached));  // after its image file
      });
  put(appDir + "VelmoraSettings.dat", JoinLines(lines));

  AppState state(WithLocale(fake, text, pump, onDisk ? &disk : nullptr));
  MainWindowViews views;
  MainFormRig rig(state, views.main);
  TMainForm form(MainFormParts(state, views.main), rig.Links());
  MainWindow window(form, MainWindowPartsOf(state, views));
  window.Create(nullptr);
  ASSERT_EQ(state.ListView1.Count(), kPictures);

  const SwitchTimes switches = TimeSwitches(form, [&] {
    ASSERT_EQ(state.ListView1.Count(), kPictures);
    if (images) {
      ASSERT_EQ(state.ImageList.Count(), kPictures);
    }
  });
  // What letting pending messages run costs when nothing is waiting, once per picture.
  std::vector<double> pumps;
  for (int round = 0; round < (images ? 5 : 0); ++round) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kPictures; ++i) pump.ProcessPendingMessages();
    pumps.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
  }
  std::printf(
      "collection switch, %d pictures each%s: Holidays -> Space %.0f ms, Space -> Holidays "
      "%.0f ms (median of 5; load %s)\n",
      kPictures,
      images ? (onDisk ? " with their thumbnails, files on disk" : " with their thumbnails") : "",
      switches.there, switches.back, LoadAverage().c_str());
  if (!pumps.empty())
    std::printf("%d empty message pumps: %.0f ms (median of 5)\n", kPictures, Median(pumps));
  window.Destroy();
  for (const std::string& path : written) files.RemoveFile(path);
  if (onDisk) ::RemoveDirectoryA(appDir.c_str());
}

// Private bytes and working set now. Wine counts resident anonymous pages as private bytes and
// keeps no peak of them, so the pump below samples them.
struct MemoryNow {
  std::size_t privateBytes = 0, workingSet = 0, peakWorkingSet = 0;
};
MemoryNow Memory() {
  PROCESS_MEMORY_COUNTERS_EX c{};
  c.cb = sizeof c;
  ::K32GetProcessMemoryInfo(::GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&c),
                            sizeof c);
  return {c.PagefileUsage, c.WorkingSetSize, c.PeakWorkingSetSize};  // PrivateUsage is 0 under Wine
}

// The program's pump, noting the most private bytes seen at each call (the cache load pumps
// every 256 cells).
class SamplingPump : public MessagePump {
 public:
  void ProcessPendingMessages() override {
    pump_.ProcessPendingMessages();
    Sample();
  }
  void Sample() { peakPrivate = std::max(peakPrivate, Memory().privateBytes); }
  std::size_t peakPrivate = 0;

 private:
  Win32MessagePump pump_;
};

// The files as they are, noting the most private bytes seen at each part a write puts; with
// `mapped` false, mapping is refused as on a removable drive, so every cell is read into memory.
class SampledFiles : public Win32FileSystem {
 public:
  SampledFiles(SamplingPump& pump, bool mapped) : pump_(pump), mapped_(mapped) {}
  std::shared_ptr<const MappedFile> MapForReading(const std::string& path,
                                                  std::uint64_t maxBytes) override {
    return mapped_ ? Win32FileSystem::MapForReading(path, maxBytes) : nullptr;
  }
  void WriteFileFrom(const std::string& path,
                     const std::function<void(ByteSink&)>& write) override {
    struct Sampled : ByteSink {
      ByteSink* to = nullptr;
      SamplingPump* pump = nullptr;
      void Write(std::string_view bytes) override {
        to->Write(bytes);
        pump->Sample();
      }
    } sampled;
    sampled.pump = &pump_;
    Win32FileSystem::WriteFileFrom(path, [&](ByteSink& sink) {
      sampled.to = &sink;
      write(sampled);
    });
  }

 private:
  SamplingPump& pump_;
  bool mapped_;
};

constexpr int kCachedThumbnails = 100000;

// An image file of `count` cells laid out as the program writes it, cell k filled with k % 251,
// written band by band so that this process never holds it.
void WriteCachedImages(const std::string& path, int count) {
  constexpr int kMaxRows = 65535 / kThumbHeight;
  const int columns = std::max(16, (count + kMaxRows - 1) / kMaxRows);
  const int rows = (count + columns - 1) / columns;
  const std::uint32_t width = std::uint32_t(columns) * kThumbWidth;
  const std::uint32_t height = std::uint32_t(rows) * kThumbHeight;
  const std::size_t stride = std::size_t{width} * 3;
  const auto pixelBytes = static_cast<std::uint32_t>(stride * height);
  std::uint8_t header[54] = {'B', 'M'};
  const auto put = [&](int at, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) header[at + i] = std::uint8_t(v >> (8 * i));
  };
  put(2, 54 + pixelBytes, 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, width, 4);
  put(22, height, 4);
  put(26, 1, 2);
  put(28, 24, 2);
  put(34, pixelBytes, 4);
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  std::fwrite(header, 1, sizeof header, file);
  std::vector<std::uint8_t> row(stride);
  for (int band = rows - 1; band >= 0; --band) {  // bottom-up
    for (int c = 0; c < columns; ++c) {
      const int k = band * columns + c;
      std::memset(row.data() + std::size_t(c) * kThumbWidth * 3, k < count ? k % 251 : 0,
                  std::size_t{kThumbWidth} * 3);
    }
    for (int y = 0; y < kThumbHeight; ++y) std::fwrite(row.data(), 1, row.size(), file);
  }
  ASSERT_EQ(std::fclose(file), 0);
}

// Two collections of 100,000 pictures, each with its cache of 100,000 thumbnails on disk, shown
// in the real main window and switched five times each way. `mapped`: as the program runs;
// otherwise every cell is read into memory. The files stay in the temporary folder for the next
// run (about 2.3 GB; the script removes them).
void CachedThumbnailMemoryFigures(bool mapped) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);
  KeepNotificationAreaShown();
  char temp[MAX_PATH];
  ::GetTempPathA(MAX_PATH, temp);
  const std::string appDir = std::string(temp) + "velmora-thumbnail-memory\\";
  SamplingPump pump;
  SampledFiles disk(pump, mapped);
  disk.CreateFolder(appDir);
  if (!disk.IsFile(appDir + "VelmoraSettings.dat")) {
    const std::vector<std::string> lines = TwoCollections(
        kCachedThumbnails, [&](const char* name, const std::vector<std::string>& cached) {
          WriteCachedImages(ThumbCacheImagePath(appDir, name), kCachedThumbnails);
          disk.WriteWholeFile(ThumbCacheNamePath(appDir, name), JoinLines(cached));
        });
    disk.WriteWholeFile(appDir + "VelmoraSettings.dat", JoinLines(lines));
  }

  const MemoryNow before = Memory();
  pump.peakPrivate = 0;
  FakePlatform fake;
  fake.system.modulePath = appDir + "velmora.exe";
  Win32TextCompare text;
  Platform platform = fake.View();
  platform.text = &text;
  platform.pump = &pump;
  platform.files = &disk;
  AppState state(platform);
  MainWindowViews views;
  MainFormRig rig(state, views.main);
  TMainForm form(MainFormParts(state, views.main), rig.Links());
  MainWindow window(form, MainWindowPartsOf(state, views));
  const auto start = std::chrono::steady_clock::now();
  window.Create(nullptr);
  const std::chrono::duration<double, std::milli> shownIn =
      std::chrono::steady_clock::now() - start;
  ASSERT_EQ(state.ImageList.Count(), kCachedThumbnails);
  // The cells are the files' own.
  for (int k : {0, 1, 250, 251, 54321, kCachedThumbnails - 1})
    ASSERT_EQ(state.ImageList.Image(k).Pixel(71, 53)[2], k % 251) << k;
  HWND list = window.Control(kIdListView1);
  ::ShowWindow(window.Handle(), SW_SHOW);
  const auto drawAt = [&](int entry) {
    ::SendMessageA(list, LVM_ENSUREVISIBLE, entry, FALSE);
    ::UpdateWindow(list);
    pump.ProcessPendingMessages();
  };
  drawAt(0);
  const MemoryNow shown = Memory();

  const SwitchTimes switches = TimeSwitches(form, [&] {
    ASSERT_EQ(state.ImageList.Count(), kCachedThumbnails);
    drawAt(0);
    pump.Sample();
  });
  // Pages through the whole list, drawing each screen once.
  const auto perPage = static_cast<int>(::SendMessageA(list, LVM_GETCOUNTPERPAGE, 0, 0));
  for (int entry = 0; entry < kCachedThumbnails; entry += std::max(perPage, 1) * 50) drawAt(entry);
  drawAt(kCachedThumbnails - 1);
  pump.Sample();
  const MemoryNow after = Memory();
  // A switch that saves the cache it leaves, as after new thumbnails: the same cells written again.
  state.ThumbsDirty = true;
  const std::size_t peakBeforeSave = pump.peakPrivate;
  pump.peakPrivate = 0;
  const auto saveFrom = std::chrono::steady_clock::now();
  form.ComboSelect(1);
  const std::chrono::duration<double, std::milli> savingSwitch =
      std::chrono::steady_clock::now() - saveFrom;
  ASSERT_EQ(state.ImageList.Count(), kCachedThumbnails);
  const std::size_t peakSaving = pump.peakPrivate;
  pump.peakPrivate = std::max(peakBeforeSave, peakSaving);

  constexpr double kMb = 1024.0 * 1024.0;
  std::printf(
      "cached thumbnails %s, two collections of %d: private bytes before the window %.0f MB, "
      "shown %.0f MB, peak %.0f MB, after paging through %.0f MB; working set shown %.0f MB, peak "
      "%.0f MB; shown in %.0f ms; switch Holidays -> Space %.0f ms, Space -> Holidays %.0f ms "
      "(median of 5); a switch that writes the cache %.0f ms, private bytes peak %.0f MB (load "
      "%s)\n",
      mapped ? "mapped" : "read", kCachedThumbnails, before.privateBytes / kMb,
      shown.privateBytes / kMb, pump.peakPrivate / kMb, after.privateBytes / kMb,
      shown.workingSet / kMb, after.peakWorkingSet / kMb, shownIn.count(), switches.there,
      switches.back, savingSwitch.count(), peakSaving / kMb, LoadAverage().c_str());
  window.Destroy();
}

// Run each in its own process (scripts/bench-thumbnail-memory.sh): the peaks are the process's.
TEST(CachedThumbnailMemoryFigures, DISABLED_Mapped) { CachedThumbnailMemoryFigures(true); }
TEST(CachedThumbnailMemoryFigures, DISABLED_Read) { CachedThumbnailMemoryFigures(false); }

TEST(CollectionSwitchBench, TwoCollectionsOf50000Pictures) { SwitchFigures(false); }

// About 600 MB of cells a collection: run with --gtest_also_run_disabled_tests.
TEST(CollectionSwitchFigures, DISABLED_TwoCollectionsOf50000PicturesWithTheirThumbnails) {
  SwitchFigures(true);
}

// The same through the real file system (about 1.2 GB in the temporary folder while it runs).
TEST(CollectionSwitchFigures, DISABLED_TwoCollectionsOf50000PicturesWithTheirThumbnailsOnDisk) {
  SwitchFigures(true, Files::OnDisk);
}

}  // namespace
}  // namespace velmora

// Replacing a file that another program (antivirus, indexing, sync) holds open for a moment.
#include <gtest/gtest.h>

#include <numeric>

#include "collections/collection_database.h"
#include "collections/thumbnail_cache.h"
#include "platform/files.h"
#include "support/engine_fixture.h"

namespace velmora {
namespace {

using namespace std::string_literals;

constexpr const char* kFile = "C:\\Velmora\\VelmoraSettings.dat";

std::uint32_t Waited(const FakeClock& clock) {
  return std::accumulate(clock.waits.begin(), clock.waits.end(), 0u);
}

TEST(FileReplace, ABriefLockIsWaitedOutAndALongOneOrAnotherErrorFailsWithTheOldFileIntact) {
  constexpr std::uint32_t kNearMidnight = FakeClock::kMillisecondsPerDay - 60;
  struct Case {
    const char* name;
    FakeFileSystem::HeldOpen held;
    std::uint32_t startMs;  // the clock's UTC count when the replace starts
    bool saved;
    int moves;
  };
  const Case cases[] = {
      {"sharing violation, three tries", {3, 32}, 43200000, true, 4},
      {"lock violation", {2, 33}, 43200000, true, 3},
      {"access denied", {1, 5}, 43200000, true, 2},
      {"the clock passes midnight while it waits", {5, 32}, kNearMidnight, true, 6},
      {"held longer than the bound",
       {1000, 32},
       43200000,
       false,
       kReplaceRetryMs / kReplaceRetryStepMs + 1},
      {"disk full is not waited for", {1000, 112}, 43200000, false, 1},
      {"a missing folder is not waited for", {1000, 3}, 43200000, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeFileSystem files;
    FakeClock clock;
    clock.utcMsSinceMidnight = c.startMs;
    files.Put(kFile, "old");
    files.heldOpen[kFile] = c.held;
    if (c.saved) {
      WriteFileReplacing(files, clock, kFile, "new");
    } else {
      try {
        WriteFileReplacing(files, clock, kFile, "new");
        ADD_FAILURE() << "the replace did not fail";
      } catch (const PlatformError& error) {
        EXPECT_EQ(error.SystemError(), c.held.error);  // the failure is reported as it was
      }
    }
    EXPECT_EQ(files.Get(kFile), c.saved ? "new" : "old");
    EXPECT_EQ(files.Paths(), std::vector<std::string>{kFile});  // no temporary file is left
    EXPECT_EQ(files.moves, c.moves);
    EXPECT_EQ(Waited(clock), (c.moves - 1) * kReplaceRetryStepMs);
  }
}

// The bound is time, not tries: tries that are slow themselves end it sooner.
TEST(FileReplace, SlowTriesEndTheWaitByTheClock) {
  FakePlatform fake;
  fake.files.Put(kFile, "old");
  fake.files.heldOpen[kFile] = {1000, 32};
  fake.calls.inside = [&](const std::string& call) {
    if (call == "FileSystem::MoveOver") fake.clock.utcMsSinceMidnight += 700;
  };
  EXPECT_THROW(WriteFileReplacing(fake.files, fake.clock, kFile, "new"), PlatformError);
  EXPECT_EQ(fake.files.moves, 3);  // 0.7 s, 1.45 s, 2.2 s
  EXPECT_EQ(fake.files.Get(kFile), "old");
}

// Every file the program replaces goes through the waiting replace: the database, its backup,
// both thumbnail cache files and the wallpaper file.
TEST(FileReplace, EverySaveOfTheProgramWaitsOutABriefLock) {
  struct Case {
    const char* name;
    std::function<std::vector<std::string>(EngineFixture&)> save;  // returns the files saved
  };
  const Case cases[] = {
      {"collection database",
       [](EngineFixture& f) {
         LoadCollectionDatabase(f.collections);
         SaveCollectionDatabase(f.collections);
         return std::vector<std::string>{AppFixture::kDatabase};
       }},
      {"database backup",
       [](EngineFixture& f) {
         const std::string backup = std::string(AppFixture::kDatabase) + ".bak";
         // Bytes after a NUL are not read, so the file is kept as it was before the save.
         f.fake.files.Put(AppFixture::kDatabase, "*A\n:enddir\n:endcol\n\0x"s);
         LoadCollectionDatabase(f.collections);
         SaveCollectionDatabase(f.collections);
         return std::vector<std::string>{backup, AppFixture::kDatabase};
       }},
      {"thumbnail cache",
       [](EngineFixture& f) {
         f.state.CurCollectionName = "Holidays";
         f.state.ThumbFiles.Add("C:\\pics\\a.jpg");
         const std::vector<std::uint8_t> cell(72 * 54 * 4, 0x40);
         f.state.ImageList.Add(cell.data(), 72 * 4);
         f.state.ThumbsDirty = true;
         const ThumbCacheFiles files = ThumbCachePaths(f.state.AppDir, "Holidays");
         SaveThumbCache(f.collections);
         return std::vector<std::string>{files.names, files.images};
       }},
      {"wallpaper file",
       [](EngineFixture& f) {
         TBitmap32 picture;
         picture.SetSize(4, 3);
         f.renderer.RenderWallpaper(picture);
         return std::vector<std::string>{EngineFixture::kWallpaper};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A run without the lock: the files the save replaces and what they then hold.
    EngineFixture probe;
    const std::vector<std::string> targets = c.save(probe);

    EngineFixture f;
    for (const std::string& target : targets) f.fake.files.heldOpen[target] = {2, 32};
    c.save(f);
    for (const std::string& target : targets) {
      SCOPED_TRACE(target);
      EXPECT_EQ(f.fake.files.Get(target), probe.fake.files.Get(target));
      EXPECT_FALSE(f.fake.files.Has(target + ".tmp"));
    }
    EXPECT_EQ(f.fake.clock.waits.size(), 2 * targets.size());
  }
}

}  // namespace
}  // namespace velmora

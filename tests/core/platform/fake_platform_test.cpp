// The fake platform must behave like the real one where the logic relies on it.
#include "platform/fake/fake_platform.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/case_search_check.h"

namespace velmora {
namespace {

TEST(FakeTextCompare, FoldsWindows1252Letters) {
  FakeTextCompare text;
  // Taking 0x20 off a byte is not enough to fold it: 0xFF would become 0xDF instead of 0x9F, and
  // 0xF7 would wrongly become 0xD7.
  struct Case {
    std::string a, b;
    bool equal;
  } cases[] = {
      {"Holiday", "HOLIDAY", true}, {"\xE9t\xE9", "\xC9T\xC9", true},  // e acute
      {"\xFF", "\x9F", true},                                          // y diaeresis
      {"\xF7", "\xD7", false},  // division and multiplication signs are not letters
      {"a ", "a", false},           {"", "", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text.CompareNoCase(c.a, c.b) == 0, c.equal) << "have " << c.a << " vs " << c.b;
    // Keys and comparison must agree both ways, or sorting by key would join or split names that
    // CompareNoCase does not.
    EXPECT_EQ(text.SortKeyNoCase(c.a) == text.SortKeyNoCase(c.b), c.equal);
  }
  // Lower case goes first when the letters are the same, which byte order would turn round, and
  // the letter outweighs the case.
  EXPECT_LT(text.Compare("a", "A"), 0);
  EXPECT_LT(text.Compare("A", "b"), 0);
}

// Found by fuzzing the database: "ae" and a ligature each sorted before the other, so the
// folder list's order hung on the order the lines came in, and a write-back changed the file.
TEST(FakeTextCompare, CompareIsOneOrder) {
  FakeTextCompare text;
  const std::vector<std::string> all = TrickyCaseTexts();
  const auto sign = [](int c) { return (c > 0) - (c < 0); };
  for (const std::string& a : all)
    for (const std::string& b : all) {
      ASSERT_EQ(sign(text.Compare(a, b)), -sign(text.Compare(b, a))) << a << " / " << b;
      // Zero is for equal bytes alone: a tie between different texts would leave their order to
      // the order they came in.
      ASSERT_EQ(text.Compare(a, b) == 0, a == b) << a << " / " << b;
      // Nothing is lost by the skip, as the outer loops meet the same pair the other way round.
      if (text.Compare(a, b) > 0) continue;
      for (const std::string& c : all) {
        if (text.Compare(b, c) <= 0) {
          ASSERT_LE(text.Compare(a, c), 0) << a << " / " << b << " / " << c;
        }
      }
    }
}

TEST(FakeFileSystem, ReplaceAndRenameFollowWindowsRules) {
  FakeFileSystem files;
  files.Put("C:\\a.txt", "new");
  files.Put("C:\\b.txt", "old");
  // The target exists under another letter case, so the move returns false and leaves both files
  // for the next step.
  EXPECT_FALSE(files.MoveTo("C:\\a.txt", "C:\\B.TXT"));  // never replaces
  files.MoveOver("C:\\a.txt", "C:\\b.txt");
  EXPECT_FALSE(files.Has("C:\\a.txt"));
  EXPECT_EQ(files.Get("c:\\B.txt"), "new");
}

TEST(ByteSources, ReadShortOnlyAtTheEndAndFollowAFileThatShrinks) {
  const std::string text = "0123456789";
  FakeFileSystem files;
  files.Put("C:\\f.bin", text);
  MemoryByteSource memory({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  // The 10 is the largest size accepted: this file has exactly 10 bytes, and a limit of 9 is
  // refused below.
  const std::unique_ptr<ByteSource> file = files.OpenForReading("c:\\F.bin", 10);
  for (ByteSource* source : {static_cast<ByteSource*>(&memory), file.get()}) {
    char buffer[8] = {};
    EXPECT_EQ(source->Size(), 10u);
    EXPECT_EQ(source->ReadAt(2, buffer, 4), 4u);
    EXPECT_EQ(std::string(buffer, 4), "2345");
    EXPECT_EQ(source->ReadAt(7, buffer, 8), 3u);  // short at the end
    EXPECT_EQ(std::string(buffer, 3), "789");
    EXPECT_EQ(source->ReadAt(10, buffer, 8), 0u);
    // Adding 8 to this offset wraps round to 7, so a bounds check made on the sum would let the
    // read through.
    EXPECT_EQ(source->ReadAt(UINT64_MAX, buffer, 8), 0u);
  }
  files.Put("C:\\f.bin", "0123");  // shrinks while open
  char buffer[8];
  // Size stays as it was at opening while reads follow the file as it is now: 4 bytes, so 2 from
  // offset 2 and none from 6. Callers must go by the count ReadAt returns.
  EXPECT_EQ(file->Size(), 10u);
  EXPECT_EQ(file->ReadAt(2, buffer, 8), 2u);
  EXPECT_EQ(file->ReadAt(6, buffer, 2), 0u);
  files.RemoveFile("C:\\f.bin");
  EXPECT_EQ(file->ReadAt(0, buffer, 8), 0u);

  // The full text is put back, so the limit of 9 is the sole reason for the first throw.
  files.Put("C:\\f.bin", text);
  EXPECT_THROW(files.OpenForReading("C:\\f.bin", 9), PlatformError);
  EXPECT_THROW(files.OpenForReading("C:\\missing.bin", 100), PlatformError);
  files.failRead.insert("C:\\f.bin");
  EXPECT_THROW(files.OpenForReading("C:\\f.bin", 100), PlatformError);
}

TEST(FakePlatform, FailuresNamedInAnyLetterCaseAreInjected) {
  // `name` registers the failure in one letter case and `call` runs into it in another.
  struct Case {
    const char* what;
    std::function<void(FakePlatform&)> name;
    std::function<void(FakePlatform&)> call;
  } cases[] = {
      {"read", [](FakePlatform& f) { f.files.failRead.insert("c:\\PICS\\A.jpg"); },
       [](FakePlatform& f) { f.files.ReadWholeFile("C:\\pics\\a.JPG"); }},
      {"write", [](FakePlatform& f) { f.files.failWrite.insert("C:\\Velmora\\X.DAT"); },
       [](FakePlatform& f) { f.files.WriteWholeFile("c:\\velmora\\x.dat", "x"); }},
      {"write midway", [](FakePlatform& f) { f.files.failWriteMidway.insert("C:\\\xC9T\xC9"); },
       [](FakePlatform& f) { f.files.WriteWholeFile("c:\\\xE9t\xE9", "x"); }},
      {"replace", [](FakePlatform& f) { f.files.failWrite.insert("C:\\B.txt"); },
       [](FakePlatform& f) { f.files.MoveOver("C:\\a.txt", "c:\\b.TXT"); }},
      {"denied folder", [](FakePlatform& f) { f.files.deniedFolders.insert("C:\\WINDOWS\\"); },
       [](FakePlatform& f) { f.files.WriteWholeFile("c:\\windows\\v.bmp", "x"); }},
      {"key", [](FakePlatform& f) { f.registry.failOpen.insert("control panel\\DESKTOP"); },
       [](FakePlatform& f) { f.registry.OpenCurrentUserKey("Control Panel\\Desktop"); }},
      {"value", [](FakePlatform& f) { f.registry.failWriteValue.insert("WALLPAPER"); },
       [](FakePlatform& f) {
         f.registry.OpenCurrentUserKey("k")->WriteValue("Wallpaper", RegistryValue::String(""));
       }},
  };
  for (const auto& c : cases) {
    // A new platform for each row keeps one row's failure out of the next; the two files exist so
    // that the read and the replace cannot fail for want of them.
    FakePlatform fake;
    fake.files.Put("C:\\a.txt", "a");
    fake.files.Put("C:\\pics\\a.jpg", "a");
    c.name(fake);
    EXPECT_THROW(c.call(fake), PlatformError) << c.what;
  }
}

TEST(FakeFileSystem, OnlyAFolderThatRefusesFilesGivesAccessDenied) {
  FakeFileSystem files;
  files.deniedFolders.insert("C:\\Windows\\");
  EXPECT_THROW(files.WriteWholeFile("C:\\Windows\\v.bmp", "x"), AccessDeniedError);
  EXPECT_THROW(files.CreateFolder("C:\\Windows\\Sub"), AccessDeniedError);
  files.CreateFolder("C:\\Users");
  files.failWrite.insert("C:\\in use.bmp");
  // EXPECT_THROW with PlatformError would also accept AccessDeniedError, which derives from it, so
  // the catches are written out, the derived type first.
  try {
    files.WriteWholeFile("C:\\in use.bmp", "x");
    ADD_FAILURE() << "the write went through";
  } catch (const AccessDeniedError&) {
    ADD_FAILURE() << "a file in use is not access denied";
  } catch (const PlatformError&) {
  }
}

TEST(FakePlatform, OneHookRunsInsideACallOfEveryFakeButNotInsideItself) {
  FakePlatform fake;
  Platform p = fake.View();
  std::vector<std::string> seen;
  fake.calls.inside = [&](const std::string& call) {
    seen.push_back(call);
    // Without the guard this call would run the hook again without end, and `seen` would hold more
    // than the calls made below.
    fake.files.IsFile("C:\\inside");  // a call made by the hook does not fire it again
  };
  p.registry->OpenCurrentUserKey("Software\\T")->WriteValue("v", RegistryValue::String("1"));
  p.files->IsFile("C:\\a");
  p.windowing->Post(1, 2, 3, 4);
  p.system->ModulePath();
  p.clock->LocalNow();
  p.pump->ProcessPendingMessages();
  p.text->CompareNoCase("a", "b");
  p.desktop->SetDeskWallpaper("C:\\w.bmp");
  p.hotKeys->Unregister(1);
  // An empty answer still counts as scripted; with none the dialog throws.
  fake.dialogs.folderAnswers.push_back("");
  p.dialogs->BrowseForFolder("t");
  p.folders->List("C:\\*.*", 0);
  // The first statement gives two entries, one for opening the key and one for writing the value.
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "Registry::OpenCurrentUserKey", "RegistryKey::WriteValue",
                      "FileSystem::IsFile", "Windowing::Post", "System::ModulePath",
                      "Clock::LocalNow", "MessagePump::ProcessPendingMessages",
                      "TextCompare::CompareNoCase", "Desktop::SetDeskWallpaper",
                      "HotKeys::Unregister", "Dialogs::BrowseForFolder", "FolderListing::List"}));
}

}  // namespace
}  // namespace velmora

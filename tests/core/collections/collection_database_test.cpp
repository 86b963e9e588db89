/*
 * Drives the collection database from file to lists and back against a fake file system. The text
 * holds records: a "*name" header, folder lines, ":enddir", picture lines, ":endcol".
 * LoadCollectionDatabase fills CollectionList and the combo, LocateCollection turns the shown name
 * into three line indexes, and LoadCollection fills ListView2 with the folders and ListView1 with
 * the pictures between them. StoreCollection puts both lists back into CollectionList at those
 * indexes, and SaveCollectionDatabase writes the lines out. The steps share AppFixture's state, so
 * a store needs a locate before it, and an edit reaches the file only after both store and save.
 */
#include "collections/collection_database.h"

#include <gtest/gtest.h>

#include "base/text_lines.h"
#include "support/app_fixture.h"

namespace velmora {
namespace {

using Lines = std::vector<std::string>;
using namespace std::string_literals;

class CollectionDatabaseTest : public ::testing::Test, public AppFixture {
 protected:
  // Takes raw bytes, for tests where line ends, NULs or a missing last break matter; the overload
  // for Lines joins them with CR LF.
  void PutDatabase(const std::string& bytes) { fake.files.Put(kDatabase, bytes); }
  void PutDatabase(const Lines& lines) { PutDatabase(JoinLines(lines)); }

  // Start-up as the main window does it: read, select the first name, locate, load.
  void Start() {
    LoadCollectionDatabase(collections);
    Show(0);
  }
  // The order matters: LocateCollection goes by the combo's text, so the entry must be selected
  // first, and LoadCollection reads between the indexes that the locate has just set.
  void Show(int comboIndex) {
    state.Combo.SetItemIndex(comboIndex);
    state.CurCollectionName = state.Combo.Text();
    LocateCollection(collections);
    LoadCollection(collections);
  }
  Lines Folders() const {
    Lines out;
    for (const auto& f : state.ListView2.Items()) out.push_back(f.path);
    return out;
  }
  Lines Pictures() const {
    Lines out;
    for (const auto& p : state.ListView1.Items()) out.push_back(p.path);
    return out;
  }
  std::string Saved() const { return fake.files.Get(kDatabase); }
};

TEST_F(CollectionDatabaseTest, NoFileGivesTheDefaultCollectionAndWritesItAtClose) {
  Start();
  EXPECT_EQ(state.Combo.Items(), Lines{"My Wallpaper Collection"});
  EXPECT_EQ(state.CurCollectionLine, 0);
  EXPECT_EQ(state.DirEndLine, 1);
  EXPECT_EQ(state.ColEndLine, 2);
  EXPECT_FALSE(fake.files.Has(kDatabase));  // nothing is written before the close
  StoreCollection(collections);
  SaveCollectionDatabase(collections);
  EXPECT_EQ(Saved(), "*My Wallpaper Collection\r\n:enddir\r\n:endcol\r\n");
  EXPECT_FALSE(fake.files.Has(std::string(kDatabase) + ".tmp"));
}

TEST_F(CollectionDatabaseTest, LoadsTheLocatedRecordIntoBothLists) {
  PutDatabase(Lines{"*zeta", ":enddir", "C:\\z.jpg", ":endcol",  //
                    "*Alpha", "C:\\Pics\\Sea", "C:\\Pics\\Beach", "D:\\", ":enddir",
                    "C:\\Pics\\b.jpg", "C:\\a.bmp", "C:\\PICS\\B.JPG", "C:\\a.bmp", ":endcol"});
  // Differs from the listed C:\a.bmp in case alone, so the load has to match paths ignoring case
  // to find this line.
  state.ThumbFiles.Add("c:\\a.BMP");
  LoadCollectionDatabase(collections);
  EXPECT_EQ(state.Combo.Items(), (Lines{"Alpha", "zeta"}));  // sorted ignoring case
  Show(0);
  EXPECT_EQ(state.CurCollectionLine, 4);
  EXPECT_EQ(state.DirEndLine, 8);
  EXPECT_EQ(state.ColEndLine, 13);
  // The caption is the last part of the path. A drive root has none, so its empty caption sorts
  // before Beach and Sea.
  EXPECT_EQ(Folders(), (Lines{"D:\\", "C:\\Pics\\Beach", "C:\\Pics\\Sea"}));  // by caption
  EXPECT_EQ(state.ListView2.Item(0).caption, "");
  // Pictures keep the file's order, and duplicates stay, even those that differ only in case. Just
  // the thumbnail queue below drops repeats.
  EXPECT_EQ(Pictures(), (Lines{"C:\\Pics\\b.jpg", "C:\\a.bmp", "C:\\PICS\\B.JPG", "C:\\a.bmp"}));
  EXPECT_EQ(state.ListView1.Item(0).caption, "b.jpg");
  EXPECT_EQ(state.ListView1.Item(1).imageIndex, -1);
  // Queued once per path ignoring case; a.bmp, listed but without a cell, once its line goes.
  EXPECT_EQ(state.PendingThumbs.Lines(), (Lines{"C:\\Pics\\b.jpg", "C:\\a.bmp"}));
  EXPECT_TRUE(state.ThumbFiles.Empty());
  EXPECT_TRUE(view.TimerEnabled(MainTimer::Timer2));
}

TEST_F(CollectionDatabaseTest, OnlyTheFirstOfTwoEqualNamesIsEverShownOrRewritten) {
  // Two records whose names differ only in case. Both get a combo entry, but a search by name
  // stops at the first.
  const Lines file{"*Holiday", ":enddir", "C:\\1.jpg", ":endcol",
                   "*HOLIDAY", ":enddir", "C:\\2.jpg", ":endcol"};
  PutDatabase(file);
  LoadCollectionDatabase(collections);
  EXPECT_EQ(state.Combo.Count(), 2);
  Show(1);  // the second entry still locates the first record
  EXPECT_EQ(state.CurCollectionLine, 0);
  state.ListView1.Add({"3.jpg", "C:\\3.jpg"});
  StoreCollection(collections);
  SaveCollectionDatabase(collections);
  // The added picture lands in the first record although the second entry was selected, and the
  // second record keeps its lines unchanged.
  EXPECT_EQ(SplitLines(Saved()), (Lines{"*Holiday", ":enddir", "C:\\1.jpg", "C:\\3.jpg", ":endcol",
                                        "*HOLIDAY", ":enddir", "C:\\2.jpg", ":endcol"}));
}

// The shown name finds its record by the locale's comparison ignoring case, whichever of the two
// spells an 8-bit letter or ligature out, and printable ASCII compared by its upper case first.
TEST(CollectionDatabase, TheShownNameLocatesTheFirstRecordTheLocaleCallsEqual) {
  // The literals are split after \xDF because a hex escape takes in the hex digits that follow it:
  // an "e" or "E" directly behind would become part of the escape. The Turkish case expects record
  // 1 because there the upper case of "i" is a dotted capital, so "IST" is no match for "ist".
  // "Alph" finds nothing, since a mere prefix of a name does not count.
  struct Case {
    Lines headers;
    const char* shown;
    int record;  // -1: none
    bool turkish = false;
  } cases[] = {
      {{"Alpha", "Holiday", "holiday"}, "HOLIDAY", 1},
      {{"Alpha",
        "Stra\xDF"
        "e"},
       "strasse",
       1},
      {{"Alpha", "Strasse"},
       "STRA\xDF"
       "E",
       1},
      {{"Alpha", "Co\xADop"}, "coop", 1},
      {{"IST", "ist"}, "ist", 1, true},
      {{"Alpha", "Alphabet"}, "Alph", -1},
  };
  // Each case must give the same record with both settings of the fake's comparison.
  for (bool asciiFoldsAlike : {true, false})
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.shown) + (asciiFoldsAlike ? ", ASCII by its upper case" : ""));
      // A fixture of its own for each case, so that no lines, combo entries or indexes carry over
      // from the one before.
      AppFixture f;
      f.fake.text.turkish = c.turkish;
      f.fake.text.asciiFoldsAlike = asciiFoldsAlike;
      Lines file;
      for (const std::string& header : c.headers)
        file.insert(file.end(), {"*" + header, ":enddir", ":endcol"});
      f.fake.files.Put(AppFixture::kDatabase, JoinLines(file));
      LoadCollectionDatabase(f.collections);
      f.state.Combo.SetText(c.shown);
      LocateCollection(f.collections);
      EXPECT_EQ(f.state.CurCollectionLine, c.record < 0 ? -1 : 3 * c.record);
    }
}

TEST_F(CollectionDatabaseTest, AnythingButTheShownRecordComesBackByteForByte) {
  // LF line ends, lines outside records, marker look-alikes, no break after the last line.
  const std::string file =
      "; kept as it is\n"
      "*Shown\n:EndDir\n:enddir \n:enddir\nC:\\b.png\nC:\\a.png\n:endcol\n"
      "between records\n\n"
      "*Other \xE9t\xE9\nD:\\F2\nD:\\F1\n:enddir\n:endcol";
  PutDatabase(file);
  LoadCollectionDatabase(collections);
  // The combo is sorted, so "Shown" comes after "Other" although its record is first in the file;
  // the index has to be looked up.
  Show(state.Combo.IndexOfNoCase("shown"));
  EXPECT_EQ(Folders(), (Lines{":EndDir", ":enddir "}));  // not markers, so folder lines
  StoreCollection(collections);
  SaveCollectionDatabase(collections);
  // Other's folders stand as F2, F1 and must stay so: a rewrite would sort them, which shows that
  // this record was not rewritten. Only the line breaks change.
  std::string want = file;
  // Each LF becomes two characters, so the search moves on by two. A smaller step would find the
  // LF just inserted and never end.
  for (std::size_t at = 0; (at = want.find('\n', at)) != std::string::npos; at += 2)
    want.replace(at, 1, "\r\n");
  // The last line had no break; the save ends every line with one.
  want += "\r\n";
  EXPECT_EQ(Saved(), want);
}

TEST_F(CollectionDatabaseTest, WriteBackSortsFoldersAndKeepsPictureOrder) {
  PutDatabase(Lines{"*A", ":enddir", ":endcol", "*B", ":enddir", "C:\\keep.jpg", ":endcol"});
  Start();
  // Added in the order Zoo, Ant, with paths that sort the other way from their captions: the
  // write-back puts C:\y\Ant first, so it sorts by caption and not by path. The pictures 2.jpg and
  // 1.jpg keep the order they were added in.
  state.ListView2.Add("C:\\x\\Zoo");
  state.ListView2.Add("C:\\y\\Ant");
  state.ListView1.Add({"2.jpg", "C:\\2.jpg"});
  state.ListView1.Add({"1.jpg", "C:\\1.jpg"});
  StoreCollection(collections);
  EXPECT_EQ(state.CollectionList.Lines(),
            (Lines{"*A", "C:\\y\\Ant", "C:\\x\\Zoo", ":enddir", "C:\\2.jpg", "C:\\1.jpg", ":endcol",
                   "*B", ":enddir", "C:\\keep.jpg", ":endcol"}));
}

TEST_F(CollectionDatabaseTest, DamagedRecordsNeverReachIntoTheNextRecord) {
  // The cases pin down where a record ends: at its first :endcol, or failing that at the next
  // header or the end of the text. Without an :enddir before that end, its lines count as pictures
  // and it has no folders. The store writes both markers back. In the wrong-order case the record
  // is just "*A" and ":endcol", so the ":enddir" and "C:\a.jpg" after it belong to no record and
  // stay where they are.
  struct Case {
    const char* what;
    Lines file;
    Lines folders, pictures;
    Lines afterStore;  // with one picture "C:\new.jpg" added
  } cases[] = {
      {"no :endcol",
       {"*A", "C:\\F", ":enddir", "C:\\a.jpg", "*B", ":enddir", "C:\\b.jpg", ":endcol"},
       {"C:\\F"},
       {"C:\\a.jpg"},
       {"*A", "C:\\F", ":enddir", "C:\\a.jpg", "C:\\new.jpg", ":endcol", "*B", ":enddir",
        "C:\\b.jpg", ":endcol"}},
      {"no :enddir",
       {"*A", "C:\\a.jpg", ":endcol", "*B", ":enddir", ":endcol"},
       {},
       {"C:\\a.jpg"},
       {"*A", ":enddir", "C:\\a.jpg", "C:\\new.jpg", ":endcol", "*B", ":enddir", ":endcol"}},
      {"no markers at the end of the file",
       {"*B", ":enddir", ":endcol", "*A", "C:\\a.jpg"},
       {},
       {"C:\\a.jpg"},
       {"*B", ":enddir", ":endcol", "*A", ":enddir", "C:\\a.jpg", "C:\\new.jpg", ":endcol"}},
      {"no :enddir, lines between its :endcol and the next header",
       {"*A", "C:\\p1.jpg", ":endcol", "outside note", "*B", ":enddir", ":endcol"},
       {},
       {"C:\\p1.jpg"},
       {"*A", ":enddir", "C:\\p1.jpg", "C:\\new.jpg", ":endcol", "outside note", "*B", ":enddir",
        ":endcol"}},
      {"markers in the wrong order: the record ends at its :endcol",
       {"*A", ":endcol", ":enddir", "C:\\a.jpg", "*B", ":enddir", ":endcol"},
       {},
       {},
       {"*A", ":enddir", "C:\\new.jpg", ":endcol", ":enddir", "C:\\a.jpg", "*B", ":enddir",
        ":endcol"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AppFixture f;
    f.fake.files.Put(kDatabase, JoinLines(c.file));
    LoadCollectionDatabase(f.collections);
    f.state.Combo.SetItemIndex(f.state.Combo.IndexOfNoCase("A"));
    LocateCollection(f.collections);
    LoadCollection(f.collections);
    Lines folders, pictures;
    for (const auto& e : f.state.ListView2.Items()) folders.push_back(e.path);
    for (const auto& e : f.state.ListView1.Items()) pictures.push_back(e.path);
    EXPECT_EQ(folders, c.folders);
    EXPECT_EQ(pictures, c.pictures);
    // Makes the record longer, so the store must insert lines; with a wrong end index it would
    // overwrite or swallow lines of the next record.
    f.state.ListView1.Add({"new.jpg", "C:\\new.jpg"});
    StoreCollection(f.collections);
    EXPECT_EQ(f.state.CollectionList.Lines(), c.afterStore);
  }
}

TEST_F(CollectionDatabaseTest, FileWithoutCollectionsGetsTheDefaultAfterItsOwnLines) {
  PutDatabase("just a note\r\n\r\n");
  Start();
  EXPECT_EQ(state.Combo.Items(), Lines{"My Wallpaper Collection"});
  EXPECT_EQ(state.CurCollectionLine, 2);
  StoreCollection(collections);
  SaveCollectionDatabase(collections);
  EXPECT_EQ(Saved(), "just a note\r\n\r\n*My Wallpaper Collection\r\n:enddir\r\n:endcol\r\n");
}

TEST_F(CollectionDatabaseTest, AFailedSaveLeavesThePreviousDatabaseIntact) {
  const std::string before = "*Mine\r\n:enddir\r\nC:\\old.jpg\r\n:endcol\r\n";
  PutDatabase(before);
  Start();
  state.ListView1.Add({"new.jpg", "C:\\new.jpg"});
  StoreCollection(collections);
  // The failure is set on the .tmp name: the new text goes there first, and the database is
  // replaced only once that write has succeeded. A write that breaks off therefore costs neither
  // the old file nor leaves a partial one behind.
  const std::string fresh = FakeFileSystem::Fold(std::string(kDatabase) + ".tmp");
  fake.files.failWriteMidway.insert(fresh);
  EXPECT_THROW(SaveCollectionDatabase(collections), PlatformError);
  EXPECT_EQ(Saved(), before);
  EXPECT_FALSE(fake.files.Has(std::string(kDatabase) + ".tmp"));

  // The failed save leaves CollectionList as it was, so simply saving again writes the edit, with
  // no second store.
  fake.files.failWriteMidway.clear();
  SaveCollectionDatabase(collections);
  EXPECT_EQ(Saved(), "*Mine\r\n:enddir\r\nC:\\old.jpg\r\nC:\\new.jpg\r\n:endcol\r\n");
}

TEST_F(CollectionDatabaseTest, AnUnreadableFileIsNeverWrittenOver) {
  PutDatabase("*Mine\r\n:enddir\r\n:endcol\r\n");
  // The file exists but cannot be read, which must not be taken for a missing file: that would
  // lead to the default collection being written over the user's data.
  fake.files.failRead.insert(FakeFileSystem::Fold(kDatabase));
  EXPECT_THROW(LoadCollectionDatabase(collections), PlatformError);
  EXPECT_TRUE(state.DatabaseUnreadable);
  EXPECT_EQ(state.Combo.Count(), 0);
  LocateCollection(collections);
  EXPECT_EQ(state.CurCollectionLine, -1);
  // Close runs these two calls even after a failed load. With nothing located the store does
  // nothing, and the save must write nothing at all.
  StoreCollection(collections);
  SaveCollectionDatabase(collections);
  EXPECT_EQ(fake.files.writes, 0);
}

TEST_F(CollectionDatabaseTest, NothingLocatedMeansEmptyListsAndNoWriteBack) {
  PutDatabase(Lines{"*A", ":enddir", "C:\\a.jpg", ":endcol"});
  LoadCollectionDatabase(collections);
  // A name without a record sets all three indexes to -1, which the load takes as empty lists and
  // the store as nothing to do.
  state.Combo.SetText("missing");
  LocateCollection(collections);
  EXPECT_EQ(state.CurCollectionLine, -1);
  EXPECT_EQ(state.DirEndLine, -1);
  EXPECT_EQ(state.ColEndLine, -1);
  LoadCollection(collections);
  EXPECT_EQ(state.ListView1.Count(), 0);
  // Fills the picture list and both thumbnail lists, so that a store that went ahead without a
  // located record would show up in one of them.
  state.ListView1.Add({"x.jpg", "C:\\x.jpg"});
  state.ThumbFiles.Add("C:\\cached.jpg");
  state.PendingThumbs.Add("C:\\x.jpg");
  StoreCollection(collections);
  EXPECT_EQ(state.CollectionList.Lines(), (Lines{"*A", ":enddir", "C:\\a.jpg", ":endcol"}));
  // Not even the thumbnail lists are touched.
  EXPECT_EQ(state.ThumbFiles.Lines(), Lines{"C:\\cached.jpg"});
  EXPECT_EQ(state.PendingThumbs.Lines(), Lines{"C:\\x.jpg"});
}

TEST_F(CollectionDatabaseTest, TheCollectionBoxSortsIgnoringCase) {
  PutDatabase(Lines{"*beta", ":enddir", ":endcol", "*Alpha", ":enddir", ":endcol", "*Zeta",
                    ":enddir", ":endcol", "*\xE9t\xE9", ":enddir", ":endcol", "*\xC9T\xC9 2",
                    ":enddir", ":endcol"});
  LoadCollectionDatabase(collections);
  // The 8-bit names come after Zeta, not beside "e" as a dictionary order would have them. Between
  // those two case is ignored, so the shorter name comes first.
  EXPECT_EQ(state.Combo.Items(), (Lines{"Alpha", "beta", "Zeta", "\xE9t\xE9", "\xC9T\xC9 2"}));
}

TEST_F(CollectionDatabaseTest, ASecondLoadShowsOnlyTheSecondCollection) {
  // A has more pictures than B, so entries left over from the first load would show up in B's
  // lists.
  PutDatabase(Lines{"*A", "C:\\FA", ":enddir", "C:\\a1.jpg", "C:\\a2.jpg", ":endcol",  //
                    "*B", "C:\\FB", ":enddir", "C:\\b1.jpg", ":endcol"});
  Start();
  Show(state.Combo.IndexOfNoCase("B"));
  EXPECT_EQ(Folders(), Lines{"C:\\FB"});
  EXPECT_EQ(Pictures(), Lines{"C:\\b1.jpg"});
  Show(state.Combo.IndexOfNoCase("B"));  // the same one again: nothing doubled
  EXPECT_EQ(Folders(), Lines{"C:\\FB"});
  EXPECT_EQ(Pictures(), Lines{"C:\\b1.jpg"});
}

TEST_F(CollectionDatabaseTest, AfterAWriteBackTheSearchFindsTheNextRecordWhereItNowIs) {
  PutDatabase(Lines{"*A", ":enddir", "C:\\a.jpg", ":endcol", "*B", ":enddir", "C:\\b.jpg",
                    ":endcol", "*C", ":enddir", ":endcol"});
  Start();
  ASSERT_EQ(state.CurCollectionLine, 0);
  // Three pictures here and the folder below are the four added lines. The indexes of other
  // records are not kept anywhere, so after a store the next one has to be located afresh.
  for (int i = 0; i < 3; ++i) state.ListView1.Add({"n.jpg", "C:\\n" + std::to_string(i) + ".jpg"});
  state.ListView2.Add("C:\\Folder");
  StoreCollection(collections);  // A grows by four lines: B's header moves from 4 to 8
  Show(state.Combo.IndexOfNoCase("B"));
  EXPECT_EQ(state.CurCollectionLine, 8);
  EXPECT_EQ(Pictures(), Lines{"C:\\b.jpg"});
  state.ListView1.Clear();
  StoreCollection(collections);  // B shrinks by one: C's header moves from 12 to 11
  Show(state.Combo.IndexOfNoCase("C"));
  EXPECT_EQ(state.CurCollectionLine, 11);
  EXPECT_EQ(state.CollectionList[11], "*C");
}

// The reading rule ends the text at the first NUL; the save would drop what follows, so the file
// as it was is kept beside it first.
TEST_F(CollectionDatabaseTest, ASaveThatDropsBytesAfterANulKeepsTheFileAsItWas) {
  // The s suffix makes a std::string with its full length. A plain literal would be cut at the NUL
  // when converted, and the damage would be lost.
  const std::string damaged =
      "*A\r\n:enddir\r\n:endcol\r\n\0*B\r\n:enddir\r\nC:\\b.jpg\r\n:endcol\r\n"s;
  const std::string backup = std::string(kDatabase) + ".bak";
  struct Case {
    // In wantBackup the word "damaged" means the exact bytes of the case's own file; other words
    // are the backup's literal content. A backup is due only if something other than NULs follows
    // the first NUL.
    const char* what;
    std::string file;
    const char* oldBackup;  // null: none
    bool backupNewer;
    const char* wantBackup;  // null: none after the save
  } cases[] = {
      {"no backup yet", damaged, nullptr, false, "damaged"},
      {"an older backup is replaced", damaged, "older", false, "damaged"},
      {"a newer backup stays", damaged, "newer", true, "newer"},
      {"no NUL: no backup", "*A\r\n:enddir\r\n:endcol\r\n", nullptr, false, nullptr},
      {"nothing but NULs after the text: nothing to keep", "*A\r\n:enddir\r\n:endcol\r\n\0\0\0\0"s,
       "older", false, "older"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AppFixture f;
    f.fake.files.Put(kDatabase, c.file);
    if (c.oldBackup) f.fake.files.Put(backup, c.oldBackup);
    // The backup's age is set one tick to either side of the file's, 999 or 1001, because a backup
    // newer than the file is kept and an older one replaced.
    const std::uint64_t fileTime = 1000;
    f.fake.files.SetLastWriteTime(kDatabase, fileTime);
    if (c.oldBackup)
      f.fake.files.SetLastWriteTime(backup, c.backupNewer ? fileTime + 1 : fileTime - 1);
    LoadCollectionDatabase(f.collections);
    EXPECT_EQ(f.state.Combo.Items(), Lines{"A"});  // the reading rule holds
    StoreCollection(f.collections);
    SaveCollectionDatabase(f.collections);
    // The same in every case: the save writes just the text before the NUL, so B's record survives
    // only in the backup.
    EXPECT_EQ(f.fake.files.Get(kDatabase), "*A\r\n:enddir\r\n:endcol\r\n");
    if (!c.wantBackup) {
      EXPECT_FALSE(f.fake.files.Has(backup));
      continue;
    }
    ASSERT_TRUE(f.fake.files.Has(backup));
    EXPECT_EQ(f.fake.files.Get(backup),
              std::string(c.wantBackup) == "damaged" ? c.file : c.wantBackup);
    if (std::string(c.wantBackup) == "damaged") {
      EXPECT_EQ(f.fake.files.LastWriteTime(backup), fileTime);  // it keeps the file's age
    }
    EXPECT_FALSE(f.fake.files.Has(backup + ".tmp"));
  }
}

TEST_F(CollectionDatabaseTest, ABackupThatCannotBeMadeLeavesTheDamagedFileUnsaved) {
  const std::string damaged = "*A\r\n:enddir\r\n:endcol\r\n\0*B\r\n:enddir\r\n:endcol\r\n"s;
  PutDatabase(damaged);
  // Fails the backup's own temporary file. The backup comes before the database is written, so the
  // save throws while the damaged file still holds all its bytes.
  fake.files.failWrite.insert(std::string(kDatabase) + ".bak.tmp");
  Start();
  StoreCollection(collections);
  EXPECT_THROW(SaveCollectionDatabase(collections), PlatformError);
  EXPECT_EQ(Saved(), damaged);
  EXPECT_FALSE(fake.files.Has(std::string(kDatabase) + ".bak"));
  EXPECT_FALSE(fake.files.Has(std::string(kDatabase) + ".bak.tmp"));
}

}  // namespace
}  // namespace velmora

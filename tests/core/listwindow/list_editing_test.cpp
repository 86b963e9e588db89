/*
 * Checks the wallpaper list's editing commands: selecting the next or previous entry, moving,
 * removing, adding, dropping, and deleting a file from disk. The fixture fills the real list model
 * from a short text, runs one editor command, and reads the list back as the same kind of text. It
 * also listens to the model, so tests can check the order of events and not just the final list.
 * Dialog answers and files come from fakes, and answers must be queued before the command that
 * asks for them.
 */
#include "listwindow/list_editing.h"

#include <gtest/gtest.h>

#include <sstream>

#include "app/app_root.h"
#include "imaging/picture_formats.h"
#include "platform/fake/fake_code_page.h"
#include "support/app_fixture.h"

namespace velmora {
namespace {

// Lists are written as "A B* C" (star = selected); entry X has the path "C:\X".
class ListEditingTest : public ::testing::Test, public AppFixture, public WallpaperListListener {
 protected:
  // Registering in the constructor body means that the events vector already exists when the first
  // event arrives.
  ListEditingTest() : editor(ListEditorParts(state, view)) { state.ListView1.AddListener(this); }
  // The list is inherited and outlives this class's members, so it must not keep a listener whose
  // events vector is gone.
  ~ListEditingTest() override { state.ListView1.RemoveListener(this); }

  // Appends to what the list already holds, so a test that fills it twice must clear it first. An
  // empty text adds nothing.
  void Fill(const std::string& spec) {
    std::istringstream in(spec);
    std::string word;
    while (in >> word) {
      const bool on = word.back() == '*';
      if (on) word.pop_back();
      const int i = state.ListView1.Add({word, "C:\\" + word});
      if (on) state.ListView1.SetSelected(i, true);
    }
    // Drops the events raised by the filling itself, so that a test sees only those of the command
    // it runs.
    events.clear();
  }
  // The reverse of Fill, which lets whole lists be compared as one string; captions must hold no
  // spaces for the text to stay unambiguous.
  std::string Shown() const {
    std::string out;
    for (const WallpaperEntry& e : state.ListView1.Items()) {
      if (!out.empty()) out += ' ';
      out += e.caption + (e.selected ? "*" : "");
    }
    return out;
  }

  void EntryInserted(int index) override {
    // Looks the caption up in the model, so the entry has to be in the list by the time the event
    // is raised.
    events.push_back("insert " + state.ListView1.Item(index).caption);
  }
  void EntryDeleted(const WallpaperEntry& entry, int index) override {
    events.push_back("delete " + entry.caption + " at " + std::to_string(index));
  }
  // Adds the moving flag as it stands during the event, because it is cleared again by the time
  // the command returns.
  void EntrySelected(int index, bool selected) override {
    events.push_back("select " + std::to_string(index) + (selected ? " on" : " off") +
                     (state.MovingItems ? " moving" : ""));
  }

  WallpaperListEditor editor;
  std::vector<std::string> events;
};

using Strings = std::vector<std::string>;

struct ButtonCase {
  const char* name;
  void (WallpaperListEditor::*click)();
  const char* before;
  const char* after;
};

// Next and previous start from the first selected entry: with 2, 4 and 7 selected, next leaves
// only 3. A block that touches the edge turns over instead of standing still. For A* B* C* D, A
// cannot rise, B passes A, then C passes A, giving B* C* A* D. Moving down works from the bottom,
// so a block in the middle keeps its order.
TEST_F(ListEditingTest, ButtonsGiveTheListsOfTheTable) {
  const ButtonCase cases[] = {
      {"next on empty", &WallpaperListEditor::SelectNext, "", ""},
      {"previous on empty", &WallpaperListEditor::SelectPrevious, "", ""},
      {"remove on empty", &WallpaperListEditor::RemoveSelected, "", ""},
      {"move up on empty", &WallpaperListEditor::MoveSelectedUp, "", ""},
      {"move down on empty", &WallpaperListEditor::MoveSelectedDown, "", ""},
      {"next, none selected", &WallpaperListEditor::SelectNext, "A B C", "A* B C"},
      {"previous, none selected", &WallpaperListEditor::SelectPrevious, "A B C", "A B C"},
      {"next on the last", &WallpaperListEditor::SelectNext, "A B C*", "A B C*"},
      {"previous on the first", &WallpaperListEditor::SelectPrevious, "A* B C", "A* B C"},
      {"next from several", &WallpaperListEditor::SelectNext, "0 1 2* 3 4* 5 6 7*",
       "0 1 2 3* 4 5 6 7"},
      {"previous from several", &WallpaperListEditor::SelectPrevious, "0 1 2* 3 4*", "0 1* 2 3 4"},
      {"remove two of five", &WallpaperListEditor::RemoveSelected, "A B* C D* E", "A C E"},
      {"remove adjacent", &WallpaperListEditor::RemoveSelected, "A* B* C", "C"},
      {"remove nothing selected", &WallpaperListEditor::RemoveSelected, "A B", "A B"},
      {"move up, two apart", &WallpaperListEditor::MoveSelectedUp, "A B* C D*", "B* A D* C"},
      {"move up, block at the top", &WallpaperListEditor::MoveSelectedUp, "A* B* C", "B* A* C"},
      {"move up, three at the top", &WallpaperListEditor::MoveSelectedUp, "A* B* C* D",
       "B* C* A* D"},
      {"move down, block at the bottom", &WallpaperListEditor::MoveSelectedDown, "A B* C*",
       "A C* B*"},
      {"move down, the first", &WallpaperListEditor::MoveSelectedDown, "A* B C", "B A* C"},
      {"move down, block in the middle", &WallpaperListEditor::MoveSelectedDown, "A B* C* D",
       "A D B* C*"},
  };
  for (const ButtonCase& c : cases) {
    // The fixture is shared by all rows of the table, so each starts from an emptied list.
    state.ListView1.Clear();
    Fill(c.before);
    (editor.*c.click)();
    EXPECT_EQ(Shown(), c.after) << c.name;
  }
}

TEST_F(ListEditingTest, RemoveDeletesFromTheTopDownAndCountsInTheCaption) {
  EXPECT_EQ(editor.Caption(), "Wallpaper List");
  Fill("A B* C D* E");
  EXPECT_EQ(editor.Caption(), "Wallpaper List - 5 images");
  editor.RemoveSelected();
  // D stood at 3 but is reported at 2, because B had already been taken out before it.
  EXPECT_EQ(events, (Strings{"delete B at 1", "delete D at 2"}));
  EXPECT_EQ(editor.Caption(), "Wallpaper List - 3 images");
  EXPECT_EQ(view.listCaption, "Wallpaper List - 3 images");
  for (int i = 0; i < 3; ++i) state.ListView1.SetSelected(i, true);
  editor.RemoveSelected();
  // An emptied list shows a count of 0, unlike the list never filled, whose caption has no count.
  EXPECT_EQ(view.listCaption, "Wallpaper List - 0 images");
}

TEST_F(ListEditingTest, NextRaisesTheSelectEventOncePerChangedFlag) {
  Fill("A B* C D*");
  editor.SelectNext();
  // The old selection is cleared before the new one is set, and entries whose flag stays the same
  // raise no event.
  EXPECT_EQ(events, (Strings{"select 1 off", "select 3 off", "select 2 on"}));
}

TEST_F(ListEditingTest, MovedEntriesAreNewSelectedEntriesAndTheCountStays) {
  Fill("A B* C D*");
  // The serial identifies an entry: A, which is only passed over, must keep its own, while the
  // moved B must get a new one.
  const std::uint64_t passed = state.ListView1.Item(0).serial;
  const std::uint64_t moved = state.ListView1.Item(1).serial;
  editor.MoveSelectedUp();
  EXPECT_EQ(Shown(), "B* A D* C");
  // The copy goes in before the old entry is deleted, and the delete event gives the index from
  // before that insertion, 1 for B and 3 for D.
  EXPECT_EQ(events, (Strings{"insert B", "delete B at 1", "select 0 on moving", "insert D",
                             "delete D at 3", "select 2 on moving"}));
  EXPECT_EQ(state.ListView1.Item(1).serial, passed);
  EXPECT_NE(state.ListView1.Item(0).serial, moved);
  EXPECT_FALSE(state.MovingItems);
  EXPECT_EQ(editor.Caption(), "Wallpaper List - 4 images");
  EXPECT_EQ(state.ListView1.FindItemByPath("C:\\B"), 0);
  EXPECT_EQ(state.ListView1.FindItemByPath("C:\\A"), 1);
}

// "\x83\x5C" is one character of code page 932 whose trail byte is 0x5C.
TEST_F(ListEditingTest, AddedPicturesAreCaptionedByTheirWholeNameUnderADoubleByteCodePage) {
  const FakeAnsiCodePage japanese(932);
  // The byte 0x5C is also the path separator. A plain byte search for the last one would cut the
  // first name inside its first character, whereas in the second path the folder ends with that
  // byte and a real separator follows.
  fake.dialogs.pictureAnswers.push_back(
      {"C:\\p\\\x83\x5C\x83\x74\x83\x67.jpg", "C:\\\x95\x5C\\a.png"});
  editor.AddChosenPictures(ListSender::Add);
  EXPECT_EQ(Shown(), "\x83\x5C\x83\x74\x83\x67.jpg a.png");
}

TEST_F(ListEditingTest, AddAppendsAndInsertPlacesBeforeTheFirstSelectedWhichStaysSelected) {
  Fill("0 1 2 3 4 5* 6 7*");
  // The last path has a drive but no backslash: its caption must still lose the drive, while the
  // stored path stays whole.
  fake.dialogs.pictureAnswers.push_back({"C:\\p\\X.jpg", "C:\\p\\Y.jpg", "D:Z.png"});
  editor.AddChosenPictures(ListSender::Insert);
  // The three new entries go in at index 5 in the order chosen, which pushes the selected 5 to
  // index 8.
  EXPECT_EQ(Shown(), "0 1 2 3 4 X.jpg Y.jpg Z.png 5* 6 7*");
  EXPECT_EQ(state.ListView1.Item(7).path, "D:Z.png");
  EXPECT_EQ(fake.dialogs.log.back(), "open many");
  EXPECT_EQ(fake.dialogs.lastFilter, PictureFilterText());

  fake.dialogs.pictureAnswers.push_back({"C:\\p\\X.jpg"});  // a duplicate is fine
  editor.AddChosenPictures(ListSender::Add);
  EXPECT_EQ(state.ListView1.Count(), 12);
  EXPECT_EQ(state.ListView1.Item(11).path, "C:\\p\\X.jpg");
  // Index 5 holds the same path, so the lookup has to answer with the later of two duplicates.
  EXPECT_EQ(state.ListView1.FindItemByPath("C:\\p\\X.jpg"), 11);
  EXPECT_EQ(state.ListView1.Item(11).imageIndex, -1);
}

// The open dialog offers WebP, HEIF and AVIF files only where a system decoder reads them.
TEST_F(ListEditingTest, TheDialogOffersSystemDecodedFormatsOnlyWithTheirDecoder) {
  // Only avif reaches the filter as an extra, since png and jpg are offered without a system
  // decoder.
  fake.system.pictureDecoders = {"png", "jpg", "avif"};
  fake.dialogs.pictureAnswers.push_back({});
  editor.AddChosenPictures(ListSender::Add);
  EXPECT_EQ(fake.dialogs.lastFilter, PictureFilterText({"avif"}));
  EXPECT_NE(fake.dialogs.lastFilter.find(";*.avif)|"), std::string::npos);
  EXPECT_EQ(fake.dialogs.lastFilter.find("webp"), std::string::npos);
  fake.dialogs.pictureAnswers.push_back({"C:\\p\\a.avif"});
  editor.AddChosenPictures(ListSender::Add);
  EXPECT_EQ(Shown(), "a.avif");
  // The dialog was opened twice, so the answer about decoders has to be kept after the first
  // query.
  EXPECT_EQ(fake.system.decoderQueries, 1);
}

TEST_F(ListEditingTest, InsertWithNothingSelectedAppends) {
  Fill("A B");
  fake.dialogs.pictureAnswers.push_back({"C:\\X", "C:\\Y"});
  editor.AddChosenPictures(ListSender::Insert);
  EXPECT_EQ(Shown(), "A B X Y");
}

TEST_F(ListEditingTest, ACancelledOrOverfullDialogChangesNothing) {
  Fill("A B*");
  // An empty answer stands for a cancelled dialog.
  fake.dialogs.pictureAnswers.push_back({});
  editor.AddChosenPictures(ListSender::Add);
  // Three files against a limit of two: the whole choice is refused, not cut to the first two.
  fake.dialogs.maxPictures = 2;
  fake.dialogs.messageAnswers = {DialogAnswer::Ok};
  fake.dialogs.pictureAnswers.push_back({"C:\\X", "C:\\Y", "C:\\Z"});
  editor.AddChosenPictures(ListSender::Add);
  EXPECT_EQ(Shown(), "A B*");
  EXPECT_TRUE(events.empty());
  ASSERT_EQ(fake.dialogs.log.size(), 3u);
  // The log holds both openings and then the message; rfind from position 0 compares only the
  // beginning of the text.
  EXPECT_EQ(fake.dialogs.log[2].rfind("message Velmora: Too many files", 0), 0u)
      << fake.dialogs.log[2];
}

TEST_F(ListEditingTest, DroppedNamesEnterAtTheFirstSelectedEntryCutAt255Characters) {
  // 3 + 300 + 4 = 307 characters, so the cut at 255 takes the extension away as well.
  const std::string longName = "C:\\" + std::string(300, 'n') + ".jpg";
  state.ListView1.Add({"A", "C:\\A"});
  // Neither folders nor other file types are filtered out on dropping, and with nothing selected
  // the names are appended.
  editor.AddDroppedFiles({"C:\\one.jpg", "C:\\folder", "C:\\notes.txt"});
  EXPECT_EQ(Shown(), "A one.jpg folder notes.txt");
  state.ListView1.SetSelected(1, true);
  editor.AddDroppedFiles({longName, "C:\\A"});
  EXPECT_EQ(state.ListView1.Item(1).path, longName.substr(0, 255));
  EXPECT_EQ(state.ListView1.Item(2).path, "C:\\A");
  // one.jpg was selected at index 1 and the two dropped names went in before it, so it is now at 3
  // and still selected.
  EXPECT_TRUE(state.ListView1.Item(3).selected);
  EXPECT_EQ(editor.Caption(), "Wallpaper List - 6 images");
}

TEST_F(ListEditingTest, DeleteFileAsksNamingTheFileThenRecyclesTheFirstSelectedOnly) {
  fake.files.Put("C:\\A", "a");
  fake.files.Put("C:\\B", "b");
  Fill("A B* C*");
  // The answers are used in order: the first call is refused and leaves the file, the second
  // recycles it.
  fake.dialogs.messageAnswers = {DialogAnswer::No, DialogAnswer::Yes};
  editor.DeleteSelectedFile();
  EXPECT_TRUE(fake.files.IsFile("C:\\B"));
  editor.DeleteSelectedFile();
  EXPECT_FALSE(fake.files.IsFile("C:\\B"));
  EXPECT_EQ(fake.files.recycled, std::vector<std::string>{"C:\\B"});
  EXPECT_TRUE(fake.files.IsFile("C:\\A"));
  EXPECT_EQ(fake.dialogs.log.back(),
            "message Confirm File Deletion: Are you sure you want to delete this file from your "
            "disk?\nC:\\B");
  EXPECT_EQ(Shown(), "A B* C*");  // the entry stays

  fake.dialogs.messageAnswers = {DialogAnswer::Yes};
  editor.DeleteSelectedFile();  // B's file is gone: nothing happens
  EXPECT_EQ(fake.files.recycled.size(), 1u);
  state.ListView1.Clear();
  // Even with Yes waiting, no selection means nothing to delete; the question then ends without a
  // file name.
  fake.dialogs.messageAnswers = {DialogAnswer::Yes};
  editor.DeleteSelectedFile();  // nothing selected
  EXPECT_EQ(fake.dialogs.log.back(),
            "message Confirm File Deletion: Are you sure you want to delete this file from your "
            "disk?");
  EXPECT_TRUE(fake.files.IsFile("C:\\A"));
}

TEST_F(ListEditingTest, DeleteFileWithoutARecycleBinAsksAgainBeforeDeletingForGood) {
  const struct {
    const char* what;
    DialogAnswer second;
    bool kept;
  } cases[] = {{"No keeps the file", DialogAnswer::No, true},
               {"Yes deletes it for good", DialogAnswer::Yes, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    state.ListView1.Clear();
    // Put back for each case, because the Yes case deletes it.
    fake.files.Put("E:\\B", "b");
    fake.files.recycleBin = false;
    state.ListView1.SetSelected(state.ListView1.Add({"B", "E:\\B"}), true);
    // The first Yes answers the usual question, and only the second answer decides whether the
    // file is lost.
    fake.dialogs.messageAnswers = {DialogAnswer::Yes, c.second};
    editor.DeleteSelectedFile();
    EXPECT_EQ(fake.files.IsFile("E:\\B"), c.kept);
    // Holds in both cases: the permanent deletion must not be recorded as recycling.
    EXPECT_TRUE(fake.files.recycled.empty());
    EXPECT_EQ(fake.dialogs.log.back(),
              "message Confirm File Deletion: This drive has no Recycle Bin: the file will be "
              "deleted permanently.\nE:\\B");
  }
}

}  // namespace
}  // namespace velmora

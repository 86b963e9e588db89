/*
 * Drives New, Rename, Delete and switching through TMainForm's handlers and checks that what they
 * touch stays in step: the records in CollectionList, the entries and index of the combo, the
 * current name, and the two thumbnail cache files whose paths follow from the name. FormCreate
 * must run first, since it reads the database and shows the first entry. Answers to dialogs are
 * queued before the command that asks for them. Leaving a collection stores its edits in
 * CollectionList, but the file changes only with a save, as at FormClose. Tests that loop over
 * cases build a new fixture, rig and form for each.
 */
#include "collections/collection_management.h"

#include <gtest/gtest.h>

#include <optional>

#include "app/main_form.h"
#include "base/text_lines.h"
#include "collections/collection_database.h"
#include "collections/name_hash.h"
#include "core/dispatcher.h"
#include "support/app_fixture.h"
#include "support/main_form_rig.h"

namespace velmora {
namespace {

using Lines = std::vector<std::string>;
// The folder the cache paths are built on. It has to match the one the form works with, or files
// put here would not be found by it.
constexpr char kDir[] = "C:\\Velmora\\";

// Records of empty collections, in file order.
Lines Records(const Lines& names) {
  Lines lines;
  for (const std::string& name : names)
    lines.insert(lines.end(), {"*" + name, ":enddir", ":endcol"});
  return lines;
}

// Joins the form to the fixture's own state and view, so a test can act through the form and read
// the result from state.
class CollectionManagementTest : public ::testing::Test, public AppFixture {
 protected:
  CollectionManagementTest() : form(MainFormParts(state, view), rig.Links()) {}

  // The database has to be in place before FormCreate, which loads it and shows the first combo
  // entry.
  void Start(const Lines& database) {
    fake.files.Put(kDatabase, JoinLines(database));
    form.FormCreate();
  }
  void PutCache(const std::string& name, const std::string& tag) {
    fake.files.Put(ThumbCacheNamePath(kDir, name), tag + " names");
    fake.files.Put(ThumbCacheImagePath(kDir, name), tag + " images");
  }
  // What the cache files of `name` hold: "" when neither exists.
  std::string Cache(const std::string& name) const {
    // A bar stands before the images part, so "a|b" means both files exist, "a" the names file
    // alone and "|b" the images file alone.
    const std::string names = ThumbCacheNamePath(kDir, name);
    const std::string images = ThumbCacheImagePath(kDir, name);
    std::string out = fake.files.Has(names) ? fake.files.Get(names) : "";
    if (fake.files.Has(images)) out += "|" + fake.files.Get(images);
    return out;
  }
  Lines Pictures() const {
    Lines out;
    for (const auto& p : state.ListView1.Items()) out.push_back(p.path);
    return out;
  }
  // An empty optional stands for Cancel, which differs from confirming an empty text.
  void AnswerInput(std::optional<std::string> answer) {
    fake.dialogs.inputAnswers.push_back(std::move(answer));
  }

  // Must stay declared before form: members are built in this order, and form's constructor takes
  // rig.Links().
  MainFormRig rig{state, view};
  TMainForm form;
};

TEST_F(CollectionManagementTest, UniqueNamesAreBuiltFromTheWantedName) {
  // A taken name gets the lowest free number from 1 up, always added to the wanted name. With
  // "HOLIDAY" and "holiday 1" taken, "Holiday" and "Holiday 1" both match ignoring case, so the
  // result is "Holiday 2"; the entry "Holiday 1 1" plays no part.
  const struct {
    Lines existing;
    std::string wanted, unique;
  } cases[] = {
      {{}, "Holiday", "Holiday"},
      {{"holiday"}, "Holiday", "Holiday 1"},
      {{"Holiday", "Holiday 1"}, "Holiday", "Holiday 2"},
      {{"Holiday 1"}, "Holiday", "Holiday"},
      {{"Holiday", "Holiday 2"}, "Holiday", "Holiday 1"},
      {{"HOLIDAY", "holiday 1", "Holiday 1 1"}, "Holiday", "Holiday 2"},
      {{"\xC9t\xE9"}, "\xE9T\xC9", "\xE9T\xC9 1"},  // the locale's case rules, not ASCII's
  };
  for (const auto& c : cases) {
    CollectionCombo combo(fake.text);
    for (const std::string& name : c.existing) combo.Add(name);
    EXPECT_EQ(UniqueCollectionName(combo, c.wanted), c.unique) << c.wanted;
  }
}

TEST_F(CollectionManagementTest, NewMakesAnEmptyCollectionUnderItsUniqueNameAndShowsIt) {
  // The database holds Space, then Holiday, but the sorted combo shows Holiday first. For "Cats"
  // the new entry takes index 0, the same index Holiday had, so an unchanged index does not mean
  // an unchanged collection.
  const struct {
    const char* what;
    std::optional<std::string> answer;
    Lines combo;  // afterwards
    std::string shown;
    int comboIndex;
  } cases[] = {
      {"cancel makes nothing", std::nullopt, {"Holiday", "Space"}, "Holiday", 0},
      {"an empty answer makes nothing", "", {"Holiday", "Space"}, "Holiday", 0},
      {"the default answer",
       "New Collection",
       {"Holiday", "New Collection", "Space"},
       "New Collection",
       1},
      {"a taken name gets a number", "HOLIDAY", {"Holiday", "HOLIDAY 1", "Space"}, "HOLIDAY 1", 1},
      {"sorts before the shown entry", "Cats", {"Cats", "Holiday", "Space"}, "Cats", 0},
      {"a pasted line break keeps the first line",
       "Zoo\r\n*Evil",
       {"Holiday", "Space", "Zoo"},
       "Zoo",
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AppFixture fresh;
    MainFormRig freshRig(fresh.state, fresh.view);
    TMainForm freshForm(MainFormParts(fresh.state, fresh.view), freshRig.Links());
    fresh.fake.files.Put(kDatabase, JoinLines({"*Space", ":enddir", ":endcol", "*Holiday",
                                               ":enddir", "C:\\h.jpg", ":endcol"}));
    freshForm.FormCreate();
    // Left unstored on purpose: New has to store it before it shows the empty collection, while a
    // cancelled New has to leave it in the list.
    fresh.state.ListView1.Add({"new.jpg", "C:\\new.jpg"});  // an edit of the shown collection
    fresh.fake.dialogs.inputAnswers.push_back(c.answer);
    freshForm.LMDButton3Click();
    EXPECT_EQ(fresh.fake.dialogs.log.back(), "input Enter Collection Name");
    EXPECT_EQ(fresh.state.Combo.Items(), c.combo);
    EXPECT_EQ(fresh.state.CurCollectionName, c.shown);
    EXPECT_EQ(fresh.state.Combo.Text(), c.shown);
    EXPECT_EQ(fresh.state.CurComboIndex, c.comboIndex);
    EXPECT_EQ(fresh.state.Combo.ItemIndex(), c.comboIndex);
    EXPECT_FALSE(fresh.state.ChangingCollection);
    // No case that makes a collection ends up showing "Holiday", so the name tells the two
    // outcomes apart. Without a new one the list still has h.jpg and new.jpg, hence the count of
    // 2.
    const bool made = c.shown != "Holiday";
    EXPECT_EQ(fresh.state.ListView1.Count(), made ? 0 : 2);
    Lines expected{"*Space", ":enddir", ":endcol", "*Holiday", ":enddir", "C:\\h.jpg"};
    if (made) {
      // Holiday was stored with its edit when it was left; the new record is at the end.
      expected.insert(expected.end(), {"C:\\new.jpg", ":endcol", "*" + c.shown, ":enddir"});
    } else {
      expected.insert(expected.end(), {"C:\\new.jpg"});  // written back at close
    }
    // Closes whichever record was left open above: the new one, or Holiday's.
    expected.push_back(":endcol");
    // Store and save as the close does. After a cancel this is what first brings new.jpg into the
    // record.
    StoreCollection(fresh.collections);
    SaveCollectionDatabase(fresh.collections);
    EXPECT_EQ(SplitLines(fresh.fake.files.Get(kDatabase)), expected);
  }
}

TEST_F(CollectionManagementTest, RenameGivesTheShownCollectionItsNewNameInPlace) {
  // The combo is not sorted again on a rename, so "Zoo" stays at index 0 in front of Space.
  // "HOLIDAY" becomes "HOLIDAY 1" because the collection's own old entry still counts as taken;
  // only the exact same name is left alone.
  const struct {
    const char* what;
    std::optional<std::string> answer;
    std::string name;  // afterwards
  } cases[] = {
      {"cancel changes nothing", std::nullopt, "Holiday"},
      {"an empty answer changes nothing", "", "Holiday"},
      {"the same name changes nothing", "Holiday", "Holiday"},
      {"a case variant is another name's twin", "HOLIDAY", "HOLIDAY 1"},
      {"a taken name gets a number", "space", "space 1"},
      {"sorting elsewhere keeps the place", "Zoo", "Zoo"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AppFixture fresh;
    MainFormRig freshRig(fresh.state, fresh.view);
    TMainForm freshForm(MainFormParts(fresh.state, fresh.view), freshRig.Links());
    fresh.fake.files.Put(kDatabase, JoinLines(Records({"Space", "Holiday"})));
    fresh.fake.files.Put(ThumbCacheNamePath(kDir, "Holiday"), "names");
    fresh.fake.files.Put(ThumbCacheImagePath(kDir, "Holiday"), "images");
    freshForm.FormCreate();
    fresh.fake.dialogs.inputAnswers.push_back(c.answer);
    freshForm.LMDButton13Click();

    EXPECT_EQ(fresh.state.Combo.Items(), (Lines{c.name, "Space"}));
    EXPECT_EQ(fresh.state.Combo.Text(), c.name);
    EXPECT_EQ(fresh.state.Combo.ItemIndex(), 0);
    EXPECT_EQ(fresh.state.CurComboIndex, 0);
    EXPECT_EQ(fresh.state.CurCollectionName, c.name);
    EXPECT_EQ(fresh.state.CollectionList[3], "*" + c.name);
    // The cache files follow the name.
    EXPECT_EQ(fresh.fake.files.Get(ThumbCacheNamePath(kDir, c.name)), "names");
    EXPECT_EQ(fresh.fake.files.Get(ThumbCacheImagePath(kDir, c.name)), "images");
    // If the name did not change, the old path is also the current one and its file must still
    // exist.
    if (c.name != "Holiday") {
      EXPECT_FALSE(fresh.fake.files.Has(ThumbCacheNamePath(kDir, "Holiday")));
    }
  }
}

TEST_F(CollectionManagementTest, RenameNeverReplacesTheNewNamesCacheFiles) {
  // Both names have cache files, so the rename cannot move Holiday's without overwriting those of
  // Cats. It leaves both pairs as they are, and the collection takes its new name all the same.
  PutCache("Holiday", "holiday");
  PutCache("Cats", "cats");  // left by a collection deleted by hand
  Start(Records({"Holiday"}));
  AnswerInput("Cats");
  form.LMDButton13Click();
  EXPECT_EQ(state.CurCollectionName, "Cats");
  EXPECT_EQ(Cache("Cats"), "cats names|cats images");
  EXPECT_EQ(Cache("Holiday"), "holiday names|holiday images");
}

TEST_F(CollectionManagementTest, ARenamedCollectionIsSortedAndFoundUnderItsNewNameAtTheNextStart) {
  PutCache("Aardvark", "aardvark");
  Start(Records({"Aardvark", "Moles"}));
  AnswerInput("Zebras");
  form.LMDButton13Click();
  // Still in the old place for this session; sorting happens when the names are loaded.
  EXPECT_EQ(state.Combo.Items(), (Lines{"Zebras", "Moles"}));
  form.FormClose();

  AppFixture next;
  // Only the files pass to the second session. Its state, view and form are new, so whatever it
  // finds was written by the rename or by FormClose.
  next.fake.files = fake.files;
  MainFormRig nextRig(next.state, next.view);
  TMainForm nextForm(MainFormParts(next.state, next.view), nextRig.Links());
  nextForm.FormCreate();
  EXPECT_EQ(next.state.Combo.Items(), (Lines{"Moles", "Zebras"}));
  next.state.Combo.SetItemIndex(1);
  ShowSelectedCollection(next.collections);
  EXPECT_EQ(next.state.CurCollectionName, "Zebras");
  // The names file made under Aardvark is now reached through the new name, because the rename
  // moved it.
  EXPECT_EQ(next.fake.files.Get(ThumbCacheNamePath(kDir, next.state.Combo.Text())),
            "aardvark names");
}

TEST_F(CollectionManagementTest, RenameWithNoCollectionLocatedChangesNothing) {
  Start(Records({"Holiday"}));
  // With no record behind the shown text, the locate sets the line index to -1. A rename that
  // ignored this would have no header line to change.
  state.Combo.SetText("Gone");  // as when the shown name has no record
  LocateCollection(collections);
  AnswerInput("Other");
  form.LMDButton13Click();
  EXPECT_EQ(state.CollectionList.Lines(), Records({"Holiday"}));
  EXPECT_EQ(state.Combo.Items(), Lines{"Holiday"});
}

TEST_F(CollectionManagementTest, DeleteAnsweredNoChangesNothing) {
  PutCache("Holiday", "holiday");
  Start(Records({"Holiday", "Space"}));
  // The answer has to be queued before the click, because the handler asks within the call.
  fake.dialogs.messageAnswers.push_back(DialogAnswer::No);
  form.LMDButton4Click();
  EXPECT_EQ(fake.dialogs.log.back(),
            "message Confirm Deletion: Are you sure you want to delete this collection?");
  EXPECT_EQ(state.CollectionList.Lines(), Records({"Holiday", "Space"}));
  EXPECT_EQ(Cache("Holiday"), "holiday names|holiday images");
}

TEST_F(CollectionManagementTest, DeleteRemovesTheRecordAndItsCacheAndShowsTheFirstCollection) {
  // A deletion takes the lines from the header to the record's end and leaves the others: in the
  // "note" case four lines go, and "note" and "between" stay. If no collection remains, an empty
  // default one is made, even if the one deleted was the default itself.
  const struct {
    const char* what;
    Lines database;
    int show;  // the combo entry shown before the deletion
    Lines after;
    Lines combo;
  } cases[] = {
      {"a middle record",
       Records({"Cats", "Holiday", "Space"}),
       1,
       Records({"Cats", "Space"}),
       {"Cats", "Space"}},
      {"the only one",
       Records({"Holiday"}),
       0,
       Records({"My Wallpaper Collection"}),
       {"My Wallpaper Collection"}},
      {"the only one, the default",
       Records({"My Wallpaper Collection"}),
       0,
       Records({"My Wallpaper Collection"}),
       {"My Wallpaper Collection"}},
      {"lines outside records stay",
       {"note", "*A", ":enddir", "x", ":endcol", "between", "*B", ":enddir", ":endcol"},
       0,
       {"note", "between", "*B", ":enddir", ":endcol"},
       {"B"}},
      {"a record without :endcol ends at the next header",
       {"*A", ":enddir", "x", "*B", ":enddir", ":endcol"},
       0,
       {"*B", ":enddir", ":endcol"},
       {"B"}},
      {"a last record without markers ends at the end",
       {"*B", ":enddir", ":endcol", "*C", "x"},
       1,
       Records({"B"}),
       {"B"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AppFixture fresh;
    MainFormRig freshRig(fresh.state, fresh.view);
    TMainForm freshForm(MainFormParts(fresh.state, fresh.view), freshRig.Links());
    fresh.fake.files.Put(kDatabase, JoinLines(c.database));
    freshForm.FormCreate();
    fresh.state.Combo.SetItemIndex(c.show);
    ShowSelectedCollection(fresh.collections);
    // Kept now because the deletion shows another collection and changes CurCollectionName, while
    // the checks below need the old cache paths.
    const std::string deleted = fresh.state.CurCollectionName;
    fresh.fake.files.Put(ThumbCacheNamePath(kDir, deleted), "names");
    fresh.fake.files.Put(ThumbCacheImagePath(kDir, deleted), "images");
    // An unstored edit of the collection about to go. It must neither be written back into another
    // record nor stay in the list.
    fresh.state.ListView1.Add({"gone.jpg", "C:\\gone.jpg"});
    fresh.fake.dialogs.messageAnswers.push_back(DialogAnswer::Yes);
    freshForm.LMDButton4Click();

    EXPECT_EQ(fresh.state.CollectionList.Lines(), c.after);
    EXPECT_EQ(fresh.state.Combo.Items(), c.combo);
    EXPECT_EQ(fresh.state.CurCollectionName, c.combo[0]);
    EXPECT_EQ(fresh.state.Combo.ItemIndex(), 0);
    EXPECT_EQ(fresh.state.CurComboIndex, 0);
    EXPECT_FALSE(fresh.state.ChangingCollection);
    // The collection shown next is empty in every case, so any picture here would be a leftover of
    // the deleted one.
    EXPECT_EQ(fresh.state.ListView1.Count(), 0);
    EXPECT_GE(fresh.state.CurCollectionLine, 0);
    EXPECT_FALSE(fresh.fake.files.Has(ThumbCacheNamePath(kDir, deleted)));
    EXPECT_FALSE(fresh.fake.files.Has(ThumbCacheImagePath(kDir, deleted)));
  }
}

TEST_F(CollectionManagementTest, NamesWithTheSameHashShareTheirCacheFiles) {
  // The test rests on these two names having equal hashes, so it stops here if the hash function
  // changes. Cache paths depend on the name through its hash, which gives both names one pair of
  // files.
  ASSERT_EQ(NameHash("Summer Beach"), NameHash("Winter Beach"));
  PutCache("Summer Beach", "shared");
  Start(Records({"Summer Beach", "Winter Beach"}));
  fake.dialogs.messageAnswers.push_back(DialogAnswer::Yes);
  form.LMDButton4Click();  // deletes Summer Beach, and with it Winter Beach's cache
  EXPECT_EQ(state.CurCollectionName, "Winter Beach");
  EXPECT_EQ(Cache("Winter Beach"), "");
}

TEST_F(CollectionManagementTest, SwitchStoresTheLeftCollectionAndLoadsTheSelectedOne) {
  // Space is first in the file, but the sorted combo puts Holiday at index 0 and Space at 1, so
  // Holiday is the one shown at the start.
  Start({"*Space", ":enddir", "C:\\s.jpg", ":endcol", "*Holiday", ":enddir", ":endcol"});
  state.ListView1.Add({"h.jpg", "C:\\h.jpg"});
  form.ComboSelect(1);
  EXPECT_EQ(state.CurCollectionName, "Space");
  EXPECT_EQ(state.CurComboIndex, 1);
  EXPECT_EQ(Pictures(), Lines{"C:\\s.jpg"});
  // Nothing has been saved in between, so h.jpg can only come back from CollectionList, where the
  // first switch stored it.
  form.ComboSelect(0);
  EXPECT_EQ(Pictures(), Lines{"C:\\h.jpg"});
  // Each switch has to release the list lock as often as it takes it; a depth above 0 would mean
  // that one was left held.
  EXPECT_EQ(state.ListLock.Depth(), 0);
}

TEST_F(CollectionManagementTest, SelectingTheShownEntryOrDuringACodeChangeDoesNothing) {
  Start(Records({"Holiday", "Space"}));
  state.ListView1.Add({"h.jpg", "C:\\h.jpg"});
  // The view logs "busy" during a switch, so an unchanged count shows that none was started.
  const auto busyCount = [&] { return std::count(view.log.begin(), view.log.end(), "busy"); };
  const auto before = busyCount();
  // The added h.jpg is still unstored, so a store would show up in CollectionList as an extra
  // line.
  form.ComboSelect(0);  // the shown entry: no store, no load
  EXPECT_EQ(state.CollectionList.Lines(), Records({"Holiday", "Space"}));
  EXPECT_EQ(busyCount(), before);

  // Set while code, not the user, changes the combo. A selection reported in that time must be
  // ignored, or the change would start a switch of its own.
  state.ChangingCollection = true;
  form.ComboSelect(1);
  state.ChangingCollection = false;
  EXPECT_EQ(state.CurCollectionName, "Holiday");
  EXPECT_EQ(state.Combo.ItemIndex(), 0);
  EXPECT_EQ(busyCount(), before);
}

TEST_F(CollectionManagementTest, EachKeyboardStepIsOneFullSwitch) {
  Start({"*A", ":enddir", "C:\\a.jpg", ":endcol", "*B", ":enddir", "C:\\b.jpg", ":endcol", "*C",
         ":enddir", "C:\\c.jpg", ":endcol"});
  Lines shown;
  // Starting from A at index 0, the steps go to B, C, back to B and back to A. at(0) throws on an
  // empty list, so a switch that loaded nothing cannot pass unnoticed.
  for (int step : {1, 2, 1, 0}) {
    form.ComboSelect(step);
    shown.push_back(state.CurCollectionName + " " + Pictures().at(0));
  }
  EXPECT_EQ(shown, (Lines{"B C:\\b.jpg", "C C:\\c.jpg", "B C:\\b.jpg", "A C:\\a.jpg"}));
}

TEST_F(CollectionManagementTest, CommandsAskedForInsideAnotherOperationWaitForItToEnd) {
  Start(Records({"A", "B"}));
  // As from the message loop that a collection load lets run: the switch and New wait.
  Dispatch(state, [&] {
    // The outer Dispatch is still running, so this call is only queued. The checks further down
    // see A still shown and no box opened.
    Dispatch(state, [&] { form.ComboSelect(1); });
    AnswerInput("C");
    Dispatch(state, [&] { form.LMDButton3Click(); });
    EXPECT_EQ(state.CurCollectionName, "A");
    EXPECT_EQ(state.Combo.ItemIndex(), 0);
    EXPECT_TRUE(fake.dialogs.log.empty());
  });
  EXPECT_EQ(state.Combo.Items(), (Lines{"A", "B", "C"}));
  // The queue keeps its order. Had New run first, the switch would have come last and B would be
  // shown.
  EXPECT_EQ(state.CurCollectionName, "C");  // the switch to B ran first, then New
  EXPECT_EQ(state.CollectionList.Lines(), Records({"A", "B", "C"}));
}

TEST_F(CollectionManagementTest, NothingRunsOnceTheShutdownHasBegun) {
  Start(Records({"A", "B"}));
  form.FormClose();
  // Taken after FormClose has saved, so any later write by one of the four commands would show as
  // a difference.
  const std::string saved = fake.files.Get(kDatabase);
  form.ComboSelect(1);
  form.LMDButton3Click();
  form.LMDButton13Click();
  form.LMDButton4Click();
  // No answers were queued either: the commands have to stop before they open a box, not after it
  // is answered.
  EXPECT_TRUE(fake.dialogs.log.empty());
  EXPECT_EQ(state.CurCollectionName, "A");
  EXPECT_EQ(fake.files.Get(kDatabase), saved);
}

TEST_F(CollectionManagementTest, TheSessionEndingWhileTheBoxIsUpMakesNothing) {
  Start(Records({"A"}));
  // Runs FormClose while the input box is open. The box still returns "B" afterwards, but by then
  // the database has been saved and the shutdown has begun, so New must check again after the box
  // and drop the answer.
  fake.dialogs.insideCall = [&] { form.FormClose(); };
  AnswerInput("B");
  form.LMDButton3Click();
  EXPECT_EQ(state.Combo.Items(), Lines{"A"});
  EXPECT_EQ(SplitLines(fake.files.Get(kDatabase)), Records({"A"}));
}

}  // namespace
}  // namespace velmora

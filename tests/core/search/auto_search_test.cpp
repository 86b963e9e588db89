// The auto-search buttons and the scan window's results: update brackets, Cancel, the folder list.
#include <gtest/gtest.h>

#include "support/search_fixture.h"

namespace velmora {
namespace {

using Paths = std::vector<std::string>;

struct AutoSearchTest : SearchFixture, testing::Test {
  // A handler as the main window runs it.
  void Click(void (AutoSearchFolders::*handler)()) {
    // Dispatch holds back what the handler throws, so without the check below a failing button
    // would pass unnoticed.
    Dispatch(state, [&] { (folders.*handler)(); });
    EXPECT_EQ(LastDispatchException(), nullptr);
  }
  // Three folders of two pictures each.
  void ThreeFolders() {
    for (const char* folder : {"C:\\A", "C:\\B", "C:\\C"}) {
      Picture(std::string(folder) + "\\1.jpg");
      Picture(std::string(folder) + "\\2.jpg");
      state.ListView2.Add(folder);
    }
  }
  // "Cancel" at the first pump after the wallpaper list has reached `count` entries.
  void CancelAt(int count) {
    pump.onPump = [this, count] {
      // Earlier pumps pass by: with a count of 1 the first picture is kept and the cancel comes
      // before the second is taken.
      if (state.ListView1.Count() < count) return;
      pump.onPump = nullptr;
      search.LMDButton1Click();
    };
  }
};

TEST_F(AutoSearchTest, AddDirectoryListsTheFolderAndScansItInOneUpdate) {
  Picture("C:\\Pics\\photo.JPG");
  fake.dialogs.folderAnswers = {"C:\\Pics"};
  Click(&AutoSearchFolders::AddSearchFolder);
  EXPECT_EQ(fake.dialogs.log, (Paths{"browse Select Directory"}));
  ASSERT_EQ(state.ListView2.Count(), 1);
  EXPECT_EQ(state.ListView2.Item(0).caption, "Pics");
  EXPECT_EQ(view.shownFolders, (Paths{"C:\\Pics"}));
  EXPECT_EQ(Found(), (Paths{"C:\\Pics\\photo.JPG"}));
  EXPECT_EQ(listResets.resets, 1) << "the list repaints once, when the update ends";

  // The same folder again is listed twice and adds no picture.
  fake.dialogs.folderAnswers = {"C:\\Pics"};
  Click(&AutoSearchFolders::AddSearchFolder);
  EXPECT_EQ(Listed(), (Paths{"C:\\Pics", "C:\\Pics"}));
  EXPECT_EQ(state.ListView1.Count(), 1);
}

TEST_F(AutoSearchTest, AddDirectoryOfADriveRootAndACancelledDialog) {
  Picture("C:\\root.bmp");
  // The answers are used in order: the empty one is the cancelled dialog, the drive root comes on
  // the second click.
  fake.dialogs.folderAnswers = {"", "C:\\"};
  Click(&AutoSearchFolders::AddSearchFolder);
  EXPECT_EQ(state.ListView2.Count(), 0);
  EXPECT_TRUE(view.shownFolders.empty());
  EXPECT_EQ(listResets.resets, 0);

  Click(&AutoSearchFolders::AddSearchFolder);
  ASSERT_EQ(state.ListView2.Count(), 1);
  // A root has no name after its backslash, so its caption is empty and only the path tells what
  // to scan.
  EXPECT_EQ(state.ListView2.Item(0).caption, "");
  EXPECT_EQ(state.ListView2.Item(0).path, "C:\\");
  EXPECT_EQ(Found(), (Paths{"C:\\root.bmp"}));
}

TEST_F(AutoSearchTest, CancelDuringAddDirectoryKeepsTheFolderAndWhatWasFound) {
  Picture("C:\\Pics\\a.jpg");
  Picture("C:\\Pics\\b.jpg");
  fake.dialogs.folderAnswers = {"C:\\Pics"};
  CancelAt(1);
  Click(&AutoSearchFolders::AddSearchFolder);
  // The folder is listed before its scan begins, so the cancel leaves it there; the update is
  // still ended, as the one repaint shows.
  EXPECT_EQ(Listed(), (Paths{"C:\\Pics"}));
  EXPECT_EQ(Found(), (Paths{"C:\\Pics\\a.jpg"}));
  EXPECT_EQ(listResets.resets, 1);
}

TEST_F(AutoSearchTest, SearchAllScansEveryFolderInListOrder) {
  ThreeFolders();
  state.ListView2.SetSelected(1, true);
  Click(&AutoSearchFolders::SearchAllFolders);
  EXPECT_EQ(view.shownFolders, (Paths{"C:\\A", "C:\\B", "C:\\C"}));
  EXPECT_EQ(state.ListView1.Count(), 6);
  EXPECT_EQ(listResets.resets, 1);
  Click(&AutoSearchFolders::SearchAllFolders);
  EXPECT_EQ(state.ListView1.Count(), 6) << "a search again adds only what is new";
}

TEST_F(AutoSearchTest, CancelDuringSearchAllStopsAtTheFirstFolderAndEndsTheUpdate) {
  ThreeFolders();
  CancelAt(1);
  Click(&AutoSearchFolders::SearchAllFolders);
  EXPECT_EQ(view.shownFolders, (Paths{"C:\\A"}));
  EXPECT_EQ(Found(), (Paths{"C:\\A\\1.jpg"}));
  // rfind with position 0 can match only at the start, so this asks whether the pattern begins
  // with the first folder's path.
  for (const std::string& pattern : fake.folders.log)
    EXPECT_EQ(pattern.rfind("C:\\A\\", 0), 0u) << pattern << " was listed after the cancel";
  EXPECT_EQ(listResets.resets, 1);

  // A cancel never carries over to the next showing.
  Click(&AutoSearchFolders::SearchAllFolders);
  // The second search finds the five pictures that the first left out.
  EXPECT_EQ(state.ListView1.Count(), 6);
}

TEST_F(AutoSearchTest, TheWindowsResultsDoneCancelledAndCancelAfterTheScan) {
  Picture("C:\\A\\1.jpg");
  EXPECT_EQ(search.ShowModal(), SearchDone) << "no folder set: nothing to scan";
  EXPECT_EQ(state.ListView1.Count(), 0);
  search.FolderToSearch = "C:\\A";
  EXPECT_EQ(search.ShowModal(), SearchDone);
  EXPECT_FALSE(view.timer);

  // Runs when the scan is complete but the window not yet closed: a Cancel at that point still
  // makes the result SearchCancelled.
  view.betweenScanAndTimer = [&] {
    EXPECT_TRUE(view.timer) << "Timer1 closes the window after the scan";
    search.LMDButton1Click();
  };
  EXPECT_EQ(search.ShowModal(), SearchCancelled);
  EXPECT_TRUE(search.CancelRequested);
  // The hook is taken off so the next showing is not cancelled too; that showing clears
  // CancelRequested, which outlives the cancelled one.
  view.betweenScanAndTimer = nullptr;
  EXPECT_EQ(search.ShowModal(), SearchDone);
  EXPECT_FALSE(search.CancelRequested);
}

TEST_F(AutoSearchTest, SearchSelectedScansOnlyTheSelectedFolders) {
  ThreeFolders();
  Click(&AutoSearchFolders::SearchSelectedFolders);
  EXPECT_TRUE(view.shownFolders.empty()) << "nothing selected: no window";
  EXPECT_EQ(state.ListView1.Count(), 0);

  state.ListView2.SetSelected(0, true);
  state.ListView2.SetSelected(2, true);
  Click(&AutoSearchFolders::SearchSelectedFolders);
  EXPECT_EQ(view.shownFolders, (Paths{"C:\\A", "C:\\C"}));
  EXPECT_EQ(state.ListView1.Count(), 4);
}

TEST_F(AutoSearchTest, RemoveDeletesEverySelectedFolderAndKeepsThePictures) {
  for (const char* folder : {"C:\\A", "C:\\B", "C:\\C", "C:\\D", "C:\\E"})
    state.ListView2.Add(folder);
  Picture("C:\\B\\1.jpg");
  Click(&AutoSearchFolders::SearchAllFolders);
  // Indices 1, 2 and 4 are B, C and E. Deleting B moves C to 1 and D to 2, so going on upward with
  // the old indices would delete D and leave C.
  for (int i : {1, 2, 4}) state.ListView2.SetSelected(i, true);
  Click(&AutoSearchFolders::RemoveSearchFolders);
  EXPECT_EQ(Listed(), (Paths{"C:\\A", "C:\\D"}));
  EXPECT_EQ(Found(), (Paths{"C:\\B\\1.jpg"}));
}

TEST_F(AutoSearchTest, ExitDuringAScanEndsItAndRunsOnceTheButtonHasReturned) {
  ThreeFolders();
  std::vector<std::string> log;
  // The exit arrives while the button's handler is still running. RunExclusive keeps it back and
  // returns at once, so "held" is logged first; the scan then stops, the update ends with its one
  // repaint, and the exit runs last.
  pump.onPump = [&] {
    if (state.ListView1.Count() < 1) return;
    pump.onPump = nullptr;
    Dispatch(state, [&] {
      RunExclusive(state, [&] {
        log.push_back("exit after " + std::to_string(listResets.resets) + " repaint(s)");
      });
    });
    log.push_back("held");
  };
  Click(&AutoSearchFolders::SearchAllFolders);
  EXPECT_EQ(log, (Paths{"held", "exit after 1 repaint(s)"}));
  EXPECT_EQ(view.shownFolders, (Paths{"C:\\A"}));
  EXPECT_EQ(Found(), (Paths{"C:\\A\\1.jpg"}));
}

TEST(FolderListOrder, SortsByCaptionWhenSetAndWhenAnUpdateEnds) {
  FakeTextCompare text;
  FolderList list(text);
  // The folders are added out of order inside an update; ending it is what sorts them.
  list.BeginUpdate();
  for (const char* path : {"C:\\x\\b", "D:\\B", "C:\\a", "E:\\b", "C:\\", "C:\\c"}) list.Add(path);
  list.EndUpdate();
  const auto captions = [&] {
    std::vector<std::string> out;
    for (const FolderEntry& e : list.Items()) out.push_back(e.caption + "=" + e.path);
    return out;
  };
  // Which of "b" and "B" goes first is asked of the comparison itself, so the test does not fix
  // it. The two entries with caption "b" stand in the order added, which is also their path order.
  const bool lowerFirst = text.Compare("b", "B") < 0;
  EXPECT_EQ(captions(),
            lowerFirst
                ? (Paths{"=C:\\", "a=C:\\a", "b=C:\\x\\b", "b=E:\\b", "B=D:\\B", "c=C:\\c"})
                : (Paths{"=C:\\", "a=C:\\a", "B=D:\\B", "b=C:\\x\\b", "b=E:\\b", "c=C:\\c"}));
  // SetCaption sorts again and returns the entry's new index: the root, renamed from an empty
  // caption to "zz", goes from first to last.
  EXPECT_EQ(list.Item(list.SetCaption(0, "zz")).path, "C:\\");
  EXPECT_EQ(list.Items().back().path, "C:\\");
}

}  // namespace
}  // namespace velmora

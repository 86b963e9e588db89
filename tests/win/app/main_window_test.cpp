// The real main window, in process, over an in-memory platform.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "combo_entries.h"
#include "shell_fixture.h"

namespace velmora {
namespace {

// The tests reach the window, form, model and fake platform through the ShellFixture base.
// GoogleTest builds a new fixture object for each test, so a changed model or a closed form does
// not carry over to the next one.
class MainWindowTest : public ::testing::Test, public ShellFixture {
 protected:
  // GetWindowRect answers in screen coordinates. Mapping from the null window with a count of 2
  // converts both corners, since a RECT is laid out as two POINTs, so the result can be compared
  // with what GroupRect returns.
  RECT ClientRectOf(int id) {
    RECT r{};
    HWND control = window.Control(id);
    ::GetWindowRect(control, &r);
    ::MapWindowPoints(nullptr, window.Handle(), reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  static int Width(const RECT& r) { return r.right - r.left; }
  static int Height(const RECT& r) { return r.bottom - r.top; }
};

// Checks the state that creation alone leaves behind: no message loop has run and nothing has
// shown the window yet.
TEST_F(MainWindowTest, CreationRunsFormCreateAndShowsTheFirstCollection) {
  ASSERT_NE(window.Handle(), nullptr);
  EXPECT_FALSE(::IsWindowVisible(window.Handle()));
  EXPECT_TRUE(form.AppMessageInstalled());
  EXPECT_TRUE(views.main.BoundTo(&window));
  EXPECT_TRUE(fake.system.idlePriority);
  HWND combo = window.Control(kIdCombo);
  EXPECT_EQ(::SendMessageA(combo, CB_GETCOUNT, 0, 0), 1);
  EXPECT_EQ(::SendMessageA(combo, CB_GETCURSEL, 0, 0), 0);
  char text[64] = {};
  ::GetWindowTextA(combo, text, sizeof text);
  EXPECT_STREQ(text, "My Wallpaper Collection");
  EXPECT_FALSE(window.TimerEnabled(MainTimer::Timer1));  // on only while a button is lit
  EXPECT_TRUE(window.TimerEnabled(MainTimer::Timer2));   // started by the collection load
  EXPECT_FALSE(window.TimerEnabled(MainTimer::Timer3));
  char caption[32] = {};
  ::GetWindowTextA(window.Handle(), caption, sizeof caption);
  EXPECT_STREQ(caption, "Velmora");
}

// The real box holds the model's names in the model's order, as a screen reader reads them,
// whether they arrive all at once (the start-up fill) or one change at a time.
TEST_F(MainWindowTest, TheCollectionBoxHoldsEveryNameInTheModelsOrder) {
  HWND combo = window.Control(kIdCombo);
  const auto shown = [combo] { return ComboEntries(combo); };
  const auto shownText = [combo] {
    char text[64] = {};
    ::GetWindowTextA(combo, text, sizeof text);
    return std::string(text);
  };
  // "zeta" goes in first and is expected last further down, so the order under test is the
  // model's, not the order of arrival. The names also mix upper and lower case and hold a byte
  // above 0x7F.
  std::vector<std::string> names = {"zeta", "Alpha", "Caf\xE9", "alpha", "beta"};
  // 7919 shares no factor with 3000, so the remainders give each number from 0 to 2999 once, in
  // scattered order: 0, 1919, 838 and so on.
  for (int i = 0; i < 3000; ++i) names.push_back("Collection " + std::to_string(i * 7919 % 3000));
  state.Combo.AddAll({names.begin(), names.end()});
  EXPECT_EQ(shown(), state.Combo.Items());
  // The index is compared with the model's, not with a fixed number: names that sort before the
  // selected one move it down the list, while the text in the box must stay the same.
  EXPECT_EQ(::SendMessageA(combo, CB_GETCURSEL, 0, 0), state.Combo.ItemIndex());
  EXPECT_EQ(shownText(), "My Wallpaper Collection");

  // With the last entry selected, deleting entry 0 shifts the selected index. The box must follow
  // and still show "zeta" after single changes, which take another path than AddAll.
  state.Combo.SetItemIndex(state.Combo.Count() - 1);
  EXPECT_EQ(shownText(), "zeta");
  state.Combo.Add("Middle");
  state.Combo.Delete(0);
  state.Combo.Replace(2, "Renamed");
  EXPECT_EQ(shown(), state.Combo.Items());
  EXPECT_EQ(shownText(), "zeta");
}

TEST_F(MainWindowTest, LayoutHasTheDesignSizesAt96Dpi) {
  // The expected numbers are pixels at 96 DPI, so at another scale the test is skipped instead of
  // failing.
  if (window.Dpi() != 96) GTEST_SKIP() << "display at " << window.Dpi() << " DPI";
  RECT frame{};
  ::GetWindowRect(window.Handle(), &frame);
  EXPECT_EQ(Width(frame), 635);
  EXPECT_EQ(Height(frame), 419);
  // The structure starts zeroed, so the limits read back are the ones the window wrote. From its
  // first size the window can be narrowed by 635 - 613 = 22 pixels but not made lower.
  MINMAXINFO limits{};
  ::SendMessageA(window.Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  EXPECT_EQ(limits.ptMinTrackSize.x, 613);
  EXPECT_EQ(limits.ptMinTrackSize.y, 419);

  RECT client{};
  ::GetClientRect(window.Handle(), &client);
  // These rectangles are taken at the first size and are plain copies, so they still serve as the
  // base for the docking checks after the window has grown.
  const RECT collection = window.GroupRect(MainGroup::Collection);
  const RECT autoSearch = window.GroupRect(MainGroup::AutoSearch);
  const RECT preview = window.GroupRect(MainGroup::Preview);
  const RECT velmora = window.GroupRect(MainGroup::Velmora);
  const RECT list = window.GroupRect(MainGroup::WallpaperList);
  const RECT info = window.GroupRect(MainGroup::ImageInformation);
  EXPECT_EQ(collection.left, 3);
  EXPECT_EQ(collection.top, 3);
  EXPECT_EQ(Width(collection), 231);
  EXPECT_EQ(Height(collection), 55);
  EXPECT_EQ(Height(preview), 181);
  EXPECT_EQ(Height(velmora), 35);
  EXPECT_EQ(velmora.bottom, client.bottom - 3);
  // The auto-search group takes what the fixed heights leave: the client height less 3 pixels of
  // margin at the top and bottom, and 55, 181 and 35 for the other three groups.
  EXPECT_EQ(Height(autoSearch), Height(client) - 6 - 55 - 181 - 35);
  EXPECT_EQ(list.left - collection.right, 7);
  EXPECT_EQ(list.right, client.right - 3);
  EXPECT_EQ(Height(info), 48);
  EXPECT_EQ(info.bottom, list.bottom - 2);

  struct Expected {
    int id;
    RECT group;
    int x, y, width, height;  // relative to the group; -1: not checked
  };
  // Buttons in a row stand one pixel apart. In the collection group the first ends at 4 + 69 = 73
  // and the next starts at 74; that one ends at 159 and the third starts at 160, ending at 229,
  // level with the right edge of the box, 4 + 225.
  const Expected controls[] = {
      {kIdCombo, collection, 4, 14, 225, -1},       {kIdLMDButton3, collection, 4, 36, 69, 16},
      {kIdLMDButton13, collection, 74, 36, 85, 16}, {kIdLMDButton4, collection, 160, 36, 69, 16},
      {kIdLMDButton1, preview, 2, 162, 129, 16},    {kIdLMDButton2, preview, 132, 162, 96, 16},
      {kIdImage, preview, 4 + 2, 12 + 2, 219, 142}, {kIdLMDButton5, velmora, 2, 16, 95, 16},
      {kIdLMDButton9, velmora, 98, 16, 71, 16},     {kIdLMDButton6, velmora, 170, 16, 57, 16},
      {kIdLMDButton7, autoSearch, -1, -1, 131, 16}, {kIdLMDButton11, autoSearch, -1, -1, 91, 16},
      {kIdLMDButton19, list, -1, -1, 53, 16},       {kIdLMDButton20, list, -1, -1, 83, 16},
      {kIdLMDButton15, list, -1, -1, 87, 16},       {kIdFileNameLabel, info, -1, -1, -1, 15},
  };
  for (const Expected& e : controls) {
    const RECT r = ClientRectOf(e.id);
    SCOPED_TRACE(testing::Message() << "control " << e.id);
    // An x of -1 skips the check of y as well, so a control is placed by both coordinates or by
    // neither.
    if (e.x >= 0) {
      EXPECT_EQ(r.left - e.group.left, e.x);
      EXPECT_EQ(r.top - e.group.top, e.y);
    }
    if (e.width > 0) {
      EXPECT_EQ(Width(r), e.width);
    }
    if (e.height > 0) {
      EXPECT_EQ(Height(r), e.height);
    }
  }
  // The strips below the lists: the second button row 16 below the first, on the group's bottom.
  EXPECT_EQ(ClientRectOf(kIdLMDButton10).top - ClientRectOf(kIdLMDButton7).top, 16);
  EXPECT_EQ(ClientRectOf(kIdLMDButton11).bottom, autoSearch.bottom - 2 - 1);
  EXPECT_EQ(ClientRectOf(kIdLMDButton18).top - ClientRectOf(kIdLMDButton19).top, 16);
  EXPECT_EQ(ClientRectOf(kIdListView1).bottom, info.top - 36);

  // Docking: a larger window gives the lists the room, the fixed groups keep their size.
  ::SetWindowPos(window.Handle(), nullptr, 0, 0, 900, 700, SWP_NOMOVE | SWP_NOZORDER);
  // The window grew by 265 pixels in width and 281 in height. The preview keeps its 181, the
  // auto-search group takes all 281, and the wallpaper list view takes all 265.
  EXPECT_EQ(Height(window.GroupRect(MainGroup::Preview)), 181);
  EXPECT_EQ(Height(window.GroupRect(MainGroup::AutoSearch)), Height(autoSearch) + 700 - 419);
  EXPECT_EQ(Width(ClientRectOf(kIdListView1)), Width(list) - 4 + 900 - 635);
}

TEST_F(MainWindowTest, ListViewsAreVirtualViewsOverTheModels) {
  HWND wallpapers = window.Control(kIdListView1);
  HWND folders = window.Control(kIdListView2);
  // A list view with LVS_OWNERDATA stores no rows; it knows their count and asks its parent for
  // the text when it needs it. That is why 100000 entries are practical here.
  EXPECT_TRUE(::GetWindowLongPtrA(wallpapers, GWL_STYLE) & LVS_OWNERDATA);
  EXPECT_EQ(::SendMessageA(folders, LVM_GETCOLUMNWIDTH, 0, 0), window.Scale(100));
  EXPECT_EQ(::SendMessageA(folders, LVM_GETCOLUMNWIDTH, 1, 0), window.Scale(1000));

  // The additions are bracketed as one update, and the count is read from the control after
  // EndUpdate.
  state.ListView1.BeginUpdate();
  for (int i = 0; i < 100000; ++i) {
    std::string name = std::to_string(i);
    name += ".jpg";
    state.ListView1.Add({name, "C:\\" + name});
  }
  state.ListView1.EndUpdate();
  EXPECT_EQ(::SendMessageA(wallpapers, LVM_GETITEMCOUNT, 0, 0), 100000);
  char text[64] = {};
  LVITEMA item{};
  // Column 1 holds the full path. Asking for the last of the 100000 rows shows that the text comes
  // from the matching model entry.
  item.iSubItem = 1;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  ::SendMessageA(wallpapers, LVM_GETITEMTEXTA, 99999, reinterpret_cast<LPARAM>(&item));
  EXPECT_STREQ(text, "C:\\99999.jpg");

  // Added as b, then a, yet row 0 reads "a": the folder model sorts its entries, and column 0
  // shows the last part of the path without "C:\".
  state.ListView2.Add("C:\\b");
  state.ListView2.Add("C:\\a");
  EXPECT_EQ(::SendMessageA(folders, LVM_GETITEMCOUNT, 0, 0), 2);
  item.iSubItem = 0;
  ::SendMessageA(folders, LVM_GETITEMTEXTA, 0, reinterpret_cast<LPARAM>(&item));
  EXPECT_STREQ(text, "a");

  // Selection both ways: the user's clicks reach the model, the logic's choices the view.
  LVITEMA state1{};
  // The mask names the state bits that the message may change; without it the selected bit in
  // state would be ignored.
  state1.stateMask = LVIS_SELECTED;
  state1.state = LVIS_SELECTED;
  ::SendMessageA(wallpapers, LVM_SETITEMSTATE, 5, reinterpret_cast<LPARAM>(&state1));
  EXPECT_TRUE(state.ListView1.Item(5).selected);
  state.ListView1.SetSelected(7, true);
  EXPECT_EQ(::SendMessageA(wallpapers, LVM_GETITEMSTATE, 7, LVIS_SELECTED), LVIS_SELECTED);
  // A zero state under the same mask clears the selection, and item -1 applies it to all rows.
  // Rows 5 and 7 were selected from opposite sides, one through the control and one through the
  // model, and both must end up cleared in the model.
  state1.state = 0;
  ::SendMessageA(wallpapers, LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                 reinterpret_cast<LPARAM>(&state1));
  EXPECT_FALSE(state.ListView1.Item(5).selected);
  EXPECT_FALSE(state.ListView1.Item(7).selected);
}

// WM_CLOSE sent directly ends the program, unlike the SC_CLOSE command of the title bar, which
// hides the window in the tray. The window is shown first so that the later check for a hidden
// window means something.
TEST_F(MainWindowTest, CloseSentStraightToTheWindowRunsTheShutdownOnce) {
  window.ShowMainWindow();
  ::SendMessageA(window.Handle(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(form.Closed());
  EXPECT_FALSE(::IsWindowVisible(window.Handle()));
  EXPECT_EQ(fake.files.Get(kDatabase), "*My Wallpaper Collection\r\n:enddir\r\n:endcol\r\n");
  ::SendMessageA(window.Handle(), WM_CLOSE, 0, 0);
  ::SendMessageA(window.Handle(), WM_ENDSESSION, TRUE, 0);
  // The second close and the end of the session arrive after the shutdown has saved, and must not
  // write the database again.
  EXPECT_EQ(fake.files.writes, 1);
  MSG quit{};
  // Taking the quit request out also matters to later tests: left on this thread, it would end the
  // next message loop at once.
  EXPECT_TRUE(::PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

// The system tells every top-level window, the hidden main window included, that the screen
// changed; the DisplayChange timer then runs out about 1 s after the last such message.
TEST_F(MainWindowTest, AScreenChangeReachesTheHiddenWindowAndItsTimerRunsOut) {
  // Takes the place of the real screen-change handler: it starts the timer on a change, stops it
  // when it runs out, and counts both calls.
  struct Recorder : ScreenChangeHandler {
    explicit Recorder(MainFormView& view) : view(view) {}
    void DisplayChanged() override {
      ++changes;
      view.SetTimerEnabled(MainTimer::DisplayChange, true);
    }
    void DisplayChangesSettled() override {
      ++ticks;
      view.SetTimerEnabled(MainTimer::DisplayChange, false);
    }
    MainFormView& view;
    int changes = 0, ticks = 0;
  } recorder(window);
  rig.screen = &recorder;
  ASSERT_FALSE(::IsWindowVisible(window.Handle()));
  // The broadcast calls this thread's own window directly, so the change is counted before the
  // call returns. Other programs' windows get the message too; the 2000 ms limit keeps a hung one
  // from blocking the test.
  DWORD_PTR result = 0;
  ::SendMessageTimeoutA(HWND_BROADCAST, WM_DISPLAYCHANGE, 32, MAKELPARAM(1280, 720),
                        SMTO_ABORTIFHUNG, 2000, &result);
  EXPECT_EQ(recorder.changes, 1);
  EXPECT_TRUE(window.TimerEnabled(MainTimer::DisplayChange));
  const ULONGLONG deadline = ::GetTickCount64() + 5000;
  MSG message;
  // The wait returns on a message or after 50 ms, so the deadline is checked again even when the
  // queue stays empty. Five seconds leave ample room for a timer of about one.
  while (recorder.ticks == 0 && ::GetTickCount64() < deadline) {
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&message);
  }
  EXPECT_EQ(recorder.ticks, 1);
  EXPECT_FALSE(window.TimerEnabled(MainTimer::DisplayChange));
}

TEST_F(MainWindowTest, EndOfSessionSavesWhatTheUserDid) {
  state.ListView1.Add({"a.jpg", "C:\\a.jpg"});
  ::SendMessageA(window.Handle(), WM_ENDSESSION, FALSE, 0);  // the end was cancelled
  EXPECT_FALSE(form.Closed());
  ::SendMessageA(window.Handle(), WM_ENDSESSION, TRUE, 0);
  // The picture is saved by its path alone, between :enddir and :endcol; the caption "a.jpg" is
  // not written.
  EXPECT_EQ(fake.files.Get(kDatabase),
            "*My Wallpaper Collection\r\n:enddir\r\nC:\\a.jpg\r\n:endcol\r\n");
}

TEST_F(MainWindowTest, ResizingAndMaximizingRedrawTheControlsWithTheWindow) {
  window.ShowMainWindow();
  // Each step first paints everything at once, which empties the update regions. No messages are
  // pumped after the size change, so an area found dirty afterwards was invalidated by that
  // change.
  for (int step = 0; step < 2; ++step) {
    ::RedrawWindow(window.Handle(), nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    if (step == 0)
      ::SetWindowPos(window.Handle(), nullptr, 0, 0, window.Scale(800), window.Scale(600),
                     SWP_NOMOVE | SWP_NOZORDER);
    else
      ::ShowWindow(window.Handle(), SW_MAXIMIZE);
    SCOPED_TRACE(step == 0 ? "resized" : "maximized");
    // The preview and the buttons below it move with the bottom edge; the list grows.
    for (int id : {kIdImage, kIdLMDButton1, kIdLMDButton5, kIdListView1, kIdLMDButton12}) {
      RECT dirty{};
      // GetUpdateRect returns zero when nothing is waiting to be painted, which here means that a
      // moved or grown control would not be redrawn.
      EXPECT_TRUE(::GetUpdateRect(window.Control(id), &dirty, FALSE))
          << "control " << id << " keeps its old pixels";
    }
  }
  ::ShowWindow(window.Handle(), SW_RESTORE);
}

// The controls lie over the group boxes that frame them: a redraw of every child (a resize) must
// leave them on top, showing their glyphs and captions rather than the frame's background.
TEST_F(MainWindowTest, ControlsStayVisibleOverTheirGroupBoxesAfterARedrawOfEveryChild) {
  window.ShowMainWindow();
  ::SetWindowPos(window.Handle(), HWND_TOP, 0, 0, window.Scale(800), window.Scale(600), SWP_NOMOVE);
  ::RedrawWindow(window.Handle(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  HDC dc = ::GetDC(window.Handle());
  for (int id : {kIdLMDButton6, kIdLMDButton3, kIdLMDButton19}) {
    const RECT r = ClientRectOf(id);
    std::set<COLORREF> colours;
    // The two-pixel inset leaves out the control's own edge, so its border cannot supply the
    // colours that are counted.
    for (int y = r.top + 2; y < r.bottom - 2; ++y)
      for (int x = r.left + 2; x < r.right - 2; ++x) colours.insert(::GetPixel(dc, x, y));
    // A control covered by the flat background of a group box would give a single colour; a glyph
    // or caption on a button face must give at least three.
    EXPECT_GT(colours.size(), 2u) << "control " << id << " is covered";
  }
  ::ReleaseDC(window.Handle(), dc);
}

}  // namespace
}  // namespace velmora

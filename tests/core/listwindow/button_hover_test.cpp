// The buttons' hover highlight: from button to button, onto other controls, off the window.
#include "listwindow/button_hover.h"

#include <gtest/gtest.h>

#include "support/app_fixture.h"

namespace velmora {
namespace {

struct FakeHoverView : HoverView {
  void RepaintButton(int id) override { repaints.push_back(id); }
  ScreenPoint CursorPos() const override { return cursor; }
  // Left, top, width and height: the right edge is at 100 + 635 = 735 and the bottom at 50 + 419 =
  // 469.
  ScreenBounds MainWindowBounds() const override { return {100, 50, 635, 419}; }
  std::vector<int> repaints;
  ScreenPoint cursor{300, 200};
};

class ButtonHoverTest : public ::testing::Test, public AppFixture {
 protected:
  ButtonHoverTest() : hover(view) { hover.SetView(&hoverView); }
  // The timer must run only while a button is lit, so the tests read it as a sign of that.
  bool Polling() const { return view.TimerEnabled(MainTimer::Timer1); }

  // Declared before hover, which holds a pointer to it, so that it is destroyed after it.
  FakeHoverView hoverView;
  ButtonHover hover;
};

TEST_F(ButtonHoverTest, TheLitButtonFollowsTheMouse) {
  hover.MouseOverControl(1001, true);
  EXPECT_EQ(hover.HotButton(), 1001);
  EXPECT_TRUE(Polling());
  hover.MouseOverControl(1001, true);  // again over it: nothing to paint
  hover.MouseOverControl(1002, true);
  EXPECT_TRUE(hover.Lit(1002));
  EXPECT_FALSE(hover.Lit(1001));
  hover.MouseOverControl(1101, false);  // a list view
  EXPECT_EQ(hover.HotButton(), 0);
  EXPECT_FALSE(Polling());
  // Each change paints the button that goes dark and then the one that lights up; the second move
  // over 1001 adds nothing.
  EXPECT_EQ(hoverView.repaints, (std::vector<int>{1001, 1001, 1002, 1002}));
}

TEST_F(ButtonHoverTest, TheTimerEndsTheHighlightOnceTheMouseIsOffTheWindow) {
  hover.MouseOverControl(1005, true);
  for (ScreenPoint inside : {ScreenPoint{300, 200}, ScreenPoint{100, 50}, ScreenPoint{735, 469}}) {
    hoverView.cursor = inside;  // edges count as inside
    hover.EndHoverOutside();
    EXPECT_EQ(hover.HotButton(), 1005);
  }
  // One pixel past the right edge, with y still inside, so x alone ends the highlight.
  hoverView.cursor = {736, 200};
  hover.EndHoverOutside();
  EXPECT_EQ(hover.HotButton(), 0);
  EXPECT_FALSE(Polling());
  EXPECT_EQ(hoverView.repaints, (std::vector<int>{1005, 1005}));
}

}  // namespace
}  // namespace velmora

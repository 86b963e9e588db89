// The thumbnail frames' points for an entry at a given place and scroll offset.
#include "listwindow/thumbnail_frames.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using Points = std::array<FramePoint, 5>;

// The expected y is top minus originY, so 340 scrolled by 300 lands at 40, just as the unscrolled
// first case does. With the bottom at 400 the frames are drawn for y from -100 to 500, both ends
// included; -150 and 501 give no value, so their y0 is not compared.
TEST(ThumbnailFramesTest, PointsFollowTheEntryAndTheScrollOffset) {
  struct Case {
    const char* name;
    int top, originY;
    bool drawn;
    int y0;
  } cases[] = {
      {"on screen", 40, 0, true, 40},
      {"on screen, scrolled", 340, 300, true, 40},
      {"50 above", 250, 300, true, -50},
      {"150 above", 150, 300, false, 0},
      {"100 above, the last drawn", 200, 300, true, -100},
      {"100 below the bottom", 500, 0, true, 500},
      {"101 below the bottom", 501, 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto f = ThumbnailFramesAt(10, c.top, c.originY, 400, 72, 54);
    ASSERT_EQ(f.has_value(), c.drawn);
    if (!f) continue;
    const int x = 10, y = c.y0;
    EXPECT_EQ(f->ring.Left, x - 2);
    EXPECT_EQ(f->ring.Top, y - 2);
    EXPECT_EQ(f->ring.Right, x + 74);
    EXPECT_EQ(f->ring.Bottom, y + 56);
    // Four corners take five points: the last repeats the first, which closes the outline.
    EXPECT_EQ(f->wide, (Points{{{x - 8, y + 75},
                                {x - 8, y - 8},
                                {x + 79, y - 8},
                                {x + 79, y + 75},
                                {x - 8, y + 75}}}));
    EXPECT_EQ(f->tight, (Points{{{x - 1, y + 54},
                                 {x - 1, y - 1},
                                 {x + 72, y - 1},
                                 {x + 72, y + 54},
                                 {x - 1, y + 54}}}));
  }
}

TEST(ThumbnailFramesTest, TheWideFrameGrowsWithTheDpiAndTheRingsHugTheBox) {
  const auto f = ThumbnailFramesAt(20, 30, 0, 600, 72, 54, 144);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->wide[0], (FramePoint{20 - 12, 30 + 54 + 32}));
  EXPECT_EQ(f->wide[2], (FramePoint{20 + 72 + 11, 30 - 12}));
  EXPECT_EQ(f->tight[1], (FramePoint{19, 29}));
  EXPECT_EQ(f->ring.Left, 18);
  EXPECT_FALSE(ThumbnailFramesAt(20, -151, 0, 600, 72, 54, 144));  // 150 px at 96 DPI
  EXPECT_TRUE(ThumbnailFramesAt(20, -149, 0, 600, 72, 54, 144));
}

}  // namespace
}  // namespace velmora

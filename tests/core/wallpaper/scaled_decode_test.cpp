// Decoding no more than the destination needs: the scale chosen, the full size reported, and a
// scaled change that looks like the full one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "imaging/codec_readers.h"
#include "imaging/picture.h"
#include "support/engine_fixture.h"
#include "support/picture_fixtures.h"

namespace velmora {
namespace {

using namespace fixtures;

// A photo-like RGB picture: smooth colour fields with fine noise.
std::string PhotoJpeg(int width, int height) {
  std::vector<std::uint8_t> rgb;
  rgb.reserve(std::size_t(width) * height * 3);
  std::uint32_t seed = 12345;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      seed = seed * 1103515245 + 12345;
      const int noise = static_cast<int>(seed >> 28) - 8;
      const double fx = double(x) / width, fy = double(y) / height;
      rgb.push_back(static_cast<std::uint8_t>(
          std::clamp(int(128 + 100 * std::sin(fx * 7 + fy * 3)) + noise, 0, 255)));
      rgb.push_back(static_cast<std::uint8_t>(std::clamp(int(255 * fy) + noise, 0, 255)));
      rgb.push_back(static_cast<std::uint8_t>(
          std::clamp(int(128 + 90 * std::cos(fx * fy * 20)) + noise, 0, 255)));
    }
  return JpegFile(width, height, 3, rgb);
}

TEST(ScaledDecode, ChoosesTheSmallestScaleStillAsLargeAsTheDestination) {
  struct Case {
    PictureSize full, draw;
    int denominator;
  } cases[] = {
      {{1000, 1000}, {500, 500}, 2},  // exactly 2x
      {{1000, 1000}, {501, 500}, 1},  // just under 2x on one side
      {{999, 1000}, {500, 500}, 1},   // just under 2x the other way
      {{1000, 1000}, {250, 250}, 4},  // exactly 4x
      {{1000, 1000}, {251, 250}, 2},
      {{1000, 1000}, {125, 125}, 8},
      {{1000, 1000}, {10, 10}, 8},      // nothing beyond 1/8
      {{6000, 4000}, {1921, 1281}, 2},  // a 24 Mpx photo fitted to a 1920 x 1080 screen
      {{6000, 1000}, {1921, 321}, 2},
      {{1000, 1000}, {100, 900}, 1},  // smaller in one direction only
      {{1000, 1000}, {1000, 1000}, 1},
      {{1000, 1000}, {2000, 2000}, 1},  // enlarged
  };
  for (const auto& c : cases)
    EXPECT_EQ(ScaledDecodeDenominator(c.full, c.draw), c.denominator)
        << c.full.width << " x " << c.full.height << " into " << c.draw.width << " x "
        << c.draw.height;
}

TEST(ScaledDecode, JpegDecodesSmallerAndReportsItsFullSize) {
  FakeFileSystem files;
  files.Put("C:\\p\\a.jpg", PhotoJpeg(200, 120));
  struct Case {
    PictureSize draw;
    PictureSize decoded;
  } cases[] = {
      {{50, 30}, {50, 30}},     // 1/4
      {{51, 30}, {100, 60}},    // 1/2
      {{20, 10}, {25, 15}},     // 1/8
      {{101, 60}, {200, 120}},  // just under 2x: full
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.draw.width) + " x " + std::to_string(c.draw.height));
    TPicture picture;
    picture.DrawSize = [&](PictureSize full) {
      EXPECT_EQ(full, (PictureSize{200, 120}));
      return c.draw;
    };
    picture.LoadFromFile(files, "C:\\p\\a.jpg");
    EXPECT_EQ(picture.Width(), 200);
    EXPECT_EQ(picture.Height(), 120);
    EXPECT_EQ(picture.Content().width, c.decoded.width);
    EXPECT_EQ(picture.Content().height, c.decoded.height);
  }
  TPicture whole;
  whole.LoadFromFile(files, "C:\\p\\a.jpg");
  EXPECT_EQ(whole.Content().width, 200u);
}

class ScaledChangeTest : public ::testing::Test, public EngineFixture {
 protected:
  // The wallpaper file made by a change of the picture: scaled as the engine asks, or loaded
  // whole and rendered as the preview's bitmap would be.
  std::string Change(bool scaled) {
    fake.files.RemoveFile(kWallpaper);
    if (scaled) {
      const PictureLoader load = LoadPictureFile(fake.files);
      ChangeCycle real(
          ChangeCycleParts(state), settings,
          [&](const std::string& path, TBitmap32& bitmap, const ProgressFn& progress,
              const DrawSizeFn& drawSize) {
            const PictureSize full = load(path, bitmap, progress, drawSize);
            decodedWidth = bitmap.Width();
            return full;
          },
          renderer);
      real.LastWallpaperIndex = -1;
      real.ChangeWallpaper();
    } else {
      TBitmap32 bitmap;
      LoadBitmapFile(bitmap, fake.files, "C:\\pics\\p0.jpg");
      renderer.RenderWallpaper(bitmap);
    }
    return fake.files.Get(kWallpaper);
  }
  int decodedWidth = 0;
};

TEST_F(ScaledChangeTest, ShrinkingModesDecodeSmallerWithTheSameGeometryAndLook) {
  fake.files.Put("C:\\pics\\p0.jpg", PhotoJpeg(1280, 1000));
  state.ListView1.Add({"p0.jpg", "C:\\pics\\p0.jpg"});
  fake.desktop.screen = {320, 180};
  settings.showProgress = false;
  const struct {
    int mode, decodedWidth;
  } cases[] = {{0, 320}, {3, 320}, {4, 320}, {1, 1280}};  // 1/4 for 231 x 181, 320 x 180, 320 x 250
  for (const auto [mode, width] : cases) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    settings.positionMode = mode;
    const std::string full = Change(false), scaled = Change(true);
    EXPECT_EQ(decodedWidth, width);
    ASSERT_EQ(full.size(), scaled.size());  // the same geometry
    double sum = 0;
    int worst = 0;
    for (std::size_t i = 54; i < full.size(); ++i) {
      if ((i - 54) % 4 == 3) continue;
      const int d =
          std::abs(static_cast<unsigned char>(full[i]) - static_cast<unsigned char>(scaled[i]));
      sum += d;
      worst = std::max(worst, d);
    }
    const double mean = sum / ((full.size() - 54) / 4 * 3);
    EXPECT_LT(mean, 1.5);
    EXPECT_LT(worst, 24);
    if (mode == 1) {
      EXPECT_EQ(full, scaled);  // drawn 1:1: never scaled
    }
  }
}

}  // namespace
}  // namespace velmora

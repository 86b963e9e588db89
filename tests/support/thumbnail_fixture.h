// The thumbnail queue over a whole program in memory: pictures in the fake file system, a
// recording list look, a wallpaper list filled by hand.
#pragma once

#include <string>
#include <vector>

#include "app/app_root.h"
#include "listwindow/thumbnail_queue.h"
#include "support/app_fixture.h"
#include "support/picture_fixtures.h"

namespace velmora {

class FakeThumbnailListView : public ThumbnailListView {
 public:
  explicit FakeThumbnailListView(std::vector<std::string>& log) : log_(log) {}
  void SetButtonFaceBackground() override { ++buttonFace; }
  void RepaintInFull() override { log_.push_back("full repaint"); }
  int buttonFace = 0;

 private:
  std::vector<std::string>& log_;
};

struct ThumbnailFixture : AppFixture {
  ThumbnailFixture() : look(view.log), queue(ThumbnailQueueParts(state, view, look)) {
    queue.CreateThumbBitmap();
  }

  // A 24-bit bitmap of one colour (0xRRGGBB).
  static std::string Picture(int width, int height, std::uint32_t rgb = 0x336699) {
    fixtures::BmpSpec spec;
    spec.width = width;
    spec.height = height;
    spec.pixels = fixtures::BmpRows(
        width, 24, std::vector<std::uint32_t>(std::size_t(width) * height, rgb), true);
    return fixtures::BmpFile(spec);
  }
  void PutPicture(const std::string& path, int width = 40, int height = 30,
                  std::uint32_t rgb = 0x336699) {
    fake.files.Put(path, Picture(width, height, rgb));
  }
  void AddEntry(const std::string& path) {
    state.ListView1.Add({FileNamePart(path), path, -1, false});
  }
  std::vector<std::string> Paths() const {
    std::vector<std::string> out;
    for (const WallpaperEntry& e : state.ListView1.Items()) out.push_back(e.path);
    return out;
  }
  int Count(const std::string& line) const {
    int n = 0;
    for (const std::string& l : view.log) n += l == line;
    return n;
  }

  FakeThumbnailListView look;
  TThumbnailQueue queue;
};

}  // namespace velmora

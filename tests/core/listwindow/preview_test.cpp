// The preview: which selection loads which picture, the labels' texts, failures that change
// nothing, the fit made once per picture and size, and "Apply Wallpaper" writing the same file
// as a change to the same picture.
#include "listwindow/preview.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "app/app_root.h"
#include "core/dispatcher.h"
#include "listwindow/list_editing.h"
#include "support/engine_fixture.h"
#include "support/picture_fixtures.h"

namespace velmora {
namespace {

struct RecordingPreviewView : PreviewView {
  void SetImageInfo(const std::string& text) override { imageInfo = text; }
  void SetFileNameLabel(const std::string& text) override { fileName = text; }
  void PreviewChanged() override { ++changes; }
  PreviewSize PreviewControlSize() const override { return {219, 142}; }
  std::string imageInfo, fileName;
  int changes = 0;
};

struct RecordingWallpaper : PreviewWallpaper {
  void RenderWallpaper(TBitmap32& source, const std::string& file) override {
    log.push_back("render " + std::to_string(source.Width()) + "x" +
                  std::to_string(source.Height()) + " " + file);
  }
  void RenderPictureFile(const std::string& path) override { log.push_back("file " + path); }
  std::vector<std::string> log;
};

// Entry X has the path "C:\X.jpg"; every picture is 1024 by 768 at 24 bits unless told.
class PreviewTest : public ::testing::Test, public AppFixture {
 protected:
  PreviewTest()
      : preview(
            PreviewParts(state),
            [this](const std::string& path, PreviewSize, PreviewPicture& out) {
              loads.push_back(path);
              if (broken.count(path)) throw PictureError(path + ": data the reader rejects");
              out.width = 1024;
              out.height = 768;
              out.bitsPerPixel = 24;
              out.bitmap.SetSize(reduced ? 128 : 1024, reduced ? 96 : 768);
            },
            &wallpaper),
        editor(ListEditorParts(state, AppFixture::view)) {
    preview.SetView(&view);
  }
  ~PreviewTest() override { preview.SetView(nullptr); }

  void Fill(std::initializer_list<const char*> names) {
    for (const char* name : names) state.ListView1.Add({name, std::string("C:\\") + name + ".jpg"});
  }
  // A plain click: only this entry stays selected.
  void Click(int index) {
    for (int i = 0; i < state.ListView1.Count(); ++i)
      if (i != index) state.ListView1.SetSelected(i, false);
    state.ListView1.SetSelected(index, true);
  }
  void CtrlClick(int index) { state.ListView1.SetSelected(index, true); }

  RecordingPreviewView view;
  RecordingWallpaper wallpaper;
  std::vector<std::string> loads;
  std::set<std::string> broken;
  bool reduced = false;
  WallpaperPreview preview;
  WallpaperListEditor editor;
};

using Strings = std::vector<std::string>;

TEST_F(PreviewTest, SelectingLoadsTheFirstSelectedEntryOnly) {
  Fill({"A", "B", "C", "D"});
  Click(2);
  EXPECT_EQ(loads, Strings{"C:\\C.jpg"});
  EXPECT_EQ(view.imageInfo, "1024 x 768      True Color");
  EXPECT_EQ(view.fileName, "C:\\C.jpg");
  EXPECT_EQ(preview.LastPreviewItem(), state.ListView1.Item(2).serial);

  // A click on empty space clears the selection; clicking the entry again loads nothing.
  state.ListView1.SetSelected(2, false);
  Click(2);
  EXPECT_EQ(loads.size(), 1u);

  // Ctrl-click below: the path follows, the preview stays at the first selected entry.
  CtrlClick(3);
  EXPECT_EQ(loads.size(), 1u);
  EXPECT_EQ(view.fileName, "C:\\D.jpg");
  EXPECT_EQ(view.changes, 1);

  // Ctrl-click above: that entry is now the first selected one and is loaded.
  CtrlClick(0);
  EXPECT_EQ(loads, (Strings{"C:\\C.jpg", "C:\\A.jpg"}));
  EXPECT_EQ(view.fileName, "C:\\A.jpg");
  EXPECT_EQ(preview.LastPreviewItem(), state.ListView1.Item(0).serial);
}

TEST_F(PreviewTest, MoveUpAndDownChangeNothingAndTheMovedEntryNeverMatches) {
  Fill({"A", "B", "C"});
  Click(1);
  const std::string info = view.imageInfo, name = view.fileName;
  const int changes = view.changes;
  editor.MoveSelectedUp();    // Move Up: B is a new entry at 0
  editor.MoveSelectedDown();  // Move Down: and again at 1
  EXPECT_EQ(loads.size(), 1u);
  EXPECT_EQ(view.imageInfo, info);
  EXPECT_EQ(view.fileName, name);
  EXPECT_EQ(view.changes, changes);
  ASSERT_EQ(state.ListView1.Item(1).path, "C:\\B.jpg");
  EXPECT_NE(preview.LastPreviewItem(), state.ListView1.Item(1).serial);

  state.ListView1.SetSelected(1, false);
  Click(1);
  EXPECT_EQ(loads, (Strings{"C:\\B.jpg", "C:\\B.jpg"}));
}

TEST_F(PreviewTest, APictureThatFailsToLoadLeavesEverythingAndIsTriedAgain) {
  Fill({"A", "B"});
  Click(0);
  broken.insert("C:\\B.jpg");
  const std::uint64_t last = preview.LastPreviewItem();
  Click(1);
  ASSERT_TRUE(LastDispatchException());
  EXPECT_THROW(std::rethrow_exception(LastDispatchException()), PictureError);
  EXPECT_EQ(preview.LastPreviewItem(), last);
  EXPECT_EQ(view.fileName, "C:\\A.jpg");
  EXPECT_EQ(view.changes, 1);
  EXPECT_EQ(preview.Bitmap().Width(), 1024);
  // The list's operation went on: the selection is the model's.
  EXPECT_TRUE(state.ListView1.Selected(1));

  broken.clear();
  state.ListView1.SetSelected(1, false);
  Click(1);
  EXPECT_EQ(loads, (Strings{"C:\\A.jpg", "C:\\B.jpg", "C:\\B.jpg"}));
  EXPECT_EQ(view.fileName, "C:\\B.jpg");
}

TEST_F(PreviewTest, SizeTextNamesEveryDepth) {
  EXPECT_EQ(ImageInfoText(1024, 768, 24), "1024 x 768      True Color");
  const std::map<int, std::string> names = {{1, "2 Colors"},
                                            {4, "16 Colors"},
                                            {8, "256 Colors"},
                                            {15, "High Color"},
                                            {16, "High Color"},
                                            {24, "True Color"},
                                            {32, "True Color"},
                                            {0, ""},
                                            {2, ""},
                                            {48, ""},
                                            {64, ""}};
  for (const auto& [bits, name] : names) {
    SCOPED_TRACE(bits);
    EXPECT_EQ(DepthName(bits), name);
    EXPECT_EQ(ImageInfoText(1024, 768, bits), "1024 x 768      " + name);
  }
}

// A photo stored on its side, marked as turned a quarter: the preview shows it upright, and its
// size text gives the upright size.
TEST(PreviewLoader, ATurnedPhotoIsShownAndSizedUpright) {
  FakeFileSystem files;
  std::vector<std::uint8_t> grey(400 * 240, 200);
  files.Put("C:\\turned.jpg",
            fixtures::WithExifOrientation(fixtures::JpegFile(400, 240, 1, grey), 6));
  PreviewPicture picture;
  LoadPreviewPicture(files)("C:\\turned.jpg", {219, 142}, picture);
  EXPECT_EQ(ImageInfoText(picture.width, picture.height, picture.bitsPerPixel),
            "240 x 400      256 Colors");
  EXPECT_LT(picture.bitmap.Width(), picture.bitmap.Height());  // decoded smaller, upright
}

TEST_F(PreviewTest, ApplyPassesThePreviewBitmapOrTheWholeFileWhenDecodedReduced) {
  preview.ApplyWallpaper();  // before any selection: the empty bitmap, which does nothing
  Fill({"A", "B"});
  Click(0);
  preview.ApplyWallpaper();
  reduced = true;
  fake.files.Put("C:\\B.jpg", "the picture");
  Click(1);
  EXPECT_EQ(view.imageInfo, "1024 x 768      True Color");  // the picture's own size
  preview.ApplyWallpaper();
  // Delete File took the file: the reduced pixels shown are what is left to apply.
  fake.files.RemoveFile("C:\\B.jpg");
  preview.ApplyWallpaper();
  EXPECT_EQ(wallpaper.log, (Strings{"render 0x0 ", "render 1024x768 C:\\A.jpg", "file C:\\B.jpg",
                                    "render 128x96 C:\\B.jpg"}));
}

TEST_F(PreviewTest, AnEmptiedListLeavesNoPictureOfAnotherCollection) {
  Fill({"A", "B"});
  Click(1);
  const int changes = view.changes;
  state.ListView1.Delete(0);  // one entry left: the preview stays
  EXPECT_EQ(view.fileName, "C:\\B.jpg");
  state.ListView1.Clear();
  EXPECT_EQ(view.changes, changes + 1);
  EXPECT_EQ(view.imageInfo, "");
  EXPECT_EQ(view.fileName, "");
  EXPECT_EQ(preview.LastPreviewItem(), 0u);
  EXPECT_TRUE(preview.Bitmap().Empty());
  EXPECT_TRUE(preview.Fitted({219, 142}).pixels.Empty());
  preview.ApplyWallpaper();
  EXPECT_EQ(wallpaper.log, Strings{"render 0x0 "});  // nothing to apply

  // The next collection's first click loads its picture, even one of the same path.
  Fill({"B"});
  Click(0);
  EXPECT_EQ(loads, (Strings{"C:\\B.jpg", "C:\\B.jpg"}));
  EXPECT_EQ(view.fileName, "C:\\B.jpg");
}

TEST(FitPreviewTest, FitsBySmallerRatioCentredAndEnlarged) {
  struct Case {
    int w, h;
    PreviewSize control;
    TRect want;
  } cases[] = {
      {1024, 768, {219, 142}, {15, 0, 204, 142}},  // 189.3 wide
      {2000, 500, {219, 142}, {0, 43, 219, 98}},   // wider: 54.75 high, rounded
      {10, 10, {219, 142}, {38, 0, 180, 142}},     // small: enlarged
      {4000, 1, {219, 142}, {0, 70, 219, 71}},     // never thinner than a pixel
      {219, 142, {219, 142}, {0, 0, 219, 142}},   {0, 10, {219, 142}, {}}, {10, 10, {0, 142}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    const TRect r = FitPreview(c.w, c.h, c.control);
    EXPECT_EQ(r.Left, c.want.Left);
    EXPECT_EQ(r.Top, c.want.Top);
    EXPECT_EQ(r.Right, c.want.Right);
    EXPECT_EQ(r.Bottom, c.want.Bottom);
  }
}

TEST_F(PreviewTest, TheFitIsMadeOncePerPictureAndSize) {
  EXPECT_TRUE(preview.Fitted({219, 142}).pixels.Empty());
  Fill({"A", "B"});
  Click(0);
  const WallpaperPreview::Fit& fit = preview.Fitted({219, 142});
  EXPECT_EQ(fit.pixels.Width(), 189);
  EXPECT_EQ(fit.pixels.Height(), 142);
  preview.Fitted({219, 142});
  EXPECT_EQ(preview.FitsMade(), 1);
  preview.Fitted({328, 213});  // the control grew with the DPI
  EXPECT_EQ(preview.FitsMade(), 2);
  Click(1);
  preview.Fitted({328, 213});
  EXPECT_EQ(preview.FitsMade(), 3);
}

// The program's loaders and change cycle over real picture files in the fake file system.
class ApplyWallpaperTest : public ::testing::Test, public EngineFixture {
 protected:
  ApplyWallpaperTest()
      : realCycle(ChangeCycleParts(state), settings, LoadPictureFile(fake.files), renderer),
        calls(renderer, realCycle),
        preview(PreviewParts(state), LoadPreviewPicture(fake.files), &calls) {
    renderer.SetPreviewBitmap(&preview.Bitmap());
    std::vector<std::uint32_t> pixels;
    for (int i = 0; i < 7 * 5; ++i) pixels.push_back(0x10203 * static_cast<std::uint32_t>(i));
    fake.files.Put("C:\\pics\\seven.bmp",
                   fixtures::BmpFile({.width = 7,
                                      .height = 5,
                                      .bits = 24,
                                      .pixels = fixtures::BmpRows(7, 24, pixels, true)}));
    fake.desktop.screen = {64, 48};
    settings.showProgress = false;
    state.ListView1.Add({"seven.bmp", "C:\\pics\\seven.bmp"});
  }

  ChangeCycle realCycle;
  EnginePreviewWallpaper calls;
  WallpaperPreview preview;
};

TEST_F(ApplyWallpaperTest, WritesTheSameFileAsAChangeToTheSamePicture) {
  for (int mode : {0, 1, 3}) {
    SCOPED_TRACE(mode);
    settings.positionMode = mode;
    realCycle.ChangeWallpaper();
    const std::string changed = fake.files.Get(kWallpaper);
    fake.files.Put(kWallpaper, "");
    state.ListView1.SetSelected(0, false);
    state.ListView1.SetSelected(0, true);
    EXPECT_EQ(preview.ImageInfo(), "7 x 5      True Color");
    preview.ApplyWallpaper();
    EXPECT_EQ(fake.files.Get(kWallpaper), changed);
  }
  // A reduced decode is never the wallpaper: the file is read again whole.
  WallpaperPreview reducedPreview(
      PreviewParts(state),
      [](const std::string&, PreviewSize, PreviewPicture& out) {
        out.width = 7;
        out.height = 5;
        out.bitsPerPixel = 24;
        out.bitmap.SetSize(4, 3);
      },
      &calls);
  settings.positionMode = 0;
  realCycle.ChangeWallpaper();
  const std::string changed = fake.files.Get(kWallpaper);
  state.ListView1.SetSelected(0, false);
  state.ListView1.SetSelected(0, true);
  fake.files.Put(kWallpaper, "");
  reducedPreview.ApplyWallpaper();
  EXPECT_EQ(fake.files.Get(kWallpaper), changed);
}

}  // namespace
}  // namespace velmora

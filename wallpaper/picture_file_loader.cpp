#include "wallpaper/picture_file_loader.h"

#include "imaging/picture.h"

namespace velmora {

PictureLoader LoadPictureFile(FileSystem& files) {
  return [&files](const std::string& path, TBitmap32& bitmap, const ProgressFn& progress,
                  const DrawSizeFn& drawSize) {
    TPicture picture;
    picture.OnProgress = progress;
    picture.DrawSize = drawSize;
    picture.LoadFromFile(files, path);
    const PictureSize full = picture.FullSize();
    AssignPicture(bitmap, std::move(picture));
    return full;
  };
}

}  // namespace velmora

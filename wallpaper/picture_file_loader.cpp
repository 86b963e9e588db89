#include "wallpaper/picture_file_loader.h"

#include "imaging/picture.h"

namespace velmora {

PictureLoader LoadPictureFile(FileSystem& files) {
  return [&files](const std::string& path, TBitmap32& bitmap, const ProgressFn& progress) {
    TPicture picture;
    picture.OnProgress = progress;
    picture.LoadFromFile(files, path);
    bitmap.Assign(std::move(picture));
  };
}

}  // namespace velmora

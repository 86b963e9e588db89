// Making one thumbnail: the picture loaded, the work bitmap filled white and the picture drawn
// scaled into its ThumbnailRect. The queue asks a ThumbnailMaker for the thumbnail of its head;
// the inline maker makes it on the spot (tests, and wherever the file system is not
// thread-safe), the threaded one makes the next few of the queue ahead on worker threads, so
// the UI thread never waits for a decode.
//
// A thumbnail made ahead is handed out only while its file keeps the size and write time it had
// when the decode began; otherwise it is made again (a vanished file then fails, as it should).
//
// Threads: every method is called on the UI thread. Worker threads touch only the file system
// given to the threaded maker (which must be thread-safe, as the Win32 one is) and pictures of
// their own; results are handed over under a mutex. The workers start with the first Prefetch
// that names a path, so a program that has nothing to make starts none.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "imaging/resample.h"
#include "platform/files.h"

namespace velmora {

class TBitmap32;

// The rectangle a picture of W by H is drawn into on a BW by BH bitmap: the full width or the
// full height, centred, one pixel larger to the right and bottom. False when H is 0.
bool ThumbnailRect(std::int64_t W, std::int64_t H, int BW, int BH, TRect& rect);

// Loads `path` and draws it onto `bitmap` (of the thumbnail size) over white. Throws on any
// failure to load, measure or draw.
void MakeThumbnail(FileSystem& files, const std::string& path, TBitmap32& bitmap);

// The bitmap's pixels once a thumbnail was made, or nothing when the picture failed.
struct ThumbnailResult {
  bool ok = false;
  std::vector<std::uint8_t> bgra;  // kThumbWidth x kThumbHeight, rows top-down
  std::optional<FileStamp> stamp;  // the file as it was when its decode began
};

class ThumbnailMaker {
 public:
  virtual ~ThumbnailMaker() = default;
  // The paths now at the head of the queue, head first: what is worth making ahead.
  virtual void Prefetch(const std::vector<std::string>& head) = 0;
  // Whether Take(path) would return at once with a result that is still true to its file.
  virtual bool Ready(const std::string& path) = 0;
  // The thumbnail of `path`; waits when it is not ready.
  virtual ThumbnailResult Take(const std::string& path) = 0;
  // Forgets everything made or under way (the queue was emptied).
  virtual void Cancel() = 0;
  // How many paths are worth making ahead.
  virtual int Lookahead() const = 0;
};

std::unique_ptr<ThumbnailMaker> MakeInlineThumbnailMaker(FileSystem& files);

// `workers` threads (at least 1), started by the first Prefetch of a path; each runs
// `threadStart` first and `threadEnd` last (COM on Windows). The threads end when the maker is
// destroyed.
std::unique_ptr<ThumbnailMaker> MakeThreadedThumbnailMaker(FileSystem& files, int workers,
                                                           std::function<void()> threadStart = {},
                                                           std::function<void()> threadEnd = {});

// The number of workers for this machine: its cores less one (the UI thread's), at least 1.
int ThumbnailWorkerCount();

}  // namespace velmora

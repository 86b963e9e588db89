/*
 * Turns a picture file into the pixels of a thumbnail cell, either when they are taken or ahead of
 * that on worker threads. Both makers decode through MakeResult, which turns an exception into a
 * result that is not ok. In the threaded maker a path becomes a job in jobs_ and a place in
 * order_; a worker picks it up, decodes with the mutex released and stores the result for Ready to
 * check and Take to remove.
 */
#include "listwindow/thumbnail_maker.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "core/image_list.h"
#include "imaging/bitmap32.h"
#include "imaging/picture.h"

namespace velmora {

// Cross-multiplying finds the limiting side without rounding, and the strict test leaves W above 0
// where it divides. A 1920 by 1080 picture on a 72 by 54 cell gives 103680 > 77760, so h is 40
// (from 40.5), Top 7, Bottom 48 and Right 73.
bool ThumbnailRect(std::int64_t W, std::int64_t H, int BW, int BH, TRect& rect) {
  if (H <= 0 || W < 0) return false;
  if (W * BH > std::int64_t{BW} * H) {
    const auto h = static_cast<int>(H * BW / W);
    rect.Left = 0;
    rect.Right = BW + 1;
    rect.Top = (BH - h) / 2;
    rect.Bottom = BH - rect.Top + 1;
  } else {
    const auto w = static_cast<int>(W * BH / H);
    rect.Left = (BW - w) / 2;
    rect.Right = BW - rect.Left + 1;
    rect.Top = 0;
    rect.Bottom = BH + 1;
  }
  return true;
}

void MakeThumbnail(FileSystem& files, const std::string& path, TBitmap32& bitmap) {
  TPicture picture;
  // Decode no more than the cell shows: a JPEG may come at 1/2, 1/4 or 1/8 of its size, never
  // below its ThumbnailRect. Width() and Height() stay the full size, so the rectangle below is
  // the same as for a full decode.
  const int cellWidth = bitmap.Width(), cellHeight = bitmap.Height();
  // Set before the load, which decodes. The extra pixel counts too: 1920 by 1080 on a 72 by 54
  // cell asks for 73 by 41.
  picture.DrawSize = [cellWidth, cellHeight](PictureSize full) {
    TRect cell;
    if (!ThumbnailRect(full.width, full.height, cellWidth, cellHeight, cell)) return full;
    return PictureSize{static_cast<std::uint32_t>(cell.Right - cell.Left),
                       static_cast<std::uint32_t>(cell.Bottom - cell.Top)};
  };
  picture.LoadFromFile(files, path);
  TRect rect;
  if (!ThumbnailRect(picture.Width(), picture.Height(), bitmap.Width(), bitmap.Height(), rect))
    throw PictureError(path + ": the picture has no height");
  std::uint8_t* p = bitmap.Bits();
  std::fill(p, p + std::size_t(bitmap.Width()) * bitmap.Height() * 4, std::uint8_t{0xFF});
  // Thumbnails are made side by side on the workers: helper threads for one draw would cost
  // more to start than they save on so small a cell.
  picture.Draw(bitmap, rect, TStretchFilter::Linear, {BestResampleSimd(), 1});
}

namespace {

ThumbnailResult MakeResult(FileSystem& files, const std::string& path) {
  ThumbnailResult result;
  std::optional<FileStamp> stamp;
  try {
    // Stamped before the decode: a write during it then shows as a changed stamp, where a later
    // stamp would pass old pixels off as current.
    stamp = files.StampOf(path);
  } catch (...) {
    stamp.reset();  // as for a missing file: the decode below fails too
  }
  try {
    TBitmap32 bitmap;
    bitmap.SetSize(kThumbWidth, kThumbHeight);
    MakeThumbnail(files, path, bitmap);
    result.bgra.assign(bitmap.Bits(), bitmap.Bits() + std::size_t(kThumbWidth) * kThumbHeight * 4);
    result.ok = true;
  } catch (...) {
    // Any failure of the picture costs its entry; the queue does not care why.
    result = ThumbnailResult();
  }
  // Set after the catch, which clears the result, so a failure is stamped too and counts as ready
  // while its file is unchanged.
  result.stamp = stamp;
  return result;
}

// Every path counts as ready, so the decode runs inside Take, on the caller's thread.
class InlineMaker : public ThumbnailMaker {
 public:
  explicit InlineMaker(FileSystem& files) : files_(files) {}
  void Prefetch(const std::vector<std::string>&) override {}
  bool Ready(const std::string&) override { return true; }
  ThumbnailResult Take(const std::string& path) override { return MakeResult(files_, path); }
  void Cancel() override {}
  int Lookahead() const override { return 0; }

 private:
  FileSystem& files_;
};

class ThreadedMaker : public ThumbnailMaker {
 public:
  ThreadedMaker(FileSystem& files, int workers, std::function<void()> start,
                std::function<void()> end)
      : files_(files),
        workers_(std::max(1, workers)),
        lookahead_(workers_ * 2),
        threadStart_(std::move(start)),
        threadEnd_(std::move(end)) {}
  // stop_ is set under the mutex so that a worker about to sleep cannot miss the wake-up. A decode
  // under way is finished before its thread joins; waiting jobs are not begun.
  ~ThreadedMaker() override {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  void Prefetch(const std::vector<std::string>& head) override {
    if (!head.empty()) StartWorkers();
    std::lock_guard lock(mutex_);
    // Jobs not started that left the head are dropped; finished ones are kept a while, since a
    // path that was drawn again comes back to the head soon.
    for (auto it = jobs_.begin(); it != jobs_.end();) {
      const bool wanted = std::find(head.begin(), head.end(), it->first) != head.end();
      if (!wanted && it->second.state == State::Waiting) {
        it = jobs_.erase(it);
      } else {
        ++it;
      }
    }
    // Rebuilt whole so that the workers follow the new order. Working and Done jobs stay out; a
    // path named twice is queued twice, and Work skips the second.
    order_.clear();
    for (const std::string& path : head) {
      auto [it, added] = jobs_.try_emplace(path);
      if (it->second.state == State::Waiting) order_.push_back(path);
      (void)added;
    }
    TrimFinished(head);
    wake_.notify_all();
  }

  // The file is stamped without the mutex so that slow file access does not hold up the workers;
  // the job is therefore looked up again afterwards.
  bool Ready(const std::string& path) override {
    std::optional<FileStamp> made;
    {
      std::lock_guard lock(mutex_);
      auto it = jobs_.find(path);
      if (it == jobs_.end() || it->second.state != State::Done) return false;
      made = it->second.result.stamp;
    }
    std::optional<FileStamp> now;
    try {
      now = files_.StampOf(path);
    } catch (...) {
      now.reset();
    }
    std::lock_guard lock(mutex_);
    auto it = jobs_.find(path);
    if (it == jobs_.end() || it->second.state != State::Done) return false;
    // Two empty stamps match as well, so the failure of a missing file is handed out instead of
    // being retried.
    if (now == made) return true;
    // Rewritten, replaced or gone since its decode began: make it again, first of all.
    it->second = Job();
    order_.push_front(path);
    wake_.notify_one();
    return false;
  }

  // A path that is not Done is decoded here on the caller's thread, with the mutex released and
  // its job left as it is. A finished result is handed out once.
  ThumbnailResult Take(const std::string& path) override {
    std::unique_lock lock(mutex_);
    auto it = jobs_.find(path);
    if (it == jobs_.end() || it->second.state != State::Done) {
      lock.unlock();
      return MakeResult(files_, path);
    }
    ThumbnailResult result = std::move(it->second.result);
    jobs_.erase(it);
    return result;
  }

  // A Working job is marked, not erased: if its path were queued anew meanwhile, the old decode
  // would fill the new job. Its worker erases it when the decode ends.
  void Cancel() override {
    std::lock_guard lock(mutex_);
    order_.clear();
    for (auto it = jobs_.begin(); it != jobs_.end();)
      it = it->second.state == State::Working ? (it->second.cancelled = true, ++it)
                                              : jobs_.erase(it);
  }

  int Lookahead() const override { return lookahead_; }

 private:
  enum class State { Waiting, Working, Done };
  // Every Waiting job has its path in order_, so none is left where no worker would find it.
  struct Job {
    State state = State::Waiting;
    bool cancelled = false;
    ThumbnailResult result;
  };

  void StartWorkers() {
    if (!threads_.empty()) return;
    for (int i = 0; i < workers_; ++i)
      threads_.emplace_back([this] {
        if (threadStart_) threadStart_();
        Work();
        if (threadEnd_) threadEnd_();
      });
  }

  // The caller holds the mutex. With 3 workers lookahead_ is 6, so up to 24 finished jobs stay; a
  // 25th drops all those outside the head.
  void TrimFinished(const std::vector<std::string>& head) {
    std::size_t done = 0;
    for (const auto& [path, job] : jobs_) done += job.state == State::Done;
    if (done <= static_cast<std::size_t>(lookahead_) * 4) return;
    for (auto it = jobs_.begin(); it != jobs_.end();) {
      const bool wanted = std::find(head.begin(), head.end(), it->first) != head.end();
      it = it->second.state == State::Done && !wanted ? jobs_.erase(it) : std::next(it);
    }
  }

  void Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stop_ || !order_.empty(); });
      if (stop_) return;
      const std::string path = std::move(order_.front());
      order_.pop_front();
      auto it = jobs_.find(path);
      if (it == jobs_.end() || it->second.state != State::Waiting) continue;
      it->second.state = State::Working;
      lock.unlock();
      ThumbnailResult result = MakeResult(files_, path);
      lock.lock();
      it = jobs_.find(path);
      if (it == jobs_.end()) continue;
      if (it->second.cancelled) {
        jobs_.erase(it);
        continue;
      }
      it->second.result = std::move(result);
      // No one is notified: the UI thread finds out at its next Ready.
      it->second.state = State::Done;
    }
  }

  FileSystem& files_;
  // Declared before lookahead_, whose initializer reads it.
  const int workers_;
  const int lookahead_;
  const std::function<void()> threadStart_, threadEnd_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::map<std::string, Job> jobs_;
  std::deque<std::string> order_;  // waiting jobs, head of the queue first
  std::vector<std::thread> threads_;
};

}  // namespace

std::unique_ptr<ThumbnailMaker> MakeInlineThumbnailMaker(FileSystem& files) {
  return std::make_unique<InlineMaker>(files);
}

std::unique_ptr<ThumbnailMaker> MakeThreadedThumbnailMaker(FileSystem& files, int workers,
                                                           std::function<void()> threadStart,
                                                           std::function<void()> threadEnd) {
  return std::make_unique<ThreadedMaker>(files, workers, std::move(threadStart),
                                         std::move(threadEnd));
}

// hardware_concurrency may return 0 for unknown, which gives 1 worker, as 1 or 2 cores do; 8 cores
// give 7.
int ThumbnailWorkerCount() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores > 2 ? static_cast<int>(cores) - 1 : 1;
}

}  // namespace velmora

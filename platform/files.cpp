#include "platform/files.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace velmora {

namespace {

// Another program holds the file open for a moment (ERROR_SHARING_VIOLATION,
// ERROR_LOCK_VIOLATION, or ERROR_ACCESS_DENIED, which a file open without delete sharing gives).
bool HeldByAnother(const PlatformError& error) {
  const std::uint32_t code = error.SystemError();
  return code == 32 || code == 33 || code == AccessDeniedError::kAccessDenied;
}

// The milliseconds from `start` to `now` of a count that starts again at midnight.
std::uint32_t Since(std::uint32_t start, std::uint32_t now) {
  constexpr std::uint32_t kDay = 86400000;
  return now >= start ? now - start : kDay - start + now;
}

// Every replace of the program's files comes here. The count of pauses bounds the tries even
// when the clock stands still or jumps.
void MoveOverRetrying(FileSystem& files, Clock& clock, const std::string& from,
                      const std::string& to) {
  const std::uint32_t start = clock.UtcMillisecondsSinceMidnight();
  for (std::uint32_t paused = 0;; paused += kReplaceRetryStepMs) {
    try {
      files.MoveOver(from, to);
      return;
    } catch (const PlatformError& error) {
      if (!HeldByAnother(error) || paused >= kReplaceRetryMs ||
          Since(start, clock.UtcMillisecondsSinceMidnight()) >= kReplaceRetryMs)
        throw;
    }
    clock.Wait(kReplaceRetryStepMs);
  }
}

// `make` fills path + ".tmp"; that is moved over `path` only once it is complete.
void ReplaceWhenComplete(FileSystem& files, Clock& clock, const std::string& path,
                         const std::function<void(const std::string&)>& make,
                         const std::function<void()>& complete = {}) {
  const std::string temporary = path + ".tmp";
  try {
    make(temporary);
    if (complete) complete();
    MoveOverRetrying(files, clock, temporary, path);
  } catch (...) {
    files.RemoveFile(temporary);
    throw;
  }
}

// A source that owns the bytes it reads from.
class OwnedByteSource : public ByteSource {
 public:
  explicit OwnedByteSource(std::string bytes)
      : bytes_(std::move(bytes)),
        view_({reinterpret_cast<const std::uint8_t*>(bytes_.data()), bytes_.size()}) {}
  std::uint64_t Size() const override { return view_.Size(); }
  std::size_t ReadAt(std::uint64_t offset, void* out, std::size_t count) override {
    return view_.ReadAt(offset, out, count);
  }
  std::span<const std::uint8_t> InMemory() const override { return view_.InMemory(); }

 private:
  std::string bytes_;
  MemoryByteSource view_;
};

}  // namespace

std::size_t MemoryByteSource::ReadAt(std::uint64_t offset, void* out, std::size_t count) {
  if (offset >= bytes_.size()) return 0;
  const std::size_t n = std::min<std::uint64_t>(count, bytes_.size() - offset);
  std::memcpy(out, bytes_.data() + offset, n);
  return n;
}

std::unique_ptr<ByteSource> FileSystem::OpenForReading(const std::string& path,
                                                       std::uint64_t maxBytes) {
  return std::make_unique<OwnedByteSource>(ReadFileUpTo(path, maxBytes));
}

void FileSystem::WriteFileFrom(const std::string& path,
                               const std::function<void(ByteSink&)>& write) {
  StringSink gathered;
  write(gathered);
  WriteWholeFile(path, gathered.bytes);
}

std::optional<FileStamp> FileSystem::StampOf(const std::string& path) {
  const std::optional<std::uint64_t> time = LastWriteTime(path);
  if (!time) return std::nullopt;
  try {
    return FileStamp{OpenForReading(path, ~std::uint64_t{0})->Size(), *time};
  } catch (const PlatformError&) {
    return std::nullopt;
  }
}

void WriteFileReplacing(FileSystem& files, Clock& clock, const std::string& path,
                        std::string_view bytes) {
  ReplaceWhenComplete(files, clock, path, [&](const std::string& temporary) {
    files.WriteWholeFile(temporary, bytes);
  });
}

void WriteFileReplacing(FileSystem& files, Clock& clock, const std::string& path,
                        const std::function<void(ByteSink&)>& write,
                        const std::function<void()>& complete) {
  ReplaceWhenComplete(
      files, clock, path,
      [&](const std::string& temporary) { files.WriteFileFrom(temporary, write); }, complete);
}

void CopyFileReplacing(FileSystem& files, Clock& clock, const std::string& from,
                       const std::string& to) {
  ReplaceWhenComplete(files, clock, to,
                      [&](const std::string& temporary) { files.CopyOver(from, temporary); });
}

}  // namespace velmora

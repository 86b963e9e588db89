#include "platform/files.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace velmora {

namespace {

// `make` fills path + ".tmp"; that is moved over `path` only once it is complete.
void ReplaceWhenComplete(FileSystem& files, const std::string& path,
                         const std::function<void(const std::string&)>& make) {
  const std::string temporary = path + ".tmp";
  try {
    make(temporary);
    files.MoveOver(temporary, path);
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

std::optional<FileStamp> FileSystem::StampOf(const std::string& path) {
  const std::optional<std::uint64_t> time = LastWriteTime(path);
  if (!time) return std::nullopt;
  try {
    return FileStamp{OpenForReading(path, ~std::uint64_t{0})->Size(), *time};
  } catch (const PlatformError&) {
    return std::nullopt;
  }
}

void WriteFileReplacing(FileSystem& files, const std::string& path, std::string_view bytes) {
  ReplaceWhenComplete(
      files, path, [&](const std::string& temporary) { files.WriteWholeFile(temporary, bytes); });
}

void CopyFileReplacing(FileSystem& files, const std::string& from, const std::string& to) {
  ReplaceWhenComplete(files, to,
                      [&](const std::string& temporary) { files.CopyOver(from, temporary); });
}

}  // namespace velmora

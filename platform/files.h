// Files for the logic. Paths are full Windows paths in ANSI bytes. Failures throw PlatformError
// unless the function says it returns false.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/error.h"
#include "platform/clock.h"

namespace velmora {

// Bytes read at any offset: an open file, or bytes in memory. Not thread-safe.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // The size when it was opened.
  virtual std::uint64_t Size() const = 0;
  // Reads up to `count` bytes at `offset` into `out` and returns how many it read: fewer only at
  // the end (none at or past it), also when a file has shrunk since it was opened.
  virtual std::size_t ReadAt(std::uint64_t offset, void* out, std::size_t count) = 0;
  // All the bytes, when they already lie in memory; empty otherwise.
  virtual std::span<const std::uint8_t> InMemory() const { return {}; }
};

// A source over bytes that outlive it.
class MemoryByteSource : public ByteSource {
 public:
  explicit MemoryByteSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::uint64_t Size() const override { return bytes_.size(); }
  std::size_t ReadAt(std::uint64_t offset, void* out, std::size_t count) override;
  std::span<const std::uint8_t> InMemory() const override { return bytes_; }

 private:
  std::span<const std::uint8_t> bytes_;
};

// Where a file's bytes go, in order, when it is written part by part.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void Write(std::string_view bytes) = 0;
};

// A sink that gathers the bytes in memory.
class StringSink : public ByteSink {
 public:
  void Write(std::string_view more) override { bytes += more; }
  std::string bytes;
};

// A whole file's bytes mapped read-only into memory, valid while this object lives. While it
// lives the file cannot be replaced, overwritten or deleted (Windows refuses it); it may be
// renamed.
class MappedFile {
 public:
  virtual ~MappedFile() = default;
  virtual std::span<const std::uint8_t> Bytes() const = 0;
};

// What became of a file sent to the Recycle Bin.
enum class RecycleResult { Recycled, NoRecycleBin, Failed };

struct FileStamp {
  std::uint64_t size = 0;
  std::uint64_t writeTime = 0;  // 100 ns steps
  bool operator==(const FileStamp&) const = default;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // True when the path names an existing file (not a folder).
  virtual bool IsFile(const std::string& path) = 0;
  virtual std::string ReadWholeFile(const std::string& path) = 0;
  // As ReadWholeFile, but a file of more than `maxBytes` throws PlatformError; the real file
  // systems refuse it before reading anything.
  virtual std::string ReadFileUpTo(const std::string& path, std::uint64_t maxBytes) {
    std::string bytes = ReadWholeFile(path);
    if (bytes.size() > maxBytes) throw PlatformError("file too large: " + path);
    return bytes;
  }
  // Opens the file for reading at any offset; a file of more than `maxBytes` throws
  // PlatformError before anything is read. This default reads the whole file first.
  virtual std::unique_ptr<ByteSource> OpenForReading(const std::string& path,
                                                     std::uint64_t maxBytes);
  // Maps the whole file for reading; null where it is not mapped (an empty file, a drive whose
  // pages could vanish while mapped, or this default), so the caller reads it instead. A file of
  // more than `maxBytes` throws PlatformError.
  virtual std::shared_ptr<const MappedFile> MapForReading(const std::string& /*path*/,
                                                          std::uint64_t /*maxBytes*/) {
    return nullptr;
  }
  // Creates or truncates the file and writes all bytes to disk before returning.
  virtual void WriteWholeFile(const std::string& path, std::string_view bytes) = 0;
  // As WriteWholeFile, with the bytes `write` puts in order, for a file too large to gather in
  // memory first. This default gathers them for WriteWholeFile.
  virtual void WriteFileFrom(const std::string& path, const std::function<void(ByteSink&)>& write);
  // Moves `from` over `to`, replacing `to` if it exists; atomic on one volume.
  virtual void MoveOver(const std::string& from, const std::string& to) = 0;
  // false when the file did not exist or could not be deleted.
  virtual bool RemoveFile(const std::string& path) = 0;
  // Into the Recycle Bin, from where the user can restore it. NoRecycleBin (nothing done) where
  // its drive has none (removable and network drives), so the caller can ask about deleting it
  // for good; this default knows of no Recycle Bin.
  virtual RecycleResult RecycleFile(const std::string& /*path*/) {
    return RecycleResult::NoRecycleBin;
  }
  // Never replaces an existing `to`; false when the rename did not happen.
  virtual bool MoveTo(const std::string& from, const std::string& to) = 0;
  // Copies the file with its last write time, replacing `to` if it exists.
  virtual void CopyOver(const std::string& from, const std::string& to) = 0;
  // Creates the folder; an existing folder is no error. Its parent must exist.
  virtual void CreateFolder(const std::string& path) = 0;
  // The file's last write time in 100 ns steps; nullopt when there is no such file.
  virtual std::optional<std::uint64_t> LastWriteTime(const std::string& path) = 0;
  // The file's size and last write time in one look; nullopt when there is no such file.
  virtual std::optional<FileStamp> StampOf(const std::string& path);
};

// How long a replace keeps trying while another program (antivirus, indexing, sync) holds the
// file open, and the pause between tries.
inline constexpr std::uint32_t kReplaceRetryMs = 2000;
inline constexpr std::uint32_t kReplaceRetryStepMs = 50;

// Writes `bytes` to path + ".tmp" and moves that over `path` only once it is complete, so a
// failed write leaves the previous file as it was; the temporary file does not outlive a failure.
// A move refused for a sharing, lock or access-denied error is tried again every
// kReplaceRetryStepMs by `clock` for up to kReplaceRetryMs; any other error, or one that lasts
// longer, throws.
void WriteFileReplacing(FileSystem& files, Clock& clock, const std::string& path,
                        std::string_view bytes);
// As WriteFileReplacing, with the bytes `write` puts in order (FileSystem::WriteFileFrom);
// `complete` runs once they are all written, just before the move over `path`.
void WriteFileReplacing(FileSystem& files, Clock& clock, const std::string& path,
                        const std::function<void(ByteSink&)>& write,
                        const std::function<void()>& complete);
// Copies `from` (with its last write time) over `to` in the same way.
void CopyFileReplacing(FileSystem& files, Clock& clock, const std::string& from,
                       const std::string& to);

}  // namespace velmora

// Real files on the local disk for the benchmarks, written as the program's Win32 file system
// writes them: complete, then flushed to the disk before the write returns.
#pragma once

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "base/error.h"
#include "platform/files.h"

namespace velmora {

// Keeps no state between calls: each stdio call opens and closes its own file, and only
// OpenForReading hands out something that stays open.
class DiskFiles : public FileSystem {
 public:
  bool IsFile(const std::string& path) override {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f) std::fclose(f);
    return f != nullptr;
  }
  // Sized once, as the Win32 file system reads.
  std::string ReadWholeFile(const std::string& path) override {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) throw PlatformError("fopen", 0);
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    // ftell gives -1 on failure, which becomes an empty string here rather than a huge size.
    std::string bytes(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
    // Cuts the string to what fread delivered, so a short read leaves no NUL padding at the end.
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
    return bytes;
  }
#ifndef _WIN32
  std::unique_ptr<ByteSource> OpenForReading(const std::string& path,
                                             std::uint64_t maxBytes) override {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) throw PlatformError("open", 0);
    struct stat info {};
    // The size is checked before anything is read, and a file of exactly maxBytes passes. No
    // OpenFile owns the descriptor yet, so it must be closed here before the throw.
    if (::fstat(fd, &info) != 0 || static_cast<std::uint64_t>(info.st_size) > maxBytes) {
      ::close(fd);
      throw PlatformError("file too large: " + path);
    }
    return std::make_unique<OpenFile>(fd, static_cast<std::uint64_t>(info.st_size));
  }
#endif
  void WriteWholeFile(const std::string& path, std::string_view bytes) override {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw PlatformError("fopen", 0);
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // `ok` stands on the right so that the flush runs even after a short write. stdio's buffer has
    // to reach the system first, since the sync below covers only what the system already holds.
    ok = std::fflush(f) == 0 && ok;
#ifdef _WIN32
    ok = _commit(_fileno(f)) == 0 && ok;
#else
    ok = fsync(fileno(f)) == 0 && ok;
#endif
    // fclose comes first in the condition so that the file is closed even when an earlier step
    // failed.
    if (std::fclose(f) != 0 || !ok) throw PlatformError("fwrite", 0);
  }
  void MoveOver(const std::string& from, const std::string& to) override {
    // The result is ignored because a missing target is normal.
    std::remove(to.c_str());  // Windows' rename does not replace
    if (std::rename(from.c_str(), to.c_str()) != 0) throw PlatformError("rename", 0);
  }
  bool RemoveFile(const std::string& path) override { return std::remove(path.c_str()) == 0; }
  bool MoveTo(const std::string&, const std::string&) override { return false; }
  void CopyOver(const std::string&, const std::string&) override {
    throw PlatformError("CopyOver is not used by the benchmarks");
  }
  void CreateFolder(const std::string&) override {}
  std::optional<std::uint64_t> LastWriteTime(const std::string&) override { return std::nullopt; }
  std::optional<FileStamp> StampOf(const std::string& path) override {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error) return std::nullopt;
    const auto time = std::filesystem::last_write_time(path, error);
    if (error) return std::nullopt;
    // The tick count uses the library's own epoch and unit, so it is only good for comparing with
    // other stamps made here.
    return FileStamp{size, static_cast<std::uint64_t>(time.time_since_epoch().count())};
  }

 private:
#ifndef _WIN32
  // Owns the descriptor and closes it when destroyed. The size is the one taken at opening.
  class OpenFile : public ByteSource {
   public:
    OpenFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
    ~OpenFile() override { ::close(fd_); }
    std::uint64_t Size() const override { return size_; }
    // Loops because pread may return less than asked, and stops early only at the end of the file:
    // with 100 bytes, ReadAt(90, out, 20) reads 10, then gets 0 and returns 10. The offset is
    // passed on each call, so reads don't depend on one another's position.
    std::size_t ReadAt(std::uint64_t offset, void* out, std::size_t count) override {
      std::size_t done = 0;
      while (done < count) {
        const ssize_t got = ::pread(fd_, static_cast<char*>(out) + done, count - done,
                                    static_cast<off_t>(offset + done));
        if (got < 0) throw PlatformError("pread", 0);
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
      }
      return done;
    }

   private:
    int fd_;
    std::uint64_t size_;
  };
#endif
};

// The clock the benchmarks' file writes wait by: the system's, through the standard library.
class DiskClock : public Clock {
 public:
  CivilTime LocalNow() override { return {}; }
  std::uint32_t UtcMillisecondsSinceMidnight() override {
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    // A day has 86,400,000 ms, and the system clock counts from a UTC midnight, so the remainder
    // is the time of day: 90,000,000 gives 3,600,000, or 01:00. It also fits 32 bits.
    return static_cast<std::uint32_t>(ms % 86400000);
  }
  void Wait(std::uint32_t milliseconds) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
  // Counts from an arbitrary start and never runs backwards, so only differences between two calls
  // mean anything.
  std::uint64_t SteadyMicroseconds() override {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
  }
};

}  // namespace velmora

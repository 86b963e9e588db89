// What AppException swallowed, kept: each error with the handler it ended goes to the debugger's
// output and to the user's log file (platform Diagnostics). The file stays small: when an entry
// would take it over its bound, the older half goes. An error that comes again within a minute
// is only counted; its next entry after the minute says how often it came in between. Nothing
// here throws: an error log that fails writes nothing and the program goes on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <map>
#include <string>

#include "platform/clock.h"
#include "platform/diagnostics.h"

namespace velmora {

// Names the handler that Dispatch runs: a named step ("TOptions.FormCreate") or a window message
// (the window class, the message and its wParam, which holds the control or timer id of a
// command, notification or tick). Cheap to make; turned into text only when the handler fails.
struct HandlerName {
  constexpr HandlerName() = default;
  constexpr HandlerName(const char* step) : name(step) {}  // implicit: a literal names a step
  constexpr HandlerName(const char* windowClass, std::uint32_t windowMessage, std::uintptr_t w)
      : name(windowClass), message(windowMessage), wParam(w), isMessage(true) {}

  std::string Text() const;

  const char* name = "a handler";
  std::uint32_t message = 0;
  std::uintptr_t wParam = 0;
  bool isMessage = false;
};

// The message of an error as the log shows it.
std::string DescribeError(const std::exception_ptr& error);

class ErrorLog {
 public:
  static constexpr std::size_t kMaxBytes = 64 * 1024;
  static constexpr std::int64_t kRepeatSeconds = 60;

  // Either may be null: then nothing is written (a test's platform without diagnostics).
  ErrorLog(Diagnostics* out, Clock* clock, std::size_t maxBytes = kMaxBytes)
      : out_(out), clock_(clock), maxBytes_(maxBytes) {}
  ErrorLog(const ErrorLog&) = delete;
  ErrorLog& operator=(const ErrorLog&) = delete;

  void Record(const HandlerName& handler, const std::string& message) noexcept;

 private:
  struct Seen {
    std::int64_t writtenAt = 0;  // seconds, of the last entry written
    std::string writtenText;     // its time of day, for the repeat note
    long repeats = 0;            // occurrences since, not written
  };

  void Write(const std::string& entry);
  void Forget(std::int64_t now);

  Diagnostics* out_;
  Clock* clock_;
  std::size_t maxBytes_;
  std::uint64_t size_ = 0;
  bool sizeKnown_ = false;
  bool writing_ = false;
  std::map<std::string, Seen> seen_;
};

// Seconds since 1970-01-01 of a civil time, counted as if it were UTC (only differences matter).
std::int64_t SecondsOf(const CivilTime& t);

// The newer part of a log that must shrink: at most `keep` bytes from its end, starting at a
// line, so that no entry is cut.
std::string NewerHalf(const std::string& log, std::size_t keep);

}  // namespace velmora

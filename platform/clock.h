// Wall-clock time and short waits, injected so tests can set the time and need not wait.
#pragma once

#include <cstdint>

namespace velmora {

struct CivilTime {
  int year = 1899, month = 12, day = 30;
  int hour = 0, minute = 0, second = 0, millisecond = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual CivilTime LocalNow() = 0;
  // Milliseconds elapsed since midnight of the current day in UTC.
  virtual std::uint32_t UtcMillisecondsSinceMidnight() = 0;
  // Blocks the thread for about this long; no messages run meanwhile. Only for short pauses
  // between retries.
  virtual void Wait(std::uint32_t milliseconds) = 0;
  // A steady count of microseconds from an arbitrary start, for measuring short spans of work.
  virtual std::uint64_t SteadyMicroseconds() = 0;
};

}  // namespace velmora

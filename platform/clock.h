// Wall-clock time, injected so tests can set it.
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
  // A steady count of microseconds from an arbitrary start, for measuring short spans of work.
  virtual std::uint64_t SteadyMicroseconds() = 0;
};

}  // namespace velmora

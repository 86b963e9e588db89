// "LastTime": the local time of the last applied wallpaper, a REG_BINARY of exactly 8 bytes
// holding a little-endian IEEE double: days since 1899-12-30 00:00, the time of day as fraction.
#pragma once

#include "platform/clock.h"
#include "platform/error.h"
#include "platform/registry.h"

namespace velmora {

inline constexpr char kLastTimeName[] = "LastTime";

class LastTimeError : public Error {
 public:
  using Error::Error;
};

// Days since 1899-12-30 00:00 (1.5 is 1899-12-31 12:00).
double DayCount(const CivilTime& time);

void WriteLastTimeDays(RegistryKey& key, double dayCount);
// Throws LastTimeError when the value is missing, of another type or size, or not a finite number.
double ReadLastTimeDays(RegistryKey& key);

}  // namespace velmora

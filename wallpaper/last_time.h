// "LastTime" under `SettingsKey`: the local date and time of the last applied wallpaper, written
// after each change and read by the scheduler's tick. REG_BINARY of exactly 8 bytes: a
// little-endian IEEE double counting days since 1899-12-30 00:00, the time of day as the fraction
// (1.5 is 1899-12-31 12:00). Earlier days count negative with the time of day still added as a
// positive fraction: -1.25 is 1899-12-29 06:00.
#pragma once

#include "base/error.h"
#include "platform/clock.h"
#include "platform/registry.h"

namespace velmora {

inline constexpr char kLastTimeName[] = "LastTime";

class LastTimeError : public Error {
 public:
  using Error::Error;
};

double DayCount(const CivilTime& time);
// Rounded to the millisecond. Throws LastTimeError outside the years 1 to 9999.
CivilTime CivilFromDayCount(double dayCount);

void WriteLastTime(RegistryKey& settingsKey, const CivilTime& localTime);
// The stored day count. Throws LastTimeError when the value is missing, of another type or size,
// or not a finite number.
double ReadLastTime(RegistryKey& settingsKey);

}  // namespace velmora

#include "wallpaper/last_time_store.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace velmora {

namespace {

// Days from 1970-01-01 in the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

}  // namespace

double DayCount(const CivilTime& t) {
  const std::int64_t days = DaysFromCivil(t.year, t.month, t.day) - DaysFromCivil(1899, 12, 30);
  const double ms = ((t.hour * 60.0 + t.minute) * 60.0 + t.second) * 1000.0 + t.millisecond;
  return static_cast<double>(days) + ms / 86400000.0;
}

void WriteLastTimeDays(RegistryKey& key, double dayCount) {
  std::uint64_t bits = std::bit_cast<std::uint64_t>(dayCount);
  std::string bytes(8, '\0');
  for (char& b : bytes) {
    b = static_cast<char>(bits & 0xFF);
    bits >>= 8;
  }
  key.WriteValue(kLastTimeName, RegistryValue::Binary(bytes));
}

double ReadLastTimeDays(RegistryKey& key) {
  const auto value = key.ReadValue(kLastTimeName);
  if (!value) throw LastTimeError("\"LastTime\" does not exist");
  if (value->type != kRegBinary || value->data.size() != 8)
    throw LastTimeError("\"LastTime\" is not a binary value of 8 bytes");
  std::uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | static_cast<unsigned char>(value->data[i]);
  const double dayCount = std::bit_cast<double>(bits);
  if (!std::isfinite(dayCount)) throw LastTimeError("\"LastTime\" is not a finite number");
  return dayCount;
}

}  // namespace velmora

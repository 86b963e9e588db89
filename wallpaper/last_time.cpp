#include "wallpaper/last_time.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace velmora {

namespace {

constexpr std::int64_t kMsPerDay = 86400000;

// Days from 1970-01-01 in the proleptic Gregorian calendar, and back.
constexpr std::int64_t DaysFromCivil(std::int64_t y, std::int64_t m, std::int64_t d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(std::int64_t z, CivilTime& t) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
  t.year = static_cast<int>(yoe + era * 400 + (m <= 2));
  t.month = static_cast<int>(m);
  t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
}

constexpr std::int64_t kEpoch = DaysFromCivil(1899, 12, 30);
constexpr std::int64_t kFirstDay = DaysFromCivil(1, 1, 1) - kEpoch;
constexpr std::int64_t kLastDay = DaysFromCivil(9999, 12, 31) - kEpoch;

}  // namespace

double DayCount(const CivilTime& t) {
  const std::int64_t day = DaysFromCivil(t.year, t.month, t.day) - kEpoch;
  const std::int64_t ms = ((t.hour * 60LL + t.minute) * 60 + t.second) * 1000 + t.millisecond;
  const double fraction = static_cast<double>(ms) / kMsPerDay;
  return day < 0 ? static_cast<double>(day) - fraction : static_cast<double>(day) + fraction;
}

CivilTime CivilFromDayCount(double dayCount) {
  if (!(dayCount > kFirstDay - 1.0 && dayCount < kLastDay + 1.0))
    throw LastTimeError("\"LastTime\" is out of range");
  const double whole = std::trunc(dayCount);
  std::int64_t day = static_cast<std::int64_t>(whole);
  std::int64_t ms = std::llround(std::fabs(dayCount - whole) * kMsPerDay);
  if (ms >= kMsPerDay) {  // a hair before midnight
    ms -= kMsPerDay;
    ++day;
  }
  if (day > kLastDay) throw LastTimeError("\"LastTime\" is out of range");
  CivilTime t;
  CivilFromDays(day + kEpoch, t);
  t.hour = static_cast<int>(ms / 3600000);
  t.minute = static_cast<int>(ms / 60000 % 60);
  t.second = static_cast<int>(ms / 1000 % 60);
  t.millisecond = static_cast<int>(ms % 1000);
  return t;
}

void WriteLastTime(RegistryKey& settingsKey, const CivilTime& localTime) {
  std::uint64_t bits = std::bit_cast<std::uint64_t>(DayCount(localTime));
  std::string bytes(8, '\0');
  for (char& b : bytes) {
    b = static_cast<char>(bits & 0xFF);
    bits >>= 8;
  }
  settingsKey.WriteValue(kLastTimeName, RegistryValue::Binary(bytes));
}

double ReadLastTime(RegistryKey& settingsKey) {
  const auto value = settingsKey.ReadValue(kLastTimeName);
  if (!value) throw LastTimeError("\"LastTime\" does not exist");
  if (value->type != kRegBinary || value->data.size() != 8)
    throw LastTimeError("\"LastTime\" is not a binary value of 8 bytes");
  std::uint64_t bits = 0;
  for (int i = 7; i >= 0; --i)
    bits = bits << 8 | static_cast<unsigned char>(value->data[static_cast<std::size_t>(i)]);
  const double dayCount = std::bit_cast<double>(bits);
  if (!std::isfinite(dayCount)) throw LastTimeError("\"LastTime\" is not a finite number");
  return dayCount;
}

}  // namespace velmora

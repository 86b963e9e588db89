// "LastTime" across the calendar, and the stored values that do not read.
#include "wallpaper/last_time.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>

#include "platform/fake/fake_platform.h"

namespace velmora {
namespace {

// The eight bytes of a double, lowest first. Shifting the bits out, rather than copying memory,
// gives this order on any host.
std::string Bytes(double v) {
  auto bits = std::bit_cast<std::uint64_t>(v);
  std::string out(8, '\0');
  for (char& b : out) {
    b = static_cast<char>(bits & 0xFF);
    bits >>= 8;
  }
  return out;
}

std::string Show(const CivilTime& t) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d.%03d", t.year, t.month, t.day,
                t.hour, t.minute, t.second, t.millisecond);
  return buffer;
}

TEST(LastTime, DaysSince18991230WithTheTimeOfDayAsAPositiveFraction) {
  struct Case {
    CivilTime time;
    double dayCount;
  } cases[] = {
      {{1899, 12, 30, 0, 0, 0, 0}, 0.0},
      {{1899, 12, 31, 12, 0, 0, 0}, 1.5},
      {{1899, 12, 30, 6, 0, 0, 0}, 0.25},
      {{1899, 12, 29, 0, 0, 0, 0}, -1.0},
      {{1899, 12, 29, 6, 0, 0, 0}, -1.25},
      {{1800, 3, 1, 18, 0, 0, 0}, -36463.75},
      {{1900, 1, 1, 0, 0, 0, 0}, 2.0},
      {{2000, 1, 1, 6, 0, 0, 0}, 36526.25},
      {{2000, 2, 29, 18, 30, 15, 250}, 36585 + (18 * 3600 + 30 * 60 + 15.25) / 86400},
      {{2026, 12, 20, 12, 0, 0, 0}, 46376.5},
      {{1, 1, 1, 0, 0, 0, 0}, -693593.0},
      {{9999, 12, 31, 23, 59, 59, 999}, 2958465 + 86399.999 / 86400},
  };
  FakeRegistry registry;
  auto key = registry.OpenCurrentUserKey("S");
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(DayCount(c.time), c.dayCount) << Show(c.time);
    EXPECT_EQ(Show(CivilFromDayCount(c.dayCount)), Show(c.time)) << c.dayCount;
    WriteLastTime(*key, c.time);
    EXPECT_EQ(*registry.Find("S", "LastTime"), RegistryValue::Binary(Bytes(DayCount(c.time))))
        << Show(c.time);
    // Compared exactly, unlike the computed counts above, since storing and reading back must not
    // lose a bit.
    EXPECT_EQ(ReadLastTime(*key), DayCount(c.time));
  }
  // 1.5 is 0x3FF8000000000000, so F8 3F come last. The length 8 is passed because the literal
  // contains zero bytes.
  EXPECT_EQ(Bytes(1.5), std::string("\0\0\0\0\0\0\xF8\x3F", 8));
  // A hair before midnight is the next day.
  EXPECT_EQ(Show(CivilFromDayCount(1.9999999999)), "1900-01-01 00:00:00.000");
  // Day -1 with a fraction of almost 1 rounds up to the midnight that follows 29 December, which
  // is the 30th.
  EXPECT_EQ(Show(CivilFromDayCount(-1.9999999999)), "1899-12-30 00:00:00.000");
  // The first two lie just past the ends of the table above: 2958465 is the last day of year 9999
  // and -693593 the first day of year 1.
  for (double outside : {2958466.0, -693594.5, 1e300, std::nan("")})
    EXPECT_THROW(CivilFromDayCount(outside), LastTimeError) << outside;
}

TEST(LastTime, AValueOfAnotherTypeOrSizeDoesNotRead) {
  struct Case {
    const char* what;
    std::optional<RegistryValue> value;
  } cases[] = {
      {"missing", std::nullopt},
      {"REG_DWORD", RegistryValue::Dword(1)},
      {"REG_SZ of 8 bytes", RegistryValue::String(Bytes(1.5))},
      {"7 bytes", RegistryValue::Binary(Bytes(1.5).substr(0, 7))},
      {"9 bytes", RegistryValue::Binary(Bytes(1.5) + '\0')},
      {"not a number", RegistryValue::Binary(Bytes(std::nan("")))},
      {"infinite", RegistryValue::Binary(Bytes(HUGE_VAL))},
  };
  for (const auto& c : cases) {
    FakeRegistry registry;
    auto key = registry.OpenCurrentUserKey("S");
    // For "missing" nothing is written. The registry is new for each case, so no earlier value can
    // stand in for it.
    if (c.value) key->WriteValue("LastTime", *c.value);
    EXPECT_THROW(ReadLastTime(*key), LastTimeError) << c.what;
  }
}

}  // namespace
}  // namespace velmora

#include "wallpaper/change_scheduler.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "base/scope_exit.h"
#include "imaging/pixel_memory.h"
#include "wallpaper/last_time.h"

namespace velmora {

namespace {

// Whole seconds between two day counts, in either direction. Both come from a clock with
// millisecond steps, so the difference is first rounded to milliseconds: a day count carries
// about a microsecond of rounding noise, which must not turn 30:00 into 29:59.
std::int64_t ElapsedSeconds(double now, double then) {
  const double milliseconds = std::round(std::fabs(now - then) * 86400000.0);
  // 2^63 ms: any difference this large is due in every unit.
  if (!(milliseconds < 9223372036854775808.0)) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(milliseconds) / 1000;
}

}  // namespace

bool ChangesWaitForTheUser(Desktop& desktop) {
  using enum UserNotificationState;
  const UserNotificationState state = desktop.NotificationState();
  return state == Busy || state == RunningFullScreenDirect3D || state == PresentationMode;
}

// In the "Windows start" order, one change; a full-screen program or a presentation at the
// sign-in holds it back until the first tick after it ends.
void ChangeScheduler::SignedIn() {
  if (settings_.ChangeOrder() != ChangeOrderMode::WindowsStart) return;
  if (ChangesWaitForTheUser(parts_.desktop)) {
    signInChangeWaiting_ = true;
    return;
  }
  ChangeWallpaper();
}

void ChangeScheduler::ChangeWhenDue() {
  // Timer3 goes on again when the tick ends, however it ends; the off and on restart the
  // interval, so the next tick comes 10 s after this one has finished.
  parts_.view.SetTimerEnabled(MainTimer::Timer3, false);
  const ScopeExit resume([this] {
    try {
      parts_.view.SetTimerEnabled(MainTimer::Timer3, true);
    } catch (...) {
    }
  });
  // The buffers of the last change are kept for the next one only while changes come quickly.
  ReleaseSparePixelMemory(kPixelMemoryIdle);
  if (ChangesWaitForTheUser(parts_.desktop)) return;
  if (signInChangeWaiting_) {
    signInChangeWaiting_ = false;
    if (settings_.ChangeOrder() == ChangeOrderMode::WindowsStart) ChangeWallpaper();
    return;
  }
  if (settings_.ChangeOrder() != ChangeOrderMode::TimePeriods) return;

  if (!parts_.paths.SettingsKey) throw Error("the settings key is closed");
  const double lastTime = ReadLastTime(*parts_.paths.SettingsKey);
  const std::int64_t elapsed = ElapsedSeconds(DayCount(parts_.clock.LocalNow()), lastTime);
  const double seconds = static_cast<double>(elapsed);

  using enum TimePeriodUnit;
  if (settings_.TimeUnit() == Minutes && seconds / 60.0 >= settings_.PeriodMinutes())
    ChangeWallpaper();
  if (settings_.TimeUnit() == Hours && seconds / 3600.0 >= settings_.PeriodHours())
    ChangeWallpaper();
  if (settings_.TimeUnit() == Days && seconds / 86400.0 >= settings_.PeriodDays())
    ChangeWallpaper();
}

}  // namespace velmora

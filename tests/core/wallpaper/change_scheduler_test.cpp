// Timer3Timer: when a tick changes the wallpaper, and that Timer3 is on again after every tick.
#include <gtest/gtest.h>

#include "core/dispatcher.h"
#include "support/engine_fixture.h"

namespace velmora {
namespace {

// Drives the scheduler with a fake clock and checks at which ticks a wallpaper is loaded. A tick
// compares the current time with the stored LastTime in whole units of the chosen period, and a
// successful change writes LastTime anew. The order setting decides whether ticks or the sign-in
// may start a change, and a full-screen program or a presentation holds back one that is due.
// Tick() runs each tick through Dispatch and also checks that Timer3 is on afterwards, even when
// the change failed.
class ChangeSchedulerTest : public ::testing::Test, public EngineFixture {
 protected:
  ChangeSchedulerTest() {
    settings.positionMode = 1;
    AddPictures(2);
    fake.clock.now = {2026, 12, 20, 12, 0, 0, 0};
  }
  // "LastTime" `seconds` before now (after now when negative), to the millisecond.
  void LastTimeAgo(double seconds) {
    // LastTime counts in days, so seconds are divided by 86400: 43200 is half a day, and -7200
    // lies two hours ahead of the clock.
    WriteLastTime(*state.SettingsKey,
                  CivilFromDayCount(DayCount(fake.clock.now) - seconds / 86400.0));
  }
  void SetClockLater(int seconds) {
    // Within the same day in these tests.
    fake.clock.now.second += seconds % 60;
    fake.clock.now.minute += seconds / 60 % 60;
    fake.clock.now.hour += seconds / 3600;
  }
  bool Tick() {
    const std::size_t before = loads.size();
    view.timers[MainTimer::Timer3] = true;
    Dispatch(state, [&] { scheduler.ChangeWhenDue(); });
    EXPECT_TRUE(view.TimerEnabled(MainTimer::Timer3)) << "Timer3 is off after the tick";
    // Counts attempts, not successes: a load that throws still makes this true.
    return loads.size() > before;
  }
};

TEST_F(ChangeSchedulerTest, ChangesOnceThePeriodOfTheChosenUnitHasPassed) {
  // The elapsed time is cut to whole units before it is compared: 59 minutes are 0 hours, so a
  // period of 1 hour has not passed. Its sign is dropped, so a LastTime ahead of the clock can't
  // hold changes back for good. Units are 0 for minutes, 1 for hours and 2 for days; with another
  // unit no change is due.
  struct Case {
    const char* what;
    int unit;
    double secondsAgo;
    bool changes;
  } cases[] = {
      {"29:59 of 30 minutes", 0, 29 * 60 + 59, false},
      {"30:00 of 30 minutes", 0, 30 * 60, true},
      {"29:59.999 truncates", 0, 30 * 60 - 0.001, false},
      {"59 minutes of 1 hour, minutes ignored", 1, 59 * 60, false},
      {"1 hour", 1, 3600, true},
      {"23:59:59 of 1 day", 2, 86399, false},
      {"1 day", 2, 86400, true},
      {"2 hours in the future count as 2 hours", 1, -7200, true},
      {"30 minutes in the future", 0, -1800, true},
      {"a unit outside the list", 3, 1e7, false},
      {"no unit chosen", -1, 1e7, false},
  };
  settings.minutes = 30;
  settings.hours = 1;
  settings.days = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    settings.timeUnit = c.unit;
    LastTimeAgo(c.secondsAgo);
    EXPECT_EQ(Tick(), c.changes);
  }
}

TEST_F(ChangeSchedulerTest, OnlyTimePeriodsChangesByTime) {
  // More than 1157 days ago, so the period has long passed and the order alone decides.
  LastTimeAgo(1e8);
  for (int order : {1, 2, -1, 5}) {
    settings.changeOrder = order;
    EXPECT_FALSE(Tick()) << "order " << order;
  }
  settings.changeOrder = 0;
  EXPECT_TRUE(Tick());
}

TEST_F(ChangeSchedulerTest, ADueChangeWaitsOutAFullScreenProgramOrAPresentation) {
  struct Case {
    UserNotificationState state;
    bool waits;
  } cases[] = {
      {UserNotificationState::Busy, true},
      {UserNotificationState::RunningFullScreenDirect3D, true},
      {UserNotificationState::PresentationMode, true},
      {UserNotificationState::AcceptsNotifications, false},
      {UserNotificationState::NotPresent, false},  // a locked screen
      {UserNotificationState::QuietTime, false},
      {UserNotificationState::App, false},
  };
  settings.minutes = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.state));
    // An hour ago against a period of one minute, so the notification state is all that can hold
    // the change back.
    LastTimeAgo(3600);
    fake.desktop.notificationState = c.state;
    EXPECT_EQ(Tick(), !c.waits);
    if (!c.waits) continue;
    // Waiting doesn't use up the change: LastTime stays as it was, so it is still due at the tick
    // after the program ends.
    EXPECT_FALSE(Tick());
    fake.desktop.notificationState = UserNotificationState::AcceptsNotifications;
    EXPECT_TRUE(Tick());  // the first tick after it ends
  }
}

TEST_F(ChangeSchedulerTest, AChangeRestartsThePeriod) {
  settings.minutes = 1;
  LastTimeAgo(3600);
  EXPECT_TRUE(Tick());
  // The change above wrote the current time as LastTime. After 59 seconds no whole minute has
  // passed; the one second added next completes it.
  SetClockLater(59);
  EXPECT_FALSE(Tick());
  SetClockLater(1);
  EXPECT_TRUE(Tick());
}

TEST_F(ChangeSchedulerTest, AnUnreadableLastTimeMakesTheTickDoNothing) {
  // A readable LastTime is a binary value of exactly eight bytes holding a double. The last entry
  // has the right type and length, so it gets past those checks and has to be refused for its
  // value.
  const RegistryValue bad[] = {
      RegistryValue::Dword(1),
      RegistryValue::Binary(std::string(7, '\0')),
      RegistryValue::Binary(std::string(9, '\0')),
      RegistryValue::String("46000.5"),
      RegistryValue::Binary(std::string("\0\0\0\0\0\0\xF8\x7F", 8)),  // not a number
  };
  // The fixture stores no LastTime, so this tick finds none.
  EXPECT_FALSE(Tick());  // missing
  for (const auto& value : bad) {
    state.SettingsKey->WriteValue("LastTime", value);
    EXPECT_FALSE(Tick()) << "type " << value.type << ", " << value.data.size() << " bytes";
  }
  EXPECT_EQ(fake.registry.Find(kDesktopKeyPath, "Wallpaper"), nullptr);
}

TEST_F(ChangeSchedulerTest, AFailingChangeIsTriedAgainAtEveryTickWithTheTimerOn) {
  state.ListView1.Clear();
  // With the broken file as the one item, going on to the next leads back to it.
  AddPictures(1);
  broken.insert(Path(0));
  LastTimeAgo(7200);
  EXPECT_TRUE(Tick());
  // The failed change did not write LastTime, so the period still counts as passed and the next
  // tick tries again.
  EXPECT_TRUE(Tick());
  EXPECT_EQ(loads.size(), 2u);
  EXPECT_FALSE(fake.files.Has(kWallpaper));
}

// "Windows start": one change at the sign-in start, in that order only; the ticks never change.
TEST_F(ChangeSchedulerTest, TheSignInStartChangesOnceInTheWindowsStartOrderOnly) {
  const struct {
    int order;
    std::size_t changes;
  } cases[] = {{0, 0}, {1, 1}, {2, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE("order " + std::to_string(c.order));
    settings.changeOrder = c.order;
    // Ten days ago, so a change by time would be due as well; that order 0 still gives none shows
    // that the sign-in itself doesn't check the period.
    LastTimeAgo(10 * 86400.0);
    const std::size_t before = loads.size();
    Dispatch(state, [&] { scheduler.SignedIn(); });
    EXPECT_EQ(loads.size() - before, c.changes);
    if (c.order == 1) {
      // The sign-in's change is used up, and in this order the elapsed time starts no other.
      EXPECT_FALSE(Tick()) << "a tick changed in the Windows start order";
    }
  }
}

// A full-screen program at the sign-in holds the "Windows start" change back to the first tick
// after it.
TEST_F(ChangeSchedulerTest, TheSignInChangeWaitsOutAFullScreenProgram) {
  settings.changeOrder = 1;
  fake.desktop.notificationState = UserNotificationState::RunningFullScreenDirect3D;
  const std::size_t before = loads.size();
  // The change can't run now, so it stays pending. The tick below finds the program still there
  // and leaves it pending too.
  Dispatch(state, [&] { scheduler.SignedIn(); });
  EXPECT_FALSE(Tick());
  EXPECT_EQ(loads.size(), before);
  fake.desktop.notificationState = UserNotificationState::AcceptsNotifications;
  // Carries out the pending change and clears it, so the tick after this one has nothing to do.
  EXPECT_TRUE(Tick());
  EXPECT_FALSE(Tick()) << "the sign-in made more than one change";
}

}  // namespace
}  // namespace velmora

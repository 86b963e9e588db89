// A close that arrives inside a platform call of a running operation, as a close sent by another
// program arrives inside SetSysColors: the operation finishes first, then the shutdown runs once.
// Each operation runs once to record its calls, then once per call with the close inside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "core/dispatcher.h"
#include "support/engine_fixture.h"
#include "support/main_form_rig.h"

namespace velmora {
namespace {

constexpr char kDatabaseText[] =
    "*A\r\n:enddir\r\nC:\\pics\\p0.jpg\r\nC:\\pics\\p1.jpg\r\n:endcol\r\n*B\r\n:enddir\r\n:"
    "endcol\r\n";

// The program in memory with the shutdown wired as in the real one: the view's close runs
// FormClose, and the settings writer uses the settings key as the real one does.
struct Program : EngineFixture, SettingsWriter {
  Program() : form(MainFormParts(state, view), Links()) {
    view.onClose = [this] { form.FormClose(); };
    fake.files.Put(kDatabase, kDatabaseText);
    settings.positionMode = 1;
    WriteLastTime(*state.SettingsKey, CivilFromDayCount(DayCount(fake.clock.now) - 1.0));
  }
  void WriteSettings() override {
    ++settingsWrites;
    state.SettingsKey->WriteValue("Check3", RegistryValue::String("1"));
  }
  MainFormLinks Links() {
    rig.settings = this;
    rig.wallpaper = &cycle;
    rig.scheduler = &scheduler;
    return rig.Links();
  }
  int Quits() const {
    return static_cast<int>(std::count(view.log.begin(), view.log.end(), "quit"));
  }

  MainFormRig rig{state, view};
  TMainForm form;
  int settingsWrites = 0;
};

struct Operation {
  const char* name;
  std::function<void(Program&)> setUp;  // runs before the calls are watched
  std::function<void(Program&)> run;
};

const Operation kOperations[] = {
    {"collection load", [](Program&) {}, [](Program& p) { p.form.FormCreate(); }},
    {"change cycle", [](Program& p) { p.form.FormCreate(); },
     [](Program& p) { p.cycle.ChangeWallpaper(); }},
    {"scheduler tick", [](Program& p) { p.form.FormCreate(); },
     [](Program& p) { p.form.Timer3Timer(); }},
};

// The ways a close reaches the program while the operation waits.
const struct Close {
  const char* name;
  void (TMainForm::*request)();
} kCloses[] = {
    {"close sent to the main window", &TMainForm::CloseRequested},
    {"Exit", &TMainForm::LMDButton6Click},
};

TEST(CloseRaceTest, ACloseInsideAnyPlatformCallOfAnOperationWaitsForItAndEndsTheRunOnce) {
  for (const Operation& op : kOperations) {
    SCOPED_TRACE(op.name);
    std::vector<std::string> calls;
    int writesWithoutClose = 0;
    {
      auto p = std::make_unique<Program>();
      op.setUp(*p);
      p->fake.calls.inside = [&](const std::string& call) { calls.push_back(call); };
      const int before = p->fake.files.writes;
      ASSERT_TRUE(Dispatch(p->state, [&] { op.run(*p); }));
      writesWithoutClose = p->fake.files.writes - before;
    }
    ASSERT_FALSE(calls.empty());

    for (const Close& close : kCloses) {
      for (std::size_t k = 0; k < calls.size(); ++k) {
        SCOPED_TRACE(std::string(close.name) + " inside call " + std::to_string(k) + " " +
                     calls[k]);
        auto p = std::make_unique<Program>();
        op.setUp(*p);
        std::size_t seen = 0;
        bool closeSeen = false;
        p->fake.calls.inside = [&](const std::string&) {
          if (seen++ != k) return;
          // The close is a message: it runs through Dispatch like every window message.
          Dispatch(p->state, [&] { (p->form.*close.request)(); });
          closeSeen = true;
          EXPECT_FALSE(p->form.Closed()) << "the shutdown ran inside the operation";
        };
        const int before = p->fake.files.writes;
        const bool done = Dispatch(p->state, [&] { op.run(*p); });
        EXPECT_TRUE(done);
        EXPECT_TRUE(closeSeen);
        EXPECT_TRUE(p->form.Closed());
        EXPECT_EQ(p->Quits(), 1);
        EXPECT_EQ(p->settingsWrites, 1);
        EXPECT_EQ(p->fake.files.writes - before, writesWithoutClose + 1) << "one database save";
        EXPECT_EQ(p->fake.files.Get(AppFixture::kDatabase), kDatabaseText);
        EXPECT_EQ(p->state.SettingsKey, nullptr);
        EXPECT_EQ(p->state.Gate.Depth(), 0);
        EXPECT_FALSE(p->state.Gate.HasHeld());
        EXPECT_EQ(p->state.ListLock.Depth(), 0);
      }
    }
  }
}

TEST(CloseRaceTest, TheChangeThatACloseInterruptsStillEndsWhole) {
  Program p;
  p.form.FormCreate();
  p.fake.calls.inside = [&](const std::string& call) {
    if (call == "Desktop::SetBackgroundColor") Dispatch(p.state, [&] { p.form.CloseRequested(); });
  };
  const RegistryValue before = *p.LastTime();
  Dispatch(p.state, [&] { p.cycle.ChangeWallpaper(); });
  EXPECT_EQ(LastDispatchException(), nullptr);
  const auto& desktop = p.fake.desktop.log;
  EXPECT_NE(std::find(desktop.begin(), desktop.end(), "wallpaper C:\\windows\\Velmora.bmp"),
            desktop.end());
  EXPECT_NE(p.LastTime()->data, before.data) << "the change wrote \"LastTime\" before the close";
  EXPECT_EQ(p.progress.log.back(), "hide");
  EXPECT_TRUE(p.form.Closed());
}

TEST(CloseRaceTest, TheEndOfTheSessionInsideAnOperationSavesAtOnceAndFreesNothingUnderIt) {
  Program p;
  p.form.FormCreate();
  p.state.ListView1.Add({"new.jpg", "C:\\new.jpg"});
  bool savedInside = false, keyOpenInside = false;
  p.fake.calls.inside = [&](const std::string& call) {
    if (call != "MessagePump::ProcessPendingMessages") return;  // the progress window's wait
    Dispatch(p.state, [&] { p.form.EndSession(); });
    savedInside = p.fake.files.Has(AppFixture::kDatabase) &&
                  p.fake.files.Get(AppFixture::kDatabase).find("C:\\new.jpg") != std::string::npos;
    keyOpenInside = p.state.SettingsKey != nullptr && p.state.ListView1.Count() == 3;
  };
  EXPECT_TRUE(Dispatch(p.state, [&] { p.cycle.ChangeWallpaper(); }));
  EXPECT_TRUE(savedInside);
  EXPECT_TRUE(keyOpenInside);
  EXPECT_EQ(p.settingsWrites, 2);  // at the end of the session, and by the held shutdown
  EXPECT_TRUE(p.form.Closed());
  EXPECT_EQ(p.Quits(), 1);
  EXPECT_EQ(p.fake.files.Get(AppFixture::kDatabase),
            "*A\r\n:enddir\r\nC:\\pics\\p0.jpg\r\nC:\\pics\\p1.jpg\r\nC:\\new.jpg\r\n:endcol\r\n"
            "*B\r\n:enddir\r\n:endcol\r\n");
}

// The save at the end of a session follows the rules of every save: a database that was never
// loaded is never written over.
TEST(CloseRaceTest, TheEndOfTheSessionInsideAnOperationNeverWritesADatabaseNotLoaded) {
  Program p;
  p.state.ListView1.Add({"a.jpg", "C:\\a.jpg"});  // no creation: nothing was loaded
  const int writesBefore = p.fake.files.writes;
  Dispatch(p.state, [&] { Dispatch(p.state, [&] { p.form.EndSession(); }); });
  EXPECT_EQ(p.fake.files.Get(AppFixture::kDatabase), kDatabaseText);
  EXPECT_EQ(p.fake.files.writes, writesBefore);
}

TEST(CloseRaceTest, TheEndOfTheSessionWithNothingUnderWayIsTheShutdown) {
  Program p;
  p.form.FormCreate();
  EXPECT_TRUE(Dispatch(p.state, [&] { p.form.EndSession(); }));
  EXPECT_TRUE(p.form.Closed());
  EXPECT_EQ(p.settingsWrites, 1);
  EXPECT_EQ(p.state.SettingsKey, nullptr);
}

}  // namespace
}  // namespace velmora

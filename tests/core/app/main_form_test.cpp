/*
 * Runs the main form's creation, message hook, exit and close over a fake platform, then checks
 * what they leave in the database file, the registry and the view's log. The fixture is itself the
 * settings writer, so a settings write shows as an entry in calls, and the view's close callback
 * leads back to FormClose. Handlers that may throw go through Dispatch, which returns false and
 * keeps the exception for LastDispatchException. The log entry "drop target" comes last in a
 * completed creation, so its absence shows one that stopped early.
 */
#include "app/main_form.h"

#include <gtest/gtest.h>

#include <optional>

#include "core/dispatcher.h"
#include "support/app_fixture.h"
#include "support/main_form_rig.h"

namespace velmora {
namespace {

class MainFormTest : public ::testing::Test, public AppFixture, public SettingsWriter {
 protected:
  MainFormTest() : form(MainFormParts(state, view), Links()) {
    view.onClose = [this] { form.FormClose(); };
  }
  // Runs while form is being built, and puts the fixture into the rig first so that the links
  // handed to the form carry this settings writer.
  MainFormLinks Links() {
    rig.settings = this;
    return rig.Links();
  }
  void WriteSettings() override { calls.push_back("settings"); }
  // Must stay declared before form, because members are built in declaration order and form's
  // initializer writes to rig through Links(). In contrast, calls is built after form, so
  // WriteSettings must not run during the form's construction.
  MainFormRig rig{state, view};
  TMainForm form;
  std::vector<std::string> calls;
};

TEST_F(MainFormTest, CreationSetsUpTheProcessAndShowsTheFirstCollection) {
  fake.files.Put(kDatabase,
                 "*b\r\n:enddir\r\nC:\\1.jpg\r\n:endcol\r\n*A\r\n:enddir\r\n:endcol\r\n");
  fake.system.windowsDir = "C:\\WINDOWS";
  EXPECT_FALSE(form.AppMessage(123456));  // not installed yet
  form.FormCreate();
  EXPECT_TRUE(fake.system.idlePriority);
  EXPECT_EQ(state.WindowsDir, "C:\\WINDOWS\\");
  EXPECT_EQ(state.AppDir, "C:\\Velmora\\");
  EXPECT_EQ(state.CurCollectionName, "A");
  EXPECT_EQ(state.Combo.ItemIndex(), 0);
  EXPECT_EQ(state.CurCollectionLine, 4);
  EXPECT_EQ(view.log.back(), "drop target");
}

TEST_F(MainFormTest, CreationShowsTheCollectionShownAtTheLastExit) {
  const struct {
    const char* what;
    std::optional<RegistryValue> remembered;
    const char* shown;
    int index;
  } cases[] = {
      {"remembered and there", RegistryValue::String("b"), "b", 1},
      {"never remembered", std::nullopt, "A", 0},
      {"gone since", RegistryValue::String("gone"), "A", 0},
      {"another case only", RegistryValue::String("B"), "A", 0},
      {"not a text", RegistryValue::Dword(1), "A", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh fixture for each case, so that no remembered value or loaded list carries over to
    // the next.
    AppFixture app;
    app.fake.files.Put(kDatabase,
                       "*b\r\n:enddir\r\nC:\\1.jpg\r\n:endcol\r\n*A\r\n:enddir\r\n:endcol\r\n");
    app.state.SettingsKey = app.fake.registry.OpenCurrentUserKey(kSettingsKeyPath);
    if (c.remembered) app.state.SettingsKey->WriteValue(kShownCollectionValue, *c.remembered);
    MainFormRig rig(app.state, app.view);
    TMainForm main(MainFormParts(app.state, app.view), rig.Links());
    main.FormCreate();
    EXPECT_EQ(app.state.CurCollectionName, c.shown);
    EXPECT_EQ(app.state.Combo.ItemIndex(), c.index);
    EXPECT_EQ(app.state.Combo.Text(), c.shown);
    // Only "b" holds a picture, so the count shows that the entries belong to the collection
    // named, not just that the name was set.
    EXPECT_EQ(app.state.ListView1.Count(), c.index == 1 ? 1 : 0);
  }
}

TEST_F(MainFormTest, ExitRemembersTheShownCollectionAfterTheSettings) {
  fake.files.Put(kDatabase, "*A\r\n:enddir\r\n:endcol\r\n*b\r\n:enddir\r\n:endcol\r\n");
  state.SettingsKey = fake.registry.OpenCurrentUserKey(kSettingsKeyPath);
  form.FormCreate();
  form.ComboSelect(1);
  form.LMDButton6Click();
  // Read from the fake registry itself, since closing lets go of state.SettingsKey.
  const RegistryValue* remembered = fake.registry.Find(kSettingsKeyPath, kShownCollectionValue);
  ASSERT_NE(remembered, nullptr);
  EXPECT_EQ(*remembered, RegistryValue::String("b"));
}

TEST_F(MainFormTest, AnUnreadableDatabaseEndsCreationAndIsNotWrittenAtClose) {
  fake.files.Put(kDatabase, "*A\r\n:enddir\r\n:endcol\r\n");
  fake.files.failRead.insert(FakeFileSystem::Fold(kDatabase));
  EXPECT_FALSE(Dispatch(state, [&] { form.FormCreate(); }));
  EXPECT_THROW(std::rethrow_exception(LastDispatchException()), PlatformError);
  EXPECT_EQ(std::count(view.log.begin(), view.log.end(), "drop target"), 0);
  EXPECT_TRUE(Dispatch(state, [&] { form.LMDButton6Click(); }));
  // After the failed load the lists are empty, and saving them would replace the user's
  // collections.
  EXPECT_EQ(fake.files.writes, 0);
  EXPECT_EQ(calls, std::vector<std::string>{"settings"});  // the settings are still written
  EXPECT_EQ(view.log.back(), "quit");
}

TEST_F(MainFormTest, ARefusedIdlePriorityDoesNotEndTheCreation) {
  fake.files.Put(kDatabase, "*A\r\n:enddir\r\nC:\\1.jpg\r\n:endcol\r\n");
  fake.system.refuseIdlePriority = true;
  EXPECT_TRUE(Dispatch(state, [&] { form.FormCreate(); }));
  EXPECT_EQ(state.ListView1.Count(), 1);
  EXPECT_EQ(view.log.back(), "drop target");
}

TEST_F(MainFormTest, ADatabaseThatWasNeverLoadedIsNeverWritten) {
  // The creation ended before the load (here: it never ran), so AppDir and the lists are empty.
  fake.files.Put("VelmoraSettings.dat", "the user's database, beside the program");
  // With no folder in front, the database name is a bare file name, so the file put above lies
  // where a mistaken save would land.
  state.AppDir.clear();
  EXPECT_TRUE(Dispatch(state, [&] { form.LMDButton6Click(); }));
  EXPECT_EQ(fake.files.writes, 0);
  EXPECT_EQ(fake.files.Get("VelmoraSettings.dat"), "the user's database, beside the program");
  EXPECT_EQ(calls, std::vector<std::string>{"settings"});
  EXPECT_EQ(view.log.back(), "quit");
}

TEST_F(MainFormTest, ExitStoresSavesWritesSettingsAndQuitsOnce) {
  form.FormCreate();
  state.SettingsKey = fake.registry.OpenCurrentUserKey(kSettingsKeyPath);
  // Added to the list alone; it reaches the file only because exit stores the shown list in the
  // database before saving.
  state.ListView1.Add({"a.jpg", "C:\\a.jpg"});
  form.LMDButton6Click();
  EXPECT_EQ(fake.files.Get(kDatabase),
            "*My Wallpaper Collection\r\n:enddir\r\nC:\\a.jpg\r\n:endcol\r\n");
  EXPECT_EQ(calls, std::vector<std::string>{"settings"});
  EXPECT_EQ(state.SettingsKey, nullptr);
  EXPECT_TRUE(state.Closing);
  EXPECT_EQ(state.ListLock.Depth(), 0);
  form.FormClose();  // a second close (end of session after Exit) does nothing more
  EXPECT_EQ(fake.files.writes, 1);
  EXPECT_EQ(std::count(view.log.begin(), view.log.end(), "quit"), 1);
}

TEST_F(MainFormTest, AFailedSaveSkipsTheSettingsButStillEndsTheRun) {
  form.FormCreate();
  // The save writes a ".tmp" file first, so refusing that name makes it fail. The settings come
  // after the save and are skipped, while the quit and the release of ListLock must happen despite
  // the exception.
  fake.files.failWrite.insert(FakeFileSystem::Fold(std::string(kDatabase) + ".tmp"));
  EXPECT_FALSE(Dispatch(state, [&] { form.LMDButton6Click(); }));
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(std::count(view.log.begin(), view.log.end(), "quit"), 1);
  EXPECT_EQ(state.ListLock.Depth(), 0);
}

TEST_F(MainFormTest, ShowInstanceMessageShowsTheMainWindowAndNothingElseIsTaken) {
  form.FormCreate();
  view.log.clear();
  EXPECT_TRUE(form.AppMessage(123456));
  EXPECT_FALSE(form.AppMessage(123457));
  EXPECT_EQ(view.log, std::vector<std::string>{"show"});
}

TEST_F(MainFormTest, AppExceptionPutsTheListBrushBack) {
  EXPECT_FALSE(Dispatch(state, [] { throw PlatformError("CreateFileA", 5); }));
  EXPECT_THROW(std::rethrow_exception(LastDispatchException()), PlatformError);
  // A handler that succeeds clears the kept exception and adds nothing to the log, which still
  // holds just the three steps of the failure.
  EXPECT_TRUE(Dispatch(state, [] {}));
  EXPECT_EQ(LastDispatchException(), nullptr);
  EXPECT_EQ(view.log, (std::vector<std::string>{"release capture", "brush solid", "repaint"}));
}

}  // namespace
}  // namespace velmora

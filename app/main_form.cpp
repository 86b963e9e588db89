#include "app/main_form.h"

#include "app/startup.h"
#include "base/path.h"
#include "collections/collection_database.h"
#include "core/dispatcher.h"

namespace velmora {

void TMainForm::FormCreate() {
  appMessageInstalled_ = true;
  Platform& platform = state_.platform;
  platform.system->SetIdlePriority();
  state_.RandomGenerator.seed(platform.clock->UtcMillisecondsSinceMidnight());

  state_.WindowsDir = platform.system->WindowsDirectory() + "\\";
  const std::string modulePath = platform.system->ModulePath();
  state_.AppDir = std::string(SplitPath(modulePath).folder);
  if (state_.AppDir.empty() || state_.AppDir.back() != '\\') state_.AppDir += "\\";

  state_.CollectionList.Clear();
  state_.ThumbFiles.Clear();
  state_.PendingThumbs.Clear();

  LoadCollectionDatabase(state_);

  state_.Combo.SetItemIndex(0);
  state_.CurCollectionName = state_.Combo.Count() > 0 ? state_.Combo.Item(0) : std::string();
  state_.Combo.SetText(state_.CurCollectionName);

  LocateCollection(state_);
  LoadCollection(state_);
  if (state_.view) state_.view->RegisterDropTarget();
}

void TMainForm::FormClose() {
  if (closed_) return;
  closed_ = true;
  state_.Closing = true;
  struct QuitAtEnd {
    AppState& state;
    ~QuitAtEnd() {
      if (state.view) state.view->PostQuit();
    }
  } quit{state_};

  StoreCollection(state_);
  SaveCollectionDatabase(state_);
  state_.CollectionList.Clear();
  state_.ThumbFiles.Clear();
  state_.PendingThumbs.Clear();
  if (links_.Settings) links_.Settings->WriteSettings();
  state_.SettingsKey.reset();
}

void TMainForm::LMDButton6Click() {
  RunExclusive(state_, [this] {
    ListLockGuard lock(state_.ListLock);
    if (state_.view) state_.view->CloseMainWindow();
  });
}

void TMainForm::CloseRequested() {
  RunExclusive(state_, [this] {
    if (state_.view)
      state_.view->CloseMainWindow();
    else
      FormClose();
  });
}

void TMainForm::EndSession() {
  if (closed_) return;
  if (!state_.Gate.Nested()) {
    FormClose();
    return;
  }
  // An operation is under way and this runs inside its wait. Holding the shutdown until it
  // returns could lose the run's work, since the process may end as soon as this returns; running
  // it here would free what the operation still uses. So save now without freeing or closing
  // anything, and hold the shutdown for the case that the process lives on until the operation
  // returns.
  SaveCollectionDatabaseAsShown(state_);
  if (links_.Settings) links_.Settings->WriteSettings();
  RunExclusive(state_, [this] { FormClose(); });
}

bool TMainForm::AppMessage(std::uint32_t message) {
  if (!appMessageInstalled_ || message != ShowInstanceMessage) return false;
  if (state_.view) state_.view->ShowMainWindow();
  return true;
}

void TMainForm::OpenClick() {
  if (state_.view) state_.view->ShowMainWindow();
}

// Nothing follows the modal windows in their openers, so their loops are top levels of their own.
void TMainForm::LMDButton9Click() {
  OperationGate::TopLevelLoop modal(state_.Gate);
  if (state_.About) state_.About->ShowModal();
}

void TMainForm::LMDButton5Click() {
  OperationGate::TopLevelLoop modal(state_.Gate);
  if (state_.Options) state_.Options->ShowModal();
}

void TMainForm::ChangeWallpaper1Click() {
  if (links_.Wallpaper) links_.Wallpaper->ChangeWallpaper();
}

void TMainForm::ComboSelect() {}
void TMainForm::Timer1Timer() {}
void TMainForm::Timer2Timer() {}
void TMainForm::Timer3Timer() {
  if (links_.Wallpaper) links_.Wallpaper->Timer3Timer();
}

}  // namespace velmora

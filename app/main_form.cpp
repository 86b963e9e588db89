#include "app/main_form.h"

#include <algorithm>

#include "app/startup.h"
#include "base/path.h"
#include "base/scope_exit.h"
#include "collections/collection_database.h"
#include "collections/collection_management.h"
#include "core/dispatcher.h"

namespace velmora {

void TMainForm::FormCreate() {
  appMessageInstalled_ = true;
  Platform& platform = state_.platform;
  // A refused priority class leaves the normal one; the start goes on.
  platform.system->SetIdlePriority();
  state_.RandomGenerator.seed(platform.clock->UtcMillisecondsSinceMidnight());

  state_.WindowsDir = platform.system->WindowsDirectory() + "\\";
  const std::string modulePath = platform.system->ModulePath();
  if (modulePath.empty()) {
    state_.AppDir.clear();
    platform.dialogs->ShowMessageBox(kNoProgramFolderText, kNoProgramFolderCaption,
                                     kMbOk | kMbIconWarning);
  } else {
    state_.AppDir = std::string(SplitPath(modulePath).folder);
    if (!EndsWithBackslash(state_.AppDir)) state_.AppDir += "\\";
  }

  state_.CollectionList.Clear();
  state_.ThumbFiles.Clear();
  state_.PendingThumbs.Clear();
  links_.Thumbnails.CreateThumbBitmap();

  LoadCollectionDatabase(state_);

  const int shown = RememberedCollectionIndex();
  state_.Combo.SetItemIndex(shown);
  state_.CurCollectionName = state_.Combo.Count() > 0 ? state_.Combo.Item(shown) : std::string();
  state_.Combo.SetText(state_.CurCollectionName);

  LocateCollection(state_);
  LoadCollection(state_);
  view_.RegisterDropTarget();
}

// The collection shown at the last Exit, by its exact name; else the first.
int TMainForm::RememberedCollectionIndex() const {
  if (!state_.SettingsKey) return 0;
  const auto value = state_.SettingsKey->ReadValue(kShownCollectionValue);
  if (!value || value->type != kRegString) return 0;
  const auto& names = state_.Combo.Items();
  const auto it = std::find(names.begin(), names.end(), value->data);
  return it == names.end() ? 0 : static_cast<int>(it - names.begin());
}

void TMainForm::FormClose() {
  if (closed_) return;
  closed_ = true;
  state_.Closing = true;
  const ScopeExit quit([this] { view_.PostQuit(); });

  StoreCollection(state_);
  SaveCollectionDatabase(state_);
  state_.CollectionList.Clear();
  state_.ThumbFiles.Clear();
  state_.PendingThumbs.Clear();
  links_.Thumbnails.FreeThumbBitmap();
  links_.Settings.WriteSettings();
  if (state_.SettingsKey)
    state_.SettingsKey->WriteValue(kShownCollectionValue,
                                   RegistryValue::String(state_.CurCollectionName));
  state_.SettingsKey.reset();
}

void TMainForm::LMDButton6Click() {
  RunExclusive(state_, [this] {
    ListLockGuard lock(state_.ListLock);
    view_.CloseMainWindow();
  });
}

void TMainForm::CloseRequested() {
  RunExclusive(state_, [this] { view_.CloseMainWindow(); });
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
  links_.Settings.WriteSettings();
  RunExclusive(state_, [this] { FormClose(); });
}

bool TMainForm::AppMessage(std::uint32_t message) {
  if (!appMessageInstalled_ || message != ShowInstanceMessage) return false;
  view_.ShowMainWindow();
  return true;
}

void TMainForm::OpenClick() { view_.ShowMainWindow(); }

// Nothing follows the modal windows in their openers, so their loops are top levels of their own.
void TMainForm::LMDButton9Click() {
  OperationGate::TopLevelLoop modal(state_.Gate);
  links_.About.ShowModal();
}

void TMainForm::LMDButton5Click() {
  OperationGate::TopLevelLoop modal(state_.Gate);
  links_.Options.ShowModal();
}

void TMainForm::ChangeWallpaper1Click() { links_.Wallpaper.ChangeWallpaper(); }

void TMainForm::LMDButton19Click(ListSender sender) { links_.List.AddChosenPictures(sender); }
void TMainForm::LMDButton18Click() { links_.List.RemoveSelected(); }
void TMainForm::ListView1SelectAll() { links_.List.SelectAll(); }
void TMainForm::LMDButton15Click() { links_.List.SelectNext(); }
void TMainForm::LMDButton14Click() { links_.List.SelectPrevious(); }
void TMainForm::LMDButton17Click() { links_.List.MoveSelectedUp(); }
void TMainForm::LMDButton16Click() { links_.List.MoveSelectedDown(); }
void TMainForm::LMDButton2Click() { links_.List.DeleteSelectedFile(); }
void TMainForm::WMDropFiles(const std::vector<std::string>& names) {
  links_.List.AddDroppedFiles(names);
}

void TMainForm::ComboSelect(int index) {
  if (index < 0 || index >= state_.Combo.Count()) return;
  const std::string name = state_.Combo.Item(index);
  RunExclusive(state_, [this, index, name] { SelectCollectionEntry(state_, index, name); });
}

void TMainForm::LMDButton3Click() {
  RunExclusive(state_, [this] { NewCollection(state_); });
}
// Rename rebuilds nothing, but it moves the cache files that a running load may be reading.
void TMainForm::LMDButton13Click() {
  RunExclusive(state_, [this] { RenameCollection(state_); });
}
void TMainForm::LMDButton4Click() {
  RunExclusive(state_, [this] { DeleteCollection(state_); });
}

void TMainForm::LMDButton7Click() { links_.Search.AddSearchFolder(); }
void TMainForm::LMDButton8Click() { links_.Search.RemoveSearchFolders(); }
void TMainForm::LMDButton10Click() { links_.Search.SearchSelectedFolders(); }
void TMainForm::LMDButton11Click() { links_.Search.SearchAllFolders(); }

void TMainForm::Timer2Timer() { links_.Thumbnails.MakeNextThumbnails(); }
int TMainForm::ListView1GetImageIndex(int index) { return links_.Thumbnails.ImageIndexFor(index); }
void TMainForm::LMDButton20Click() { links_.Thumbnails.RefreshThumbnails(); }
void TMainForm::LMDButton1Click() { links_.Preview.ApplyWallpaper(); }
void TMainForm::LMDButton4MouseMove(int sender, bool isButton) {
  links_.Hover.MouseOverControl(sender, isButton);
}
void TMainForm::Timer1Timer() { links_.Hover.EndHoverOutside(); }

void TMainForm::Timer3Timer() { links_.Scheduler.ChangeWhenDue(); }

void TMainForm::WMDisplayChange() { links_.Screen.DisplayChanged(); }
void TMainForm::DisplayChangeTimer() { links_.Screen.DisplayChangesSettled(); }

}  // namespace velmora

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
  System& system = parts_.system;
  // A refused priority class leaves the normal one; the start goes on.
  system.SetIdlePriority();
  parts_.random.seed(collections_.clock.UtcMillisecondsSinceMidnight());

  collections_.paths.WindowsDir = system.WindowsDirectory() + "\\";
  const std::string modulePath = system.ModulePath();
  if (modulePath.empty()) {
    collections_.paths.AppDir.clear();
    collections_.dialogs.ShowMessageBox(kNoProgramFolderText, kNoProgramFolderCaption,
                                        kMbOk | kMbIconWarning);
  } else {
    collections_.paths.AppDir = std::string(SplitPath(modulePath).folder);
    if (!EndsWithBackslash(collections_.paths.AppDir)) collections_.paths.AppDir += "\\";
  }

  collections_.collection.CollectionList.Clear();
  collections_.thumbs.ThumbFiles.Clear();
  collections_.thumbs.PendingThumbs.Clear();
  links_.Thumbnails.CreateThumbBitmap();

  LoadCollectionDatabase(collections_);

  const int shown = RememberedCollectionIndex();
  collections_.controls.Combo.SetItemIndex(shown);
  collections_.collection.CurCollectionName = collections_.controls.Combo.Count() > 0
                                                  ? collections_.controls.Combo.Item(shown)
                                                  : std::string();
  collections_.controls.Combo.SetText(collections_.collection.CurCollectionName);

  LocateCollection(collections_);
  LoadCollection(collections_);
  view_.RegisterDropTarget();
}

// The collection shown at the last Exit, by its exact name; else the first.
int TMainForm::RememberedCollectionIndex() const {
  if (!collections_.paths.SettingsKey) return 0;
  const auto value = collections_.paths.SettingsKey->ReadValue(kShownCollectionValue);
  if (!value || value->type != kRegString) return 0;
  const auto& names = collections_.controls.Combo.Items();
  const auto it = std::find(names.begin(), names.end(), value->data);
  return it == names.end() ? 0 : static_cast<int>(it - names.begin());
}

void TMainForm::FormClose() {
  if (closed_) return;
  closed_ = true;
  collections_.flags.Closing = true;
  const ScopeExit quit([this] { view_.PostQuit(); });

  StoreCollection(collections_);
  SaveCollectionDatabase(collections_);
  collections_.collection.CollectionList.Clear();
  collections_.thumbs.ThumbFiles.Clear();
  collections_.thumbs.PendingThumbs.Clear();
  links_.Thumbnails.FreeThumbBitmap();
  links_.Settings.WriteSettings();
  if (collections_.paths.SettingsKey)
    collections_.paths.SettingsKey->WriteValue(
        kShownCollectionValue, RegistryValue::String(collections_.collection.CurCollectionName));
  collections_.paths.SettingsKey.reset();
}

void TMainForm::LMDButton6Click() {
  RunExclusive(collections_.flags.Gate, [this] {
    ListLockGuard lock(collections_.flags.ListLock);
    view_.CloseMainWindow();
  });
}

void TMainForm::CloseRequested() {
  RunExclusive(collections_.flags.Gate, [this] { view_.CloseMainWindow(); });
}

void TMainForm::EndSession() {
  if (closed_) return;
  if (!collections_.flags.Gate.Nested()) {
    FormClose();
    return;
  }
  // An operation is under way and this runs inside its wait. Holding the shutdown until it
  // returns could lose the run's work, since the process may end as soon as this returns; running
  // it here would free what the operation still uses. So save now without freeing or closing
  // anything, and hold the shutdown for the case that the process lives on until the operation
  // returns.
  SaveCollectionDatabaseAsShown(collections_);
  links_.Settings.WriteSettings();
  RunExclusive(collections_.flags.Gate, [this] { FormClose(); });
}

bool TMainForm::AppMessage(std::uint32_t message) {
  if (!appMessageInstalled_ || message != ShowInstanceMessage) return false;
  view_.ShowMainWindow();
  return true;
}

void TMainForm::OpenClick() { view_.ShowMainWindow(); }

// Nothing follows the modal windows in their openers, so their loops are top levels of their own.
void TMainForm::LMDButton9Click() {
  OperationGate::TopLevelLoop modal(collections_.flags.Gate);
  links_.About.ShowModal();
}

void TMainForm::LMDButton5Click() {
  OperationGate::TopLevelLoop modal(collections_.flags.Gate);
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
  if (index < 0 || index >= collections_.controls.Combo.Count()) return;
  const std::string name = collections_.controls.Combo.Item(index);
  RunExclusive(collections_.flags.Gate,
               [this, index, name] { SelectCollectionEntry(collections_, index, name); });
}

void TMainForm::LMDButton3Click() {
  RunExclusive(collections_.flags.Gate, [this] { NewCollection(collections_); });
}
// Rename rebuilds nothing, but it moves the cache files that a running load may be reading.
void TMainForm::LMDButton13Click() {
  RunExclusive(collections_.flags.Gate, [this] { RenameCollection(collections_); });
}
void TMainForm::LMDButton4Click() {
  RunExclusive(collections_.flags.Gate, [this] { DeleteCollection(collections_); });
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

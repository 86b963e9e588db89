#include "app/main_form.h"

#include "app/startup.h"
#include "base/path.h"
#include "collections/collection_database.h"

namespace velmora {

void TMainForm::FormCreate() {
  appMessageInstalled_ = true;
  Platform& platform = state_.platform;
  // A refused priority class leaves the normal one; the start goes on.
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
  ListLockGuard lock(state_.ListLock);
  if (state_.view) state_.view->CloseMainWindow();
}

bool TMainForm::AppMessage(std::uint32_t message) {
  if (!appMessageInstalled_ || message != ShowInstanceMessage) return false;
  if (state_.view) state_.view->ShowMainWindow();
  return true;
}

void TMainForm::OpenClick() {
  if (state_.view) state_.view->ShowMainWindow();
}

void TMainForm::LMDButton9Click() {
  if (state_.About) state_.About->ShowModal();
}

void TMainForm::LMDButton5Click() {
  if (state_.Options) state_.Options->ShowModal();
}

void TMainForm::ChangeWallpaper1Click() {
  if (links_.Wallpaper) links_.Wallpaper->ChangeWallpaper();
}

void TMainForm::LMDButton19Click(ListSender sender) {
  if (links_.List) links_.List->LMDButton19Click(sender);
}
void TMainForm::LMDButton18Click() {
  if (links_.List) links_.List->LMDButton18Click();
}
void TMainForm::LMDButton15Click() {
  if (links_.List) links_.List->LMDButton15Click();
}
void TMainForm::LMDButton14Click() {
  if (links_.List) links_.List->LMDButton14Click();
}
void TMainForm::LMDButton17Click() {
  if (links_.List) links_.List->LMDButton17Click();
}
void TMainForm::LMDButton16Click() {
  if (links_.List) links_.List->LMDButton16Click();
}
void TMainForm::LMDButton2Click() {
  if (links_.List) links_.List->LMDButton2Click();
}
void TMainForm::WMDropFiles(const std::vector<std::string>& names) {
  if (links_.List) links_.List->WMDropFiles(names);
}

void TMainForm::LMDButton1Click() {
  if (links_.Preview) links_.Preview->LMDButton1Click();
}
void TMainForm::LMDButton4MouseMove(int sender, bool isButton) {
  if (links_.Hover) links_.Hover->LMDButton4MouseMove(sender, isButton);
}
void TMainForm::Timer1Timer() {
  if (links_.Hover) links_.Hover->Timer1Timer();
}

void TMainForm::ComboSelect() {}
void TMainForm::Timer2Timer() {}
void TMainForm::Timer3Timer() {
  if (links_.Wallpaper) links_.Wallpaper->Timer3Timer();
}

}  // namespace velmora

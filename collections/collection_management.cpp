#include "collections/collection_management.h"

#include <algorithm>

#include "collections/collection_database.h"
#include "collections/name_hash.h"

namespace velmora {

namespace {

// Sets `ChangingCollection` for its life, also when the work in between throws.
class ChangingCollectionScope {
 public:
  explicit ChangingCollectionScope(ProcessFlags& flags) : flags_(flags) {
    flags_.ChangingCollection = true;
  }
  ~ChangingCollectionScope() { flags_.ChangingCollection = false; }
  ChangingCollectionScope(const ChangingCollectionScope&) = delete;
  ChangingCollectionScope& operator=(const ChangingCollectionScope&) = delete;

 private:
  ProcessFlags& flags_;
};

// A name is one line of the database: text pasted with a line break keeps its first line.
std::string FirstLine(const std::string& text) {
  return text.substr(0, text.find_first_of("\r\n"));
}

// The typed name, or empty when the user cancelled or left the box empty.
std::string AskName(Dialogs& dialogs, const char* caption, const std::string& current) {
  std::string value = current;
  if (!dialogs.InputQuery(caption, kCollectionNamePrompt, value)) return {};
  return FirstLine(value);
}

void ClearLocation(CollectionState& state) {
  state.CurCollectionLine = state.DirEndLine = state.ColEndLine = state.RecordEndLine = -1;
}

}  // namespace

std::string UniqueCollectionName(const CollectionCombo& combo, const std::string& wanted) {
  std::string name = wanted;
  for (int k = 1; combo.IndexOfNoCase(name) >= 0; ++k) name = wanted + " " + std::to_string(k);
  return name;
}

void ShowSelectedCollection(AppState& state) {
  ListLockGuard lock(state.ListLock);
  if (state.ChangingCollection || state.Closing) return;
  CollectionCombo& combo = state.Combo;
  const int position = combo.IndexOfNoCase(combo.Text());
  if (position == state.CurComboIndex) return;

  const int previous = state.CurComboIndex;
  state.CurComboIndex = position;
  try {
    StoreCollection(state);
  } catch (...) {
    // The shown collection stays shown: the box goes back to its entry.
    state.CurComboIndex = previous;
    ChangingCollectionScope changing(state);
    combo.SetItemIndex(previous);
    combo.SetText(state.CurCollectionName);
    throw;
  }
  LocateCollection(state);
  // From here on the selected collection is the located one, also when its load fails: its
  // cache is saved under its own name.
  state.CurCollectionName = combo.Text();
  LoadCollection(state);
}

void SelectCollectionEntry(AppState& state, int index, const std::string& name) {
  if (state.ChangingCollection || state.Closing) return;
  CollectionCombo& combo = state.Combo;
  // A held switch runs after other commands may have changed the box.
  if (index < 0 || index >= combo.Count() || combo.Item(index) != name)
    index = combo.IndexOfNoCase(name);
  if (index < 0) return;
  combo.SetItemIndex(index);
  ShowSelectedCollection(state);
}

void NewCollection(AppState& state) {
  if (state.Closing) return;
  const std::string answer =
      AskName(*state.platform.dialogs, kNewCollectionCaption, kNewCollectionDefault);
  if (answer.empty() || state.Closing) return;
  CollectionCombo& combo = state.Combo;
  const std::string name = UniqueCollectionName(combo, answer);

  state.CollectionList.Add("*" + name);
  state.CollectionList.Add(kEndDirMarker);
  state.CollectionList.Add(kEndColMarker);
  state.PendingThumbs.Clear();
  {
    ChangingCollectionScope changing(state);
    const int position = combo.Add(name);
    if (position <= state.CurComboIndex) ++state.CurComboIndex;
    combo.SetItemIndex(position);
    combo.SetText(name);
  }
  ShowSelectedCollection(state);
  if (state.view) state.view->SetWallpaperListBrushSolid(true);
}

void RenameCollection(AppState& state) {
  if (state.Closing) return;
  CollectionCombo& combo = state.Combo;
  const std::string current = combo.Text();
  const std::string answer = AskName(*state.platform.dialogs, kRenameCollectionCaption, current);
  if (answer.empty() || answer == current) return;
  if (state.CurCollectionLine < 0 || state.Closing) return;
  const std::string name = UniqueCollectionName(combo, answer);

  state.CollectionList.Set(state.CurCollectionLine, "*" + name);
  FileSystem& files = *state.platform.files;
  // Never over an existing file; a move that fails leaves that file where it was.
  files.MoveTo(ThumbCacheImagePath(state.AppDir, current), ThumbCacheImagePath(state.AppDir, name));
  files.MoveTo(ThumbCacheNamePath(state.AppDir, current), ThumbCacheNamePath(state.AppDir, name));

  // The entry keeps its place until the next start sorts the box again.
  combo.Replace(combo.IndexOfNoCase(current), name);
  combo.SetText(name);
  combo.SetItemIndex(combo.IndexOfNoCase(name));
  state.CurCollectionName = name;
}

void DeleteCollection(AppState& state) {
  if (state.Closing) return;
  const DialogAnswer answer = state.platform.dialogs->ShowMessageBox(
      kDeleteCollectionText, kDeleteCollectionCaption, kMbYesNo);
  if (answer != DialogAnswer::Yes || state.Closing) return;

  LineList& lines = state.CollectionList;
  const int header = state.CurCollectionLine;
  if (header >= 0 && header < lines.Count()) {
    // The bounds LocateCollection found: through the record's ":endcol", or up to the next
    // header for a record that lacks it; never into another record nor past the end.
    const int end = std::min(std::max(state.RecordEndLine, header + 1), lines.Count());
    lines.Erase(header, end - header);
  }
  state.ListView1.BeginUpdate();
  state.ListView1.Clear();
  state.ListView1.EndUpdate();
  state.ListView2.Clear();
  ClearLocation(state);
  state.ThumbFiles.Clear();
  state.PendingThumbs.Clear();
  state.ImageList.Clear();

  CollectionCombo& combo = state.Combo;
  FileSystem& files = *state.platform.files;
  files.RemoveFile(ThumbCacheNamePath(state.AppDir, combo.Text()));
  files.RemoveFile(ThumbCacheImagePath(state.AppDir, combo.Text()));

  ChangingCollectionScope changing(state);
  combo.Delete(combo.IndexOfNoCase(combo.Text()));
  if (combo.Count() == 0) {
    lines.Add(std::string("*") + kDefaultCollectionName);
    lines.Add(kEndDirMarker);
    lines.Add(kEndColMarker);
    combo.Add(kDefaultCollectionName);
  }
  combo.SetItemIndex(0);
  state.CurComboIndex = 0;
  combo.SetText(combo.Item(0));
  state.CurCollectionName = combo.Text();
  LocateCollection(state);
  LoadCollection(state);
}

}  // namespace velmora

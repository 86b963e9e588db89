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

void ShowSelectedCollection(const CollectionParts& parts) {
  ListLockGuard lock(parts.flags.ListLock);
  if (parts.flags.ChangingCollection || parts.flags.Closing) return;
  CollectionCombo& combo = parts.controls.Combo;
  const int position = combo.IndexOfNoCase(combo.Text());
  if (position == parts.collection.CurComboIndex) return;

  const int previous = parts.collection.CurComboIndex;
  parts.collection.CurComboIndex = position;
  try {
    StoreCollection(parts);
  } catch (...) {
    // The shown collection stays shown: the box goes back to its entry.
    parts.collection.CurComboIndex = previous;
    ChangingCollectionScope changing(parts.flags);
    combo.SetItemIndex(previous);
    combo.SetText(parts.collection.CurCollectionName);
    throw;
  }
  LocateCollection(parts);
  // From here on the selected collection is the located one, also when its load fails: its
  // cache is saved under its own name.
  parts.collection.CurCollectionName = combo.Text();
  LoadCollection(parts);
}

void SelectCollectionEntry(const CollectionParts& parts, int index, const std::string& name) {
  if (parts.flags.ChangingCollection || parts.flags.Closing) return;
  CollectionCombo& combo = parts.controls.Combo;
  // A held switch runs after other commands may have changed the box.
  if (index < 0 || index >= combo.Count() || combo.Item(index) != name)
    index = combo.IndexOfNoCase(name);
  if (index < 0) return;
  combo.SetItemIndex(index);
  ShowSelectedCollection(parts);
}

void NewCollection(const CollectionParts& parts) {
  if (parts.flags.Closing) return;
  const std::string answer = AskName(parts.dialogs, kNewCollectionCaption, kNewCollectionDefault);
  if (answer.empty() || parts.flags.Closing) return;
  CollectionCombo& combo = parts.controls.Combo;
  const std::string name = UniqueCollectionName(combo, answer);

  parts.collection.CollectionList.Add("*" + name);
  parts.collection.CollectionList.Add(kEndDirMarker);
  parts.collection.CollectionList.Add(kEndColMarker);
  parts.thumbs.PendingThumbs.Clear();
  {
    ChangingCollectionScope changing(parts.flags);
    const int position = combo.Add(name);
    if (position <= parts.collection.CurComboIndex) ++parts.collection.CurComboIndex;
    combo.SetItemIndex(position);
    combo.SetText(name);
  }
  ShowSelectedCollection(parts);
  parts.view.SetWallpaperListBrushSolid(true);
}

void RenameCollection(const CollectionParts& parts) {
  if (parts.flags.Closing) return;
  CollectionCombo& combo = parts.controls.Combo;
  const std::string current = combo.Text();
  const std::string answer = AskName(parts.dialogs, kRenameCollectionCaption, current);
  if (answer.empty() || answer == current) return;
  if (parts.collection.CurCollectionLine < 0 || parts.flags.Closing) return;
  const std::string name = UniqueCollectionName(combo, answer);

  parts.collection.CollectionList.Set(parts.collection.CurCollectionLine, "*" + name);
  FileSystem& files = parts.files;
  // Never over an existing file; a move that fails leaves that file where it was.
  files.MoveTo(ThumbCacheImagePath(parts.paths.AppDir, current),
               ThumbCacheImagePath(parts.paths.AppDir, name));
  files.MoveTo(ThumbCacheNamePath(parts.paths.AppDir, current),
               ThumbCacheNamePath(parts.paths.AppDir, name));

  // The entry keeps its place until the next start sorts the box again.
  combo.Replace(combo.IndexOfNoCase(current), name);
  combo.SetText(name);
  combo.SetItemIndex(combo.IndexOfNoCase(name));
  parts.collection.CurCollectionName = name;
}

void DeleteCollection(const CollectionParts& parts) {
  if (parts.flags.Closing) return;
  const DialogAnswer answer =
      parts.dialogs.ShowMessageBox(kDeleteCollectionText, kDeleteCollectionCaption, kMbYesNo);
  if (answer != DialogAnswer::Yes || parts.flags.Closing) return;

  LineList& lines = parts.collection.CollectionList;
  const int header = parts.collection.CurCollectionLine;
  if (header >= 0 && header < lines.Count()) {
    // The bounds LocateCollection found: through the record's ":endcol", or up to the next
    // header for a record that lacks it; never into another record nor past the end.
    const int end = std::min(std::max(parts.collection.RecordEndLine, header + 1), lines.Count());
    lines.Erase(header, end - header);
  }
  parts.controls.ListView1.BeginUpdate();
  parts.controls.ListView1.Clear();
  parts.controls.ListView1.EndUpdate();
  parts.controls.ListView2.Clear();
  ClearLocation(parts.collection);
  parts.thumbs.ThumbFiles.Clear();
  parts.thumbs.PendingThumbs.Clear();
  parts.thumbs.ImageList.Clear();

  CollectionCombo& combo = parts.controls.Combo;
  FileSystem& files = parts.files;
  files.RemoveFile(ThumbCacheNamePath(parts.paths.AppDir, combo.Text()));
  files.RemoveFile(ThumbCacheImagePath(parts.paths.AppDir, combo.Text()));

  ChangingCollectionScope changing(parts.flags);
  combo.Delete(combo.IndexOfNoCase(combo.Text()));
  if (combo.Count() == 0) {
    lines.Add(std::string("*") + kDefaultCollectionName);
    lines.Add(kEndDirMarker);
    lines.Add(kEndColMarker);
    combo.Add(kDefaultCollectionName);
  }
  combo.SetItemIndex(0);
  parts.collection.CurComboIndex = 0;
  combo.SetText(combo.Item(0));
  parts.collection.CurCollectionName = combo.Text();
  LocateCollection(parts);
  LoadCollection(parts);
}

}  // namespace velmora

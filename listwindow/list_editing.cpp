/*
 * Carries out the list's button, key and drop commands as calls on WallpaperList. Commands that
 * work from the selection read it when they run and keep no index between calls. The insertions
 * and deletions they cause come back through the listener methods, which rebuild the caption from
 * the list's count, so no command sets the caption itself. The moves also raise a shared flag that
 * the preview reads.
 */
#include "listwindow/list_editing.h"

#include "base/scope_exit.h"
#include "imaging/picture_formats.h"

namespace velmora {

namespace {

// Clears every selection flag (the select event goes to each entry whose flag changes), then
// selects entry(k).
void SelectOnly(WallpaperList& list, int k) {
  // Starts at the first selected entry, or at 0 when there is none, and stops once nothing is
  // selected, so the rest of a long list is not walked.
  for (int i = std::max(0, list.FirstSelectedIndex()); i < list.Count() && list.SelectedCount() > 0;
       ++i)
    list.SetSelected(i, false);
  list.SetSelected(k, true);
}

}  // namespace

WallpaperListEditor::WallpaperListEditor(const Parts& parts)
    : list_(parts.list),
      flags_(parts.flags),
      decoders_(parts.decoders),
      view_(parts.view),
      dialogs_(parts.dialogs),
      files_(parts.files),
      system_(parts.system) {
  list_.AddListener(this);
}

WallpaperListEditor::~WallpaperListEditor() { list_.RemoveListener(this); }

void WallpaperListEditor::AddChosenPictures(ListSender sender) {
  const PictureChoice choice =
      dialogs_.OpenPictures(PictureFilterText(SystemPictureDecoders(decoders_, system_)), true);
  if (choice.tooMany) {
    dialogs_.ShowMessageBox(
        "Too many files were selected at once. Please add them in smaller groups.", "Velmora",
        kMbOk | kMbIconWarning);
    return;
  }
  if (choice.files.empty()) return;
  WallpaperList& list = list_;
  const auto update = list.ScopedUpdate();
  // The index is read again for each path, because an insertion pushes the selected entry down.
  // With no selection it is negative, and "Insert" appends as "Add" does.
  for (const std::string& path : choice.files)
    InsertPath(sender == ListSender::Add ? -1 : list.FirstSelectedIndex(), path);
}

void WallpaperListEditor::RemoveSelected() {
  WallpaperList& list = list_;
  const auto update = list.ScopedUpdate();
  // Entries before the first selected one stay; the deletions go from the top down.
  int i = list.SelectedCount() > 0 ? list.FirstSelectedIndex() : list.Count();
  // After a deletion the next entry has moved into i, so i advances only past entries that stay.
  // With 1 and 2 selected, both are deleted at i = 1.
  while (i >= 0 && i < list.Count() && list.SelectedCount() > 0) {
    if (list.Selected(i))
      list.Delete(i);
    else
      ++i;
  }
}

void WallpaperListEditor::SelectAll() { list_.SelectAll(); }

void WallpaperListEditor::SelectNext() {
  WallpaperList& list = list_;
  const auto update = list.ScopedUpdate();
  const int k = list.FirstSelectedIndex();
  // With nothing selected k is -1, so the first entry gets selected; an empty list fails the test,
  // as -1 < -1 is false.
  if (k < list.Count() - 1) SelectOnly(list, k + 1);
}

void WallpaperListEditor::SelectPrevious() {
  WallpaperList& list = list_;
  const auto update = list.ScopedUpdate();
  const int k = list.FirstSelectedIndex();
  if (k > 0) SelectOnly(list, k - 1);
}

void WallpaperListEditor::MoveSelectedUp() {
  WallpaperList& list = list_;
  // While this is set the preview ignores select events, so a move loads no picture. The guard is
  // declared before the update and so clears the flag after the update ends, even when a move
  // throws.
  flags_.MovingItems = true;
  const ScopeExit moving([this] { flags_.MovingItems = false; });
  const auto update = list.ScopedUpdate();
  const int n = list.Count();
  // Walking downwards keeps a selected block in order: A B C with B and C selected becomes B A C,
  // then B C A.
  for (int i = 1; i < n && i < list.Count(); ++i)
    if (list.Selected(i)) list.MoveEntry(i, i - 1);
}

void WallpaperListEditor::MoveSelectedDown() {
  WallpaperList& list = list_;
  flags_.MovingItems = true;
  const ScopeExit moving([this] { flags_.MovingItems = false; });
  const auto update = list.ScopedUpdate();
  // Walking upwards meets each moved entry once; in the other direction, an entry moved to i + 1
  // would be met again and carried to the end.
  for (int i = list.Count() - 2; i >= 0; --i)
    if (i + 1 < list.Count() && list.Selected(i)) list.MoveEntry(i, i + 1);
}

void WallpaperListEditor::DeleteSelectedFile() {
  constexpr char kCaption[] = "Confirm File Deletion";
  Dialogs& dialogs = dialogs_;
  // The question names the file, and the file it names is the one that goes, whatever the
  // nested messages of the question did to the list meanwhile.
  const int shown = list_.FirstSelectedIndex();
  // A copy, since the entry may be gone by the time the question is answered.
  std::string path = shown >= 0 ? list_.Item(shown).path : std::string();
  const std::string question = "Are you sure you want to delete this file from your disk?";
  if (dialogs.ShowMessageBox(path.empty() ? question : question + "\n" + path, kCaption,
                             kMbYesNo) != DialogAnswer::Yes)
    return;
  if (path.empty()) {
    const int k = list_.FirstSelectedIndex();
    if (k < 0) return;
    path = list_.Item(k).path;
  }
  // Into the Recycle Bin; a failure changes nothing and says nothing. The entry stays.
  FileSystem& files = files_;
  // Only a missing Recycle Bin leads to the second question; success and every other failure end
  // here.
  if (files.RecycleFile(path) != RecycleResult::NoRecycleBin) return;
  if (dialogs.ShowMessageBox("This drive has no Recycle Bin: the file will be deleted "
                             "permanently.\n" +
                                 path,
                             kCaption, kMbYesNo) == DialogAnswer::Yes)
    files.RemoveFile(path);
}

void WallpaperListEditor::AddDroppedFiles(const std::vector<std::string>& names) {
  for (const std::string& name : names)
    InsertPath(list_.FirstSelectedIndex(), name.substr(0, kDroppedNameLimit));
}

void WallpaperListEditor::ListView1Insert() { UpdateCaption(); }
void WallpaperListEditor::ListView1Deletion() { UpdateCaption(); }

void WallpaperListEditor::EntryInserted(int) { ListView1Insert(); }
void WallpaperListEditor::EntryDeleted(const WallpaperEntry&, int) { ListView1Deletion(); }

void WallpaperListEditor::InsertPath(int index, const std::string& path) {
  list_.Insert(index, {FileNamePart(path), path, -1});
}

void WallpaperListEditor::UpdateCaption() {
  // Three entries give "Wallpaper List - 3 images".
  caption_ = std::string(kWallpaperListCaption) + " - " + std::to_string(list_.Count()) + " images";
  view_.SetWallpaperListCaption(caption_);
}

}  // namespace velmora

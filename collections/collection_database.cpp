#include "collections/collection_database.h"

#include <unordered_set>

#include "base/text_lines.h"
#include "collections/thumbnail_cache.h"

namespace velmora {

namespace {

bool IsHeader(const std::string& line) { return !line.empty() && line[0] == '*'; }
bool IsMarker(const std::string& line) { return line == kEndDirMarker || line == kEndColMarker; }

void AppendDefaultCollection(CollectionState& state) {
  state.CollectionList.Add(std::string("*") + kDefaultCollectionName);
  state.CollectionList.Add(kEndDirMarker);
  state.CollectionList.Add(kEndColMarker);
}

void ClearLocation(CollectionState& state) {
  state.CurCollectionLine = state.DirEndLine = state.ColEndLine = state.RecordEndLine = -1;
}

// Copies the file over its backup, keeping its time; a failure leaves any older backup intact and
// throws, so the save that would drop the bytes does not happen. A backup newer than the file
// stays as it is.
void KeepDatabaseAsItWas(FileSystem& files, Clock& clock, const std::string& path) {
  const std::optional<std::uint64_t> fileTime = files.LastWriteTime(path);
  if (!fileTime) return;
  const std::string backup = path + kDatabaseBackupSuffix;
  const std::optional<std::uint64_t> backupTime = files.LastWriteTime(backup);
  if (backupTime && *backupTime > *fileTime) return;
  CopyFileReplacing(files, clock, path, backup);
}

// One past the shown record's last line.
int ShownRecordEnd(const CollectionState& state) {
  const int header = state.CurCollectionLine;
  return state.RecordEndLine > header ? state.RecordEndLine : header + 1;
}

// The shown record's lines after its header, as the two lists hold them now.
std::vector<std::string> ShownRecordBody(const ControlModels& controls) {
  std::vector<std::string> body;
  body.reserve(
      static_cast<std::size_t>(controls.ListView2.Count() + controls.ListView1.Count() + 2));
  for (const FolderEntry& folder : controls.ListView2.Items()) body.push_back(folder.path);
  body.push_back(kEndDirMarker);
  for (const WallpaperEntry& entry : controls.ListView1.Items()) body.push_back(entry.path);
  body.push_back(kEndColMarker);
  return body;
}

}  // namespace

std::string DatabasePath(const ProcessPaths& paths) {
  if (paths.AppDir.empty()) return {};
  return paths.AppDir + kDatabaseFileName;
}

void LoadCollectionDatabase(const CollectionParts& parts) {
  const std::string path = DatabasePath(parts.paths);
  if (parts.files.IsFile(path)) {
    std::string bytes;
    try {
      bytes = parts.files.ReadWholeFile(path);
    } catch (...) {
      parts.collection.DatabaseUnreadable = true;
      throw;
    }
    const std::size_t nul = bytes.find('\0');
    parts.collection.DatabaseTextCut =
        nul != std::string::npos && bytes.find_first_not_of('\0', nul) != std::string::npos;
    parts.collection.CollectionList.Assign(SplitLines(bytes));
  } else {
    AppendDefaultCollection(parts.collection);
    parts.collection.CurCollectionLine = 0;
    parts.collection.DirEndLine = 1;
    parts.collection.ColEndLine = 2;
    parts.collection.RecordEndLine = 3;
  }

  // All names at once: the box sorts them once and its window fills once.
  std::vector<std::string_view> names;
  for (const std::string& line : parts.collection.CollectionList.Lines())
    if (IsHeader(line)) names.push_back(std::string_view(line).substr(1));
  const bool anyHeader = !names.empty();
  parts.controls.Combo.AddAll(names);
  // A file without any collection would leave nothing to show and nowhere to keep what the user
  // adds; give it the default collection, after its own lines.
  if (!anyHeader) {
    AppendDefaultCollection(parts.collection);
    parts.controls.Combo.Add(kDefaultCollectionName);
  }
  parts.collection.DatabaseLoaded = true;
}

void LocateCollection(const CollectionParts& parts) {
  LocateCollection(parts.collection, parts.controls.Combo, parts.text);
}

void LocateCollection(CollectionState& state, const CollectionCombo& combo, TextCompare& text) {
  const LineList& lines = state.CollectionList;
  const std::string key = "*" + combo.Text();
  ClearLocation(state);
  // Only a header line can equal the key, so only those are compared (a list of 100,000
  // collections has three times as many lines), and the locale only where the header may equal
  // it by the lists' own rule: printable ASCII that differs after upper-casing never does.
  const CaseKey wanted(text, key);
  int header = -1;
  for (int i = 0; i < lines.Count() && header < 0; ++i)
    if (IsHeader(lines[i]) && wanted.MayEqual(CaseKey(text, lines[i]).Hashes(!wanted.Plain())) &&
        text.CompareNoCase(lines[i], key) == 0)
      header = i;
  if (header < 0) return;

  // The record ends at its first ":endcol", or where the next one begins.
  int bound = header + 1;
  while (bound < lines.Count() && !IsHeader(lines[bound])) ++bound;

  int dirEnd = -1, colEnd = -1;
  for (int i = header + 1; i < bound && colEnd < 0; ++i) {
    if (lines[i] == kEndColMarker)
      colEnd = i;
    else if (dirEnd < 0 && lines[i] == kEndDirMarker)
      dirEnd = i;
  }

  state.CurCollectionLine = header;
  // A record without ":enddir" before its end shows all its lines as pictures; one without
  // ":endcol" ends at the next header. Either way it is written back whole and well-formed within
  // its own lines, and the lines after its ":endcol" stay outside it.
  state.DirEndLine = dirEnd >= 0 ? dirEnd : header;
  state.ColEndLine = colEnd >= 0 ? colEnd : bound;
  state.RecordEndLine = colEnd >= 0 ? colEnd + 1 : bound;
}

void LoadCollection(const CollectionParts& parts) {
  MainFormView& view = parts.view;
  view.SetBusyCursor(true);

  parts.controls.ListView1.BeginUpdate();
  parts.controls.ListView1.Clear();
  parts.controls.ListView1.EndUpdate();
  parts.controls.ListView2.Clear();
  view.SetTimerEnabled(MainTimer::Timer2, false);
  parts.thumbs.Timer2Idle = false;

  LoadThumbNames(parts);

  const LineList& lines = parts.collection.CollectionList;
  // A path listed byte for byte needs no locale look-up; the others are looked up by their
  // case-free key, computed at most once for both lists.
  std::unordered_set<std::string_view> listed(parts.thumbs.ThumbFiles.Lines().begin(),
                                              parts.thumbs.ThumbFiles.Lines().end());
  TextCompare& text = parts.text;
  parts.controls.ListView1.BeginUpdate();
  if (parts.collection.CurCollectionLine >= 0) {
    for (int i = parts.collection.CurCollectionLine + 1; i < parts.collection.DirEndLine; ++i) {
      if (IsMarker(lines[i])) continue;
      parts.controls.ListView2.Add(lines[i]);
    }
    for (int i = parts.collection.DirEndLine + 1; i < parts.collection.ColEndLine; ++i) {
      const std::string& path = lines[i];
      if (IsMarker(path)) continue;
      if (!listed.count(path)) {
        const CaseKey key(text, path);
        if (!parts.thumbs.PendingThumbs.Contains(key) && !parts.thumbs.ThumbFiles.Contains(key))
          parts.thumbs.PendingThumbs.Add(path, key);
      }
      parts.controls.ListView1.Add({FileNamePart(path), path, -1, false});
    }
  }
  parts.controls.ListView1.EndUpdate();
  view.RepaintWallpaperListNow();

  LoadThumbImages(parts);
  if (parts.flags.Closing) return;  // the shutdown ran inside the load's message pumps

  view.SetTimerEnabled(MainTimer::Timer2, true);
  view.SetBusyCursor(false);
}

void StoreCollection(const CollectionParts& parts) {
  if (parts.collection.CurCollectionLine < 0) return;

  SaveThumbCache(parts);

  const int header = parts.collection.CurCollectionLine;
  LineList& lines = parts.collection.CollectionList;
  lines.Erase(header + 1, ShownRecordEnd(parts.collection) - header - 1);
  lines.Insert(header + 1, ShownRecordBody(parts.controls));
}

namespace {

// Every save of the database: only a database that was loaded is written, and one whose load
// dropped bytes is kept beside it first.
void WriteDatabase(const CollectionParts& parts, const std::vector<std::string>& lines) {
  const std::string path = DatabasePath(parts.paths);
  if (!parts.collection.DatabaseLoaded || path.empty()) return;
  FileSystem& files = parts.files;
  Clock& clock = parts.clock;
  if (parts.collection.DatabaseTextCut) KeepDatabaseAsItWas(files, clock, path);
  WriteFileReplacing(files, clock, path, JoinLines(lines));
}

}  // namespace

void SaveCollectionDatabase(const CollectionParts& parts) {
  WriteDatabase(parts, parts.collection.CollectionList.Lines());
}

void SaveCollectionDatabaseAsShown(const CollectionParts& parts) {
  const std::vector<std::string>& lines = parts.collection.CollectionList.Lines();
  if (parts.collection.CurCollectionLine < 0) {
    WriteDatabase(parts, lines);
    return;
  }
  const auto header = lines.begin() + parts.collection.CurCollectionLine;
  std::vector<std::string> saved(lines.begin(), header + 1);
  std::vector<std::string> body = ShownRecordBody(parts.controls);
  saved.insert(saved.end(), std::make_move_iterator(body.begin()),
               std::make_move_iterator(body.end()));
  saved.insert(saved.end(), lines.begin() + ShownRecordEnd(parts.collection), lines.end());
  WriteDatabase(parts, saved);
}

}  // namespace velmora

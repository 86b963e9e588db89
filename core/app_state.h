// The process-wide state that the main window's module owns: one object, made by the program's
// entry point (or a test). The composition root hands each subsystem only the parts below that it
// uses; no subsystem holds the whole object.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/collection_combo.h"
#include "core/error_log.h"
#include "core/folder_list.h"
#include "core/image_list.h"
#include "core/line_list.h"
#include "core/list_lock.h"
#include "core/main_form_view.h"
#include "core/message_guard.h"
#include "core/modal_form.h"
#include "core/operation_gate.h"
#include "core/path_queue.h"
#include "core/wallpaper_list.h"
#include "core/window_views.h"
#include "platform/platform.h"

namespace velmora {

inline constexpr char kSettingsKeyPath[] = "Software\\Brightloom\\Velmora";
inline constexpr char kDatabaseFileName[] = "VelmoraSettings.dat";
inline constexpr char kDefaultCollectionName[] = "My Wallpaper Collection";

// The parts of the state. Each is a plain struct that a subsystem can take on its own; AppState
// joins them, so `state.CollectionList` and the other names read the same everywhere.

// Where the program keeps its settings and files.
struct ProcessPaths {
  // Open from start-up to the shutdown sequence; null before and after.
  std::unique_ptr<RegistryKey> SettingsKey;
  // The program's folder, with a trailing backslash; empty when its path has no ANSI form, and
  // then nothing is read from it or written into it.
  std::string AppDir;
  std::string WindowsDir;  // the Windows directory, with a trailing backslash
};

// The collection database in memory and the shown collection's place in it.
struct CollectionState {
  explicit CollectionState(TextCompare& text) : CollectionList(text) {}
  LineList CollectionList;
  int CurCollectionLine = -1;
  int DirEndLine = -1;
  int ColEndLine = -1;
  // One past the shown record's last line: ColEndLine + 1, or for a record that lacks its end
  // marker the next header line (or the end of the list). -1 when no collection is located.
  int RecordEndLine = -1;
  std::string CurCollectionName;
  int CurComboIndex = 0;
  // The database file existed but could not be read at start-up: this run never writes over it.
  bool DatabaseUnreadable = false;
  // The database was read (or made in memory) at start-up; only then does the run save it.
  bool DatabaseLoaded = false;
  // The reading rule ended the text at a NUL with other bytes after it: the save keeps the file
  // as it was beside it first.
  bool DatabaseTextCut = false;
};

// The thumbnails: image k of ImageList was made from line k of ThumbFiles.
struct ThumbnailState {
  explicit ThumbnailState(TextCompare& text) : ThumbFiles(text), PendingThumbs(text) {}
  LineList ThumbFiles;
  PathQueue PendingThumbs;
  TImageList ImageList;
  // Paths taken from the queue since the wallpaper list was last repainted in full (Timer1's Tag).
  int RepaintCounter = 0;
  // Thumbnails were added since the collection's cache was loaded.
  bool ThumbsDirty = false;
  // Between the cache's two load steps: the image-file cell of each line of ThumbFiles when the
  // name-file load dropped lines; empty when line k lies in cell k.
  std::vector<std::uint64_t> ThumbCacheCells;
  // The queue stopped Timer2 because it had nothing to do; queuing a path starts it again.
  // Whoever else switches Timer2 clears it.
  bool Timer2Idle = false;
};

// The controls whose content the logic reads and changes.
struct ControlModels {
  explicit ControlModels(TextCompare& text) : Combo(text), ListView2(text) {}
  CollectionCombo Combo;
  WallpaperList ListView1;
  FolderList ListView2;
};

// What the running operations tell the handlers nested inside them.
struct ProcessFlags {
  bool Closing = false;
  bool MovingItems = false;
  bool ChangingCollection = false;
  RecursiveListLock ListLock;
  OperationGate Gate;
};

// What the system's picture decoders read; asked on first use (SystemPictureDecoders).
struct PictureDecoderState {
  std::optional<std::vector<std::string>> PictureDecoders;
};

struct AppState : ProcessPaths,
                  CollectionState,
                  ThumbnailState,
                  ControlModels,
                  ProcessFlags,
                  PictureDecoderState {
  explicit AppState(Platform p)
      : CollectionState(*p.text),
        ThumbnailState(*p.text),
        ControlModels(*p.text),
        platform(p),
        Errors(p.diagnostics, p.clock) {}
  AppState(const AppState&) = delete;
  AppState& operator=(const AppState&) = delete;

  Platform platform;
  ErrorLog Errors;  // what AppException swallowed
  // The main window as the dispatcher reaches it: does nothing until the composition root binds
  // it to its view of the main window.
  MainFormViewSlot ViewForErrors;
  DispatchParts Dispatcher{Gate, Errors, ViewForErrors};
  DispatchGuard Messages{Dispatcher};  // what the windows run their messages through

  // Seeded once by the main window's creation.
  std::mt19937 RandomGenerator;
};

// A uniformly drawn integer in 0 .. n - 1; 0 when n < 1.
int Random(std::mt19937& generator, int n);

// The extensions the system's picture decoders read, asked of the platform once a run.
const std::vector<std::string>& SystemPictureDecoders(PictureDecoderState& decoders,
                                                      System& system);

}  // namespace velmora

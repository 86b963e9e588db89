// `TSearch`: the folder scan and the small modal window that shows it. The caller sets
// `FolderToSearch` and calls ShowModal; the window, once shown, runs FormActivate, which scans
// the folder recursively and appends every new picture to `ListView1`; "Cancel" ends the scan at
// its next message pump, keeping what was found. One instance for the whole run, UI thread only.
//
// The scan lets pending messages run before every folder and every file entry, so any handler
// may run inside it (thumbnail ticks remove entries meanwhile). A command that RunExclusive holds
// (Exit, a collection switch) and the shutdown sequence end the scan as "Cancel" does, so that
// they run as soon as the scan's caller has returned.
#pragma once

#include <string>

#include "core/app_state.h"
#include "core/modal_form.h"
#include "platform/folders.h"
#include "platform/message_pump.h"
#include "platform/system.h"

namespace velmora {

// The window's results.
inline constexpr int SearchDone = 30;
inline constexpr int SearchCancelled = 31;

// The scan window as the logic drives it; implemented by search/search_window.h and tests' fakes.
class SearchView : public ModalForm {
 public:
  // `lab`'s text; the label shortens a long path in its middle.
  virtual void SetLabText(const std::string& text) = 0;
  // `Timer1`: one shot, 1 ms, calls TSearch::Timer1Timer.
  virtual void SetTimer1Enabled(bool enabled) = 0;
  // Ends the modal showing with `result` as soon as the handler running now has returned.
  virtual void Close(int result) = 0;
};

// The requested-attributes masks of the two passes.
inline constexpr std::uint32_t kFilesPassMask =
    kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrVolumeLabel | kAttrArchive;  // 47
inline constexpr std::uint32_t kFoldersPassMask = kAttrDirectory;                 // 16

class TSearch {
 public:
  // What the scan works on and through; each outlives it. It appends to `list`, ends early on the
  // `flags`' Closing and held commands, and lets messages run through `pump`; `system` names the
  // picture decoders on the first scan.
  struct Parts {
    WallpaperList& list;
    ProcessFlags& flags;
    PictureDecoderState& decoders;
    MessagePump& pump;
    FolderListing& folders;
    System& system;
  };

  explicit TSearch(const Parts& parts);
  // Non-owning; the view unregisters itself (nullptr) before it goes away.
  void SetView(SearchView* view) { view_ = view; }

  // Shows the window modally to scan `FolderToSearch`; its result, 0 when there is no window.
  int ShowModal();

  void FormActivate();
  void Timer1Timer();
  void LMDButton1Click();  // "Cancel"

  // Appends the pictures of `folder` and then of its subfolders, depth-first.
  void ScanFolder(const std::string& folder);

  std::string FolderToSearch;
  bool CancelRequested = false;
  int ModalResult = 0;

 private:
  // Runs the pending messages; true when the scan must end.
  bool PumpAndCheck();
  // `branch`: the identities of the folders being scanned, from the top down to `folder`'s
  // parent.
  void ScanBranch(const std::string& folder, std::vector<FolderIdentity>& branch);

  WallpaperList& list_;
  ProcessFlags& flags_;
  PictureDecoderState& decoders_;
  MessagePump& pump_;
  FolderListing& folders_;
  System& system_;
  SearchView* view_ = nullptr;
  std::string filterText_;  // the open-picture dialog's filter, made at the first scan
};

// The extension test of the scan: the name's text from its last "." on, ASCII letters lowered,
// must occur somewhere in `filterText` (a plain substring search, descriptions included).
bool ExtensionInFilter(const std::string& name, const std::string& filterText);

// A folder that is a junction, mount point or symbolic link, or a reparse point whose tag the
// system leaves unsaid: the scan does not follow it, so a link back up the tree cannot make it
// run forever. Other reparse points (cloud placeholders, deduplicated folders) are folders.
bool IsFolderLink(const FoundFile& entry);

}  // namespace velmora

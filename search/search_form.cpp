#include "search/search_form.h"

#include <algorithm>

#include "base/ascii.h"
#include "base/path.h"
#include "base/scope_exit.h"
#include "imaging/picture_formats.h"

namespace velmora {

bool ExtensionInFilter(const std::string& name, const std::string& filterText) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  std::string ext = name.substr(dot);
  for (char& c : ext) c = AsciiLower(c);
  return filterText.find(ext) != std::string::npos;
}

bool IsFolderLink(const FoundFile& entry) {
  return (entry.attributes & kAttrReparsePoint) &&
         (entry.reparseTag == 0 || (entry.reparseTag & kReparseNameSurrogate));
}

TSearch::TSearch(const Parts& parts)
    : list_(parts.list),
      flags_(parts.flags),
      decoders_(parts.decoders),
      pump_(parts.pump),
      folders_(parts.folders),
      system_(parts.system) {}

int TSearch::ShowModal() {
  if (!view_) return 0;
  ModalResult = 0;
  return view_->ShowModal();
}

void TSearch::FormActivate() {
  // The window closes by its timer on every path, also when the scan fails.
  const ScopeExit closeLater([view = view_] {
    if (view) view->SetTimer1Enabled(true);
  });
  CancelRequested = false;
  ScanFolder(FolderToSearch);
  if (!CancelRequested) ModalResult = SearchDone;
}

void TSearch::Timer1Timer() {
  if (!view_) return;
  view_->SetTimer1Enabled(false);
  view_->Close(ModalResult);
}

void TSearch::LMDButton1Click() {
  CancelRequested = true;
  ModalResult = SearchCancelled;
  if (view_) view_->Close(ModalResult);
}

bool TSearch::PumpAndCheck() {
  pump_.ProcessPendingMessages();
  if (!CancelRequested && (flags_.Closing || flags_.Gate.HasHeld())) LMDButton1Click();
  return CancelRequested;
}

void TSearch::ScanFolder(const std::string& folder) {
  if (filterText_.empty())
    filterText_ = PictureFilterText(SystemPictureDecoders(decoders_, system_));
  std::vector<FolderIdentity> branch;
  ScanBranch(folder, branch);
}

void TSearch::ScanBranch(const std::string& folder, std::vector<FolderIdentity>& branch) {
  if (PumpAndCheck()) return;
  if (view_) view_->SetLabText(folder);
  // An empty path would name the current drive's root.
  if (folder.empty()) return;
  const std::string base = EndsWithBackslash(folder) ? folder : folder + '\\';
  FolderListing& listing = folders_;
  // A link that the listing does not show as one (a bind mount, or a tag the system leaves 0)
  // leads back to a folder above: that folder is being scanned already.
  const std::optional<FolderIdentity> identity = listing.IdentityOf(folder);
  if (identity && std::find(branch.begin(), branch.end(), *identity) != branch.end()) return;

  // Each listing is read whole and closed inside List, so no path leaves one open.
  for (const FoundFile& file : listing.List(base + "*.*", kFilesPassMask)) {
    if (PumpAndCheck()) return;
    if (!ExtensionInFilter(file.name, filterText_)) continue;
    std::string path = base + file.name;
    // Read afresh: handlers run in the pumps may have removed entries.
    if (list_.FindItemByPath(path) >= 0) continue;
    list_.Add({file.name, std::move(path), -1, false});
  }

  for (const FoundFile& entry : listing.List(base + "*.*", kFoldersPassMask)) {
    if (!(entry.attributes & kAttrDirectory) || entry.name.empty() || entry.name[0] == '.')
      continue;
    if (IsFolderLink(entry)) continue;
    if (identity) branch.push_back(*identity);
    ScanBranch(base + entry.name, branch);
    if (identity) branch.pop_back();
  }
}

}  // namespace velmora

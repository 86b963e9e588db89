/*
 * Keeps a pretend Windows in maps, sets and vectors, so that code written against the platform
 * interfaces can run in a test. Case-folded strings are the keys for registry paths, files and
 * folders, so any spelling finds what another stored. Calls that can fail typically count or log
 * themselves first, then test the injected failures, and change state last, throwing an error that
 * names a Windows function and its code. Registry keys, open files and named locks point back into
 * the fake that made them and use its live state, so it must outlive them; a mapped file owns its
 * bytes.
 */
#include "platform/fake/fake_platform.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/lead_bytes.h"

namespace velmora {

// Maps a byte to its capital. Letters in the main ranges lie 32 above their capitals, so 0xE9
// gives 0xC9; the four in the switch do not follow that distance. Bytes without a single-byte
// capital, such as sharp s (0xDF), come back unchanged.
unsigned char FoldCase1252(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
  switch (c) {
    case 0x9A:
      return 0x8A;  // s caron
    case 0x9C:
      return 0x8C;  // oe
    case 0x9E:
      return 0x8E;  // z caron
    case 0xFF:
      return 0x9F;  // y diaeresis
    default:
      break;
  }
  // 0xF7 is the division sign, which would otherwise turn into the multiplication sign 0xD7. 0xFF
  // was handled above, since 32 less would make it sharp s.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 32);
  return c;
}

// Folds byte by byte, so the result has the length of the input. It knows nothing of double-byte
// characters; Fold deals with those for file paths.
static std::string Folded(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(FoldCase1252(static_cast<unsigned char>(c)));
  return out;
}

// Whether a test named this target, in any letter case.
static bool Named(const std::set<std::string>& targets, const std::string& target) {
  // Both sides are folded because the sets hold names exactly as the test spelled them.
  const std::string folded = Folded(target);
  return std::any_of(targets.begin(), targets.end(),
                     [&](const std::string& t) { return Folded(t) == folded; });
}

// The locale's case-free key: letters folded, ligatures spelt out, soft hyphens dropped.
static std::string LocaleFolded(std::string_view s, bool turkish) {
  // The key can be longer or shorter than the text: 0xE6 becomes the two letters "AE", and a soft
  // hyphen adds nothing. Two texts count as equal without case exactly when their keys are the
  // same bytes.
  std::string out;
  out.reserve(s.size());
  for (const char c : s) {
    const auto u = static_cast<unsigned char>(c);
    switch (u) {
      case 0xAD:
        break;
      case 0xC6:
      case 0xE6:
        out += "AE";
        break;
      case 0x8C:
      case 0x9C:
        out += "OE";
        break;
      case 0xDF:
        out += "SS";
        break;
      // With Turkish rules "i" goes to 0xDD and so no longer equals "I", while 0xFD joins "I".
      // Otherwise 0xFD is y acute, and 0xDD is simply its capital.
      case 'i':  // Windows-1254 has the dotted capital I in 0xDD, the dotless i in 0xFD
        out += static_cast<char>(turkish ? 0xDD : 'I');
        break;
      case 0xFD:
        out += static_cast<char>(turkish ? 'I' : 0xDD);
        break;
      default:
        out += static_cast<char>(FoldCase1252(u));
    }
  }
  return out;
}

// Only the sign of the result means anything. Keys compare as unsigned bytes, so accented capitals
// come after "Z", and comparing two SortKeyNoCase results gives the same order.
int FakeTextCompare::CompareNoCase(std::string_view a, std::string_view b) {
  Inside("TextCompare::CompareNoCase");
  return LocaleFolded(a, turkish).compare(LocaleFolded(b, turkish));
}

int FakeTextCompare::Compare(std::string_view a, std::string_view b) {
  Inside("TextCompare::Compare");
  // The case-free order decides first; the byte rules below only break ties. This inner call also
  // enters Inside, so one Compare passes the hook twice.
  int c = CompareNoCase(a, b);
  if (c != 0) return c;
  // Same letters: a lower-case letter sorts before its capital, as the system's comparison does;
  // texts equal only by the locale's other rules (a ligature, a soft hyphen) go by their bytes,
  // so that the order stays one order whichever text comes first.
  const auto rank = [](char c) {
    // The folded letter fills the top bits, then a bit set for bytes that fold to themselves, then
    // the byte. So "a" is 0x8261, "A" 0x8341 and "b" 0x8462, which puts them in that order. The
    // low byte keeps the ranks of different bytes apart.
    const auto u = static_cast<unsigned char>(c);
    const unsigned char folded = FoldCase1252(u);
    return (folded << 9) | ((folded == u ? 1 : 0) << 8) | u;
  };
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i] != b[i]) return rank(a[i]) < rank(b[i]) ? -1 : 1;
  // One text is a prefix of the other here, as with "ab" and "ab" plus a soft hyphen; the shorter
  // goes first. Zero is returned only for identical bytes.
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

std::string FakeTextCompare::SortKeyNoCase(std::string_view text) {
  Inside("TextCompare::SortKeyNoCase");
  ++sortKeys;
  return LocaleFolded(text, turkish);
}

std::string FakeTextCompare::LowerCase(std::string_view text) {
  Inside("TextCompare::LowerCase");
  std::string out(text);
  for (char& c : out) {
    const auto u = static_cast<unsigned char>(c);
    // Runs FoldCase1252 backwards by looking for another byte that folds to this one: "A" finds
    // "a", and 0x9F finds 0xFF. At most one can match; digits, signs and letters already
    // lower-case find none and stay.
    for (int lower = 0; lower < 256; ++lower) {
      if (lower != u && FoldCase1252(static_cast<unsigned char>(lower)) == u) {
        c = static_cast<char>(lower);
        break;
      }
    }
  }
  return out;
}

// ---------------------------------------------------------------------------------------------

class FakeRegistryKey : public RegistryKey {
 public:
  // Holds the path rather than the values, so every key opened on one path, in whatever case,
  // reads and writes the same values.
  FakeRegistryKey(FakeRegistry& registry, std::string path)
      : registry_(registry), path_(std::move(path)) {}

  std::optional<RegistryValue> ReadValue(const std::string& name) override {
    registry_.Inside("RegistryKey::ReadValue");
    // Find never creates anything, so a read leaves the registry as it was; the caller gets a copy
    // of the value.
    const RegistryValue* v = registry_.Find(path_, name);
    if (!v) return std::nullopt;
    return *v;
  }
  void WriteValue(const std::string& name, const RegistryValue& value) override {
    registry_.Inside("RegistryKey::WriteValue");
    // Thrown before anything is stored or logged, so writeLog lists successful writes only. The
    // name alone is matched, under whichever key it is written.
    if (Named(registry_.failWriteValue, name)) throw PlatformError("RegSetValueExA", 5);
    auto& values = registry_.Key(path_);
    // Value names keep the spelling of their first write, as the system does.
    for (auto& [existing, v] : values) {
      // The map itself tells "Run" from "RUN", so the folded search is what keeps them one value.
      // Writing "Run" and then "RUN" leaves one entry named "Run", while the log shows each write
      // as its caller spelled it.
      if (Folded(existing) == Folded(name)) {
        v = value;
        registry_.writeLog.push_back(path_ + "\\" + name);
        return;
      }
    }
    values[name] = value;
    registry_.writeLog.push_back(path_ + "\\" + name);
  }
  void WriteProgramCommand(const std::string& name, const std::string& arguments) override {
    // The quotes keep a path with spaces, such as one under "Program Files", a single argument.
    // The registry's system pointer must be set before this runs. Storing through WriteValue keeps
    // the injected failure and the log in force.
    std::string command = "\"" + registry_.system->ProgramFile() + "\"";
    if (!arguments.empty()) command.append(" ").append(arguments);
    WriteValue(name, RegistryValue::String(command));
  }
  bool DeleteValue(const std::string& name) override {
    registry_.Inside("RegistryKey::DeleteValue");
    auto& values = registry_.Key(path_);
    for (auto it = values.begin(); it != values.end(); ++it) {
      if (Folded(it->first) == Folded(name)) {
        // Erasing invalidates the iterator, so the loop has to end here.
        values.erase(it);
        return true;
      }
    }
    return false;
  }

 private:
  FakeRegistry& registry_;
  std::string path_;
};

std::unique_ptr<RegistryKey> FakeRegistry::OpenCurrentUserKey(const std::string& path) {
  Inside("Registry::OpenCurrentUserKey");
  // Counted before the failure test, so refused opens are included.
  ++opens;
  if (Named(failOpen, path)) throw PlatformError("RegCreateKeyExA", 5);
  // Called for its side effect: opening creates a missing key with no values, as RegCreateKeyExA
  // does.
  Key(path);
  return std::make_unique<FakeRegistryKey>(*this, path);
}

// Creates the key if it is missing. The reference stays good while other keys are added, because
// map nodes do not move.
FakeRegistry::Values& FakeRegistry::Key(const std::string& path) { return keys_[Folded(path)]; }

const RegistryValue* FakeRegistry::Find(const std::string& path, const std::string& name) const {
  // Uses a lookup that cannot insert, unlike Key. The returned pointer lasts until that value or
  // its key is erased.
  auto key = keys_.find(Folded(path));
  if (key == keys_.end()) return nullptr;
  for (auto& [existing, v] : key->second)
    if (Folded(existing) == Folded(name)) return &v;
  return nullptr;
}

// ---------------------------------------------------------------------------------------------

// Under a double-byte code page only ASCII letters have case, and trail bytes stay as they are.
std::string FakeFileSystem::Fold(const std::string& path) {
  const LeadByteTable& leadBytes = AnsiLeadBytes();
  if (!leadBytes.any) return Folded(path);
  std::string out(path);
  for (std::size_t i = 0; i < out.size(); ++i) {
    // Steps over the lead byte here and its trail byte in the loop header. In code page 932 the
    // pair 0x83 0x61 ends in what looks like "a"; folding it would make another character and
    // could merge two file names. A lead byte at the very end just ends the loop.
    if (leadBytes.IsLead(static_cast<unsigned char>(out[i])))
      ++i;
    else if (out[i] >= 'a' && out[i] <= 'z')
      out[i] = static_cast<char>(out[i] - 32);
  }
  return out;
}

bool FakeFileSystem::IsFile(const std::string& path) {
  Inside("FileSystem::IsFile");
  return files_.count(Fold(path)) != 0;
}

bool FakeFileSystem::Denied(const std::string& path) const {
  const std::string folded = Fold(path);
  return std::any_of(deniedFolders.begin(), deniedFolders.end(), [&](const std::string& d) {
    // The trailing backslash in each entry keeps the match to whole folder names: with
    // "C:\Windows\" denied, "c:\windows\a.txt" matches, but "C:\Windows2\a.txt" and "C:\Windows"
    // itself do not. Folding keeps the length, so the sizes can be compared unfolded.
    return folded.size() > d.size() && folded.compare(0, d.size(), Fold(d)) == 0;
  });
}

std::string FakeFileSystem::ReadWholeFile(const std::string& path) {
  Inside("FileSystem::ReadWholeFile");
  ++reads;
  // Tested before the lookup, so a named path reports a sharing violation (32) even when no such
  // file exists; otherwise a missing file gives 2, file not found.
  if (Named(failRead, path)) throw PlatformError("ReadFile", 32);
  auto it = files_.find(Fold(path));
  if (it == files_.end()) throw PlatformError("CreateFileA", 2);
  return it->second.bytes;
}

namespace {

class FakeOpenFile : public ByteSource {
 public:
  // The size is fixed at opening, while ReadAt looks the file up again each time. After a Put the
  // two can disagree, so a reader must go by the count returned.
  FakeOpenFile(FakeFileSystem& files, std::string path, std::uint64_t size)
      : files_(files), path_(std::move(path)), size_(size) {}
  std::uint64_t Size() const override { return size_; }
  std::size_t ReadAt(std::uint64_t offset, void* out, std::size_t count) override {
    // A file removed since opening reads as if at its end; without this test, Get would throw.
    if (!files_.Has(path_)) return 0;
    const std::string& bytes = files_.Get(path_);
    // Must precede the subtraction below, which is unsigned and would wrap for an offset past the
    // end. With 10 bytes, offset 8 and count 4, two bytes are copied.
    if (offset >= bytes.size()) return 0;
    const std::size_t n = std::min<std::uint64_t>(count, bytes.size() - offset);
    std::memcpy(out, bytes.data() + offset, n);
    return n;
  }

 private:
  FakeFileSystem& files_;
  std::string path_;
  std::uint64_t size_;
};

}  // namespace

std::unique_ptr<ByteSource> FakeFileSystem::OpenForReading(const std::string& path,
                                                           std::uint64_t maxBytes) {
  ++reads;
  if (Named(failRead, path)) throw PlatformError("ReadFile", 32);
  auto it = files_.find(Fold(path));
  if (it == files_.end()) throw PlatformError("CreateFileA", 2);
  // A file of exactly maxBytes is accepted. The limit is tested only at opening, so later growth
  // goes unnoticed here.
  if (it->second.bytes.size() > maxBytes) throw PlatformError("file too large: " + path);
  return std::make_unique<FakeOpenFile>(*this, path, it->second.bytes.size());
}

namespace {

class FakeMappedFile : public MappedFile {
 public:
  // Owns its bytes, so the span from Bytes stays valid as long as this object, whatever happens to
  // the file.
  explicit FakeMappedFile(std::string bytes) : bytes_(std::move(bytes)) {}
  std::span<const std::uint8_t> Bytes() const override {
    return {reinterpret_cast<const std::uint8_t*>(bytes_.data()), bytes_.size()};
  }

 private:
  std::string bytes_;
};

constexpr std::uint32_t kUserMappedFile = 1224;  // ERROR_USER_MAPPED_FILE

}  // namespace

std::shared_ptr<const MappedFile> FakeFileSystem::MapForReading(const std::string& path,
                                                                std::uint64_t maxBytes) {
  Inside("FileSystem::MapForReading");
  ++reads;
  if (Named(failRead, path)) throw PlatformError("CreateFileA", 32);
  auto it = files_.find(Fold(path));
  if (it == files_.end()) throw PlatformError("CreateFileA", 2);
  if (it->second.bytes.size() > maxBytes) throw PlatformError("file too large: " + path);
  // Null means "cannot be mapped", not an error, so callers need another way to read. Windows
  // cannot map an empty file either. Missing and oversized files have already thrown, even with
  // canMap off.
  if (!canMap || it->second.bytes.empty()) return nullptr;
  auto view = std::make_shared<const FakeMappedFile>(it->second.bytes);
  // Kept as a weak pointer, so the caller's own references decide how long the view lives. A
  // strong one would leave the path mapped for good.
  mapped_[Fold(path)] = view;
  return view;
}

bool FakeFileSystem::IsMapped(const std::string& path) const {
  auto it = mapped_.find(Fold(path));
  // Entries are not removed when a view goes; an expired one simply counts as unmapped.
  return it != mapped_.end() && !it->second.expired();
}

void FakeFileSystem::WriteWholeFile(const std::string& path, std::string_view bytes) {
  Inside("FileSystem::WriteWholeFile");
  ++writes;
  const std::string key = Fold(path);
  // These refusals come before any store, so an existing file keeps its old contents and time.
  if (Denied(path) || folders_.count(key)) throw AccessDeniedError("CreateFileA");
  if (IsMapped(path)) throw PlatformError("CreateFileA", kUserMappedFile);
  if (Named(failWrite, path)) throw PlatformError("CreateFileA", 32);
  if (Named(failWriteMidway, path)) {
    // The old contents are already lost when this throws: writing 5 bytes leaves the first 2 under
    // a new time, followed by error 112, disk full. Callers that must survive this need to write
    // elsewhere and then move over.
    files_[key] = {path, std::string(bytes.substr(0, bytes.size() / 2)), ++time_};
    throw PlatformError("WriteFile", 112);
  }
  files_[key] = {path, std::string(bytes), ++time_};
}

void FakeFileSystem::MoveOver(const std::string& from, const std::string& to) {
  Inside("FileSystem::MoveOver");
  ++moves;
  for (auto& [held, open] : heldOpen)
    if (Fold(held) == Fold(to) && open.tries > 0) {
      // Used up before throwing, so each failed attempt brings success nearer: with the default of
      // 1, the first move fails and a retry gets past this check.
      --open.tries;
      // Access denied has its own exception type, so that callers can tell it from other move
      // errors by type.
      if (open.error == AccessDeniedError::kAccessDenied) throw AccessDeniedError("MoveFileExA");
      throw PlatformError("MoveFileExA", open.error);
    }
  auto it = files_.find(Fold(from));
  if (it == files_.end()) throw PlatformError("MoveFileExA", 2);
  if (Denied(to) || folders_.count(Fold(to))) throw AccessDeniedError("MoveFileExA");
  if (Named(failWrite, to)) throw PlatformError("MoveFileExA", 32);
  if (IsMapped(to)) throw PlatformError("MoveFileExA", kUserMappedFile);
  // The contents are taken out before the erase, which invalidates the iterator. Erasing before
  // storing also matters when both names fold alike, as in a change of case: the other order would
  // delete the result. The time travels with the file.
  File moved{to, std::move(it->second.bytes), it->second.time};
  files_.erase(it);
  files_[Fold(to)] = std::move(moved);
}

bool FakeFileSystem::RemoveFile(const std::string& path) {
  Inside("FileSystem::RemoveFile");
  // A mapped file and a missing one both give false; nothing is thrown.
  if (IsMapped(path)) return false;
  return files_.erase(Fold(path)) != 0;
}

RecycleResult FakeFileSystem::RecycleFile(const std::string& path) {
  Inside("FileSystem::RecycleFile");
  // Tested first, so without a bin the answer is the same whether or not the file exists, and the
  // file stays where it is.
  if (!recycleBin) return RecycleResult::NoRecycleBin;
  if (IsMapped(path)) return RecycleResult::Failed;
  if (!files_.erase(Fold(path))) return RecycleResult::Failed;
  recycled.push_back(path);
  return RecycleResult::Recycled;
}

bool FakeFileSystem::MoveTo(const std::string& from, const std::string& to) {
  Inside("FileSystem::MoveTo");
  auto it = files_.find(Fold(from));
  // Unlike MoveOver, this never replaces anything and reports refusal by its result instead of
  // throwing.
  if (it == files_.end() || files_.count(Fold(to)) || folders_.count(Fold(to)) || Denied(to))
    return false;
  File moved{to, std::move(it->second.bytes), it->second.time};
  files_.erase(it);
  files_[Fold(to)] = std::move(moved);
  // The mapping is filed under the path, so it has to follow the file: after a move from a.jpg to
  // b.jpg, b.jpg is the one that counts as mapped. The pointer is taken out before its entry is
  // erased.
  if (auto view = mapped_.find(Fold(from)); view != mapped_.end()) {
    std::weak_ptr<const MappedFile> kept = std::move(view->second);
    mapped_.erase(view);
    mapped_[Fold(to)] = std::move(kept);
  }
  return true;
}

void FakeFileSystem::CopyOver(const std::string& from, const std::string& to) {
  Inside("FileSystem::CopyOver");
  ++writes;
  auto it = files_.find(Fold(from));
  if (it == files_.end()) throw PlatformError("CopyFileA", 2);
  if (Denied(to) || folders_.count(Fold(to))) throw AccessDeniedError("CopyFileA");
  if (Named(failWrite, to)) throw PlatformError("CopyFileA", 32);
  // The copy keeps the source's time, as CopyFileA does, so StampOf gives equal stamps for both.
  File copy{to, it->second.bytes, it->second.time};
  files_[Fold(to)] = std::move(copy);
}

void FakeFileSystem::CreateFolder(const std::string& path) {
  Inside("FileSystem::CreateFolder");
  if (Denied(path)) throw AccessDeniedError("CreateDirectoryA");
  // Only a file of that name is an error (183, already exists). Creating a folder that is already
  // there succeeds, and parents are not added.
  if (files_.count(Fold(path))) throw PlatformError("CreateDirectoryA", 183);
  folders_.insert(Fold(path));
}

std::optional<std::uint64_t> FakeFileSystem::LastWriteTime(const std::string& path) {
  Inside("FileSystem::LastWriteTime");
  auto it = files_.find(Fold(path));
  if (it == files_.end()) return std::nullopt;
  return it->second.time;
}

std::optional<FileStamp> FakeFileSystem::StampOf(const std::string& path) {
  Inside("FileSystem::StampOf");
  auto it = files_.find(Fold(path));
  if (it == files_.end()) return std::nullopt;
  // Size and time together: a rewrite of the same length still shows, because WriteWholeFile
  // advances the time.
  return FileStamp{it->second.bytes.size(), it->second.time};
}

std::vector<std::string> FakeFileSystem::Paths() const {
  std::vector<std::string> out;
  // Ordered by folded path, but each path is given in the spelling it was last stored under.
  for (auto& [key, file] : files_) out.push_back(file.path);
  return out;
}

// ---------------------------------------------------------------------------------------------

const FakeWindowing::Window* FakeWindowing::Find(WindowHandle h) const {
  for (auto& w : windows)
    if (w.handle == h) return &w;
  return nullptr;
}

void FakeWindowing::EnumTopLevelWindows(const std::function<void(WindowHandle)>& visit) {
  Inside("Windowing::EnumTopLevelWindows");
  // The handles are copied first, so the visitor may add or remove windows without breaking the
  // loop. A window removed meanwhile is still visited.
  std::vector<WindowHandle> handles;
  for (auto& w : windows) handles.push_back(w.handle);
  for (WindowHandle h : handles) visit(h);
}

std::string FakeWindowing::ClassNameOf(WindowHandle window) {
  Inside("Windowing::ClassNameOf");
  const Window* w = Find(window);
  // Cut to 255 bytes; an unknown handle gives an empty name.
  return w ? w->className.substr(0, 255) : std::string();
}

std::string FakeWindowing::TitleOf(WindowHandle window) {
  Inside("Windowing::TitleOf");
  const Window* w = Find(window);
  return w ? w->title.substr(0, 255) : std::string();
}

WindowHandle FakeWindowing::LastActivePopupOf(WindowHandle window) {
  Inside("Windowing::LastActivePopupOf");
  const Window* w = Find(window);
  // A window without a popup answers with itself, and so does an unknown handle.
  return w && w->lastActivePopup ? w->lastActivePopup : window;
}

void FakeWindowing::BringToTop(WindowHandle window) {
  Inside("Windowing::BringToTop");
  broughtToTop.push_back(window);
}

void FakeWindowing::Post(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                         std::intptr_t lParam) {
  Inside("Windowing::Post");
  // Only recorded, never delivered; a test reads the list afterwards.
  posted.push_back({window, message, wParam, lParam});
}

// ---------------------------------------------------------------------------------------------

std::uint32_t FakeDesktop::SystemColor(int index) {
  Inside("Desktop::SystemColor");
  auto it = systemColors.find(index);
  // An index without an entry reads as 0, which is black, and adds no entry.
  return it == systemColors.end() ? 0 : it->second;
}

void FakeDesktop::SetBackgroundColor(std::uint32_t color) {
  Inside("Desktop::SetBackgroundColor");
  // Stored as well as logged, so the next SystemColor call returns the new color.
  systemColors[kColorBackground] = color;
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(color));
  log.push_back(std::string("color ") + text);
}

void FakeDesktop::SetDeskWallpaper(const std::string& path) {
  Inside("Desktop::SetDeskWallpaper");
  log.push_back("wallpaper " + path);
}

WindowHandle FakeDesktop::FindTopLevelWindow(const std::string& className) {
  Inside("Desktop::FindTopLevelWindow");
  log.push_back("find " + className);
  WindowHandle found = 0;
  for (auto& w : windowing_.windows) {
    if (Folded(w.className) == Folded(className)) {
      found = w.handle;
      break;
    }
  }
  // Runs once the search is over and the handle is chosen, so the hook may change the window list
  // freely. If it replaces the window, the caller receives a handle that is already stale, which
  // lets tests provoke that race.
  if (afterFind) afterFind();
  return found;
}

// ---------------------------------------------------------------------------------------------

namespace {
class FakeNamedLock : public NamedLock {
 public:
  FakeNamedLock(std::set<std::string>& held, std::string name)
      : held_(held), name_(std::move(name)) {}
  // Destroying the lock is what releases it: the name leaves the system's set and can be acquired
  // again.
  ~FakeNamedLock() override { held_.erase(name_); }

 private:
  std::set<std::string>& held_;
  std::string name_;
};
}  // namespace

std::unique_ptr<NamedLock> FakeSystem::AcquireNamedLock(const std::string& name, std::uint32_t) {
  Inside("System::AcquireNamedLock");
  // Logged before the checks, so failed and refused attempts appear too.
  lockLog.push_back(name);
  if (failNamedLocks) throw PlatformError("CreateMutexA", 5);
  if (name.size() > 260) throw PlatformError("CreateMutexA", 206);  // ERROR_FILENAME_EXCED_RANGE
  if (heldLocks.count(name)) return nullptr;  // another process holds it: the wait times out
  // Own locks share the set with those a test marks as held elsewhere, so a second request for a
  // name returns null while the first lock lives. The timeout is ignored and nothing waits.
  heldLocks.insert(name);
  return std::make_unique<FakeNamedLock>(heldLocks, name);
}

void FakeMessagePump::ProcessPendingMessages() {
  Inside("MessagePump::ProcessPendingMessages");
  ++calls;
  while (!pending.empty()) {
    // Taken off the queue before it runs, so a message that pumps again cannot start itself a
    // second time. Such a nested call runs the rest of the queue before the outer message
    // finishes.
    auto message = std::move(pending.front());
    pending.pop_front();
    message();
  }
}

// ---------------------------------------------------------------------------------------------

bool FakeHotKeys::Register(int id, std::uint32_t modifiers, std::uint32_t virtualKey,
                           std::function<void()> pressed) {
  Inside("HotKeys::Register");
  // Without that flag, the same keys asked for with and without repeat count as one combination,
  // and the second request is refused.
  const Combination combination{modifiers & ~kModNoRepeat, virtualKey};
  // An id already in use is refused as well, so it must be unregistered before it can take other
  // keys.
  bool taken = heldElsewhere.count(combination) != 0 || registered.count(id) != 0;
  for (auto& [otherId, r] : registered) taken = taken || r.combination == combination;
  char what[40];
  std::snprintf(what, sizeof what, "%s %u 0x%X", taken ? "refused" : "register",
                static_cast<unsigned>(combination.modifiers), static_cast<unsigned>(virtualKey));
  log.push_back(what);
  if (taken) return false;
  registered[id] = {combination, std::move(pressed), (modifiers & kModNoRepeat) == 0};
  return true;
}

void FakeHotKeys::Unregister(int id) {
  Inside("HotKeys::Unregister");
  // An unknown id is ignored and leaves no log line.
  if (registered.erase(id)) log.push_back("unregister");
}

bool FakeHotKeys::Press(Combination combination) {
  for (auto& [id, r] : registered) {
    if (r.combination == combination) {
      // Runs from a copy because erasing the registration would destroy the function while it is
      // executing.
      auto pressed = r.pressed;  // the handler may unregister
      if (pressed) pressed();
      // Returns without stepping the loop, whose iterator may be invalid by now. No second match
      // is missed, since Register refuses duplicate combinations. An empty handler still counts as
      // pressed.
      return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------------------------------------

std::uint64_t FakeDiagnostics::LogSize() {
  if (failWrites) throw PlatformError("GetFileAttributesExW", 5);
  // Zero both for an empty log and for one never written.
  return log.size();
}

std::string FakeDiagnostics::ReadLog() {
  if (failWrites) throw PlatformError("CreateFileW", 5);
  return log;
}

void FakeDiagnostics::AppendLog(const std::string& text) {
  // Thrown before the text is added, so a failed append leaves the log whole.
  if (failWrites) throw PlatformError("CreateFileW", 5);
  log += text;
}

void FakeDiagnostics::ReplaceLog(const std::string& text) {
  // A failed replacement keeps the old log entire, as a failed move over it would.
  if (failWrites) throw PlatformError("MoveFileExW", 5);
  log = text;
}

}  // namespace velmora

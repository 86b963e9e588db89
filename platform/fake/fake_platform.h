// An honest in-memory platform for tests: a registry with typed values, a file tree, a window
// list, a settable clock and a queue of "pending messages" that a test fills to provoke nested
// handlers. Failures are injected by naming the operation's target; paths and names given for
// that compare without regard to case, as the system's do.
#pragma once

#include <compare>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/fake/fake_calls.h"
#include "platform/platform.h"

namespace velmora {

// Windows-1252 letter case, as the fake locale.
unsigned char FoldCase1252(unsigned char c);

// Like the system's sorts, it also calls some texts with different letters equal: the ligatures
// and sharp s equal their spellings ("\xE6" = "ae", "\xDF" = "ss") and a soft hyphen (0xAD) is
// ignored. `turkish` gives I and i the Turkish rules (i = dotted capital I, I = dotless i).
class FakeTextCompare : public TextCompare, public FakeCallSite {
 public:
  int CompareNoCase(std::string_view a, std::string_view b) override;
  int Compare(std::string_view a, std::string_view b) override;
  std::string SortKeyNoCase(std::string_view text) override;
  std::string LowerCase(std::string_view text) override;
  bool AsciiFoldsAlike() override { return asciiFoldsAlike; }

  bool turkish = false;
  bool asciiFoldsAlike = true;
  int sortKeys = 0;  // SortKeyNoCase calls, for tests
};

class FakeSystem;

class FakeRegistry : public Registry, public FakeCallSite {
 public:
  using Values = std::map<std::string, RegistryValue>;  // by value name, case-insensitive keys
  std::unique_ptr<RegistryKey> OpenCurrentUserKey(const std::string& path) override;

  // Direct access for tests; key paths and value names are compared without regard to case.
  Values& Key(const std::string& path);
  const RegistryValue* Find(const std::string& path, const std::string& name) const;

  std::set<std::string> failOpen;        // key paths whose open fails
  std::set<std::string> failWriteValue;  // value names whose write fails
  int opens = 0;
  std::vector<std::string> writeLog;   // "path\\name" of every write, in order
  const FakeSystem* system = nullptr;  // whose program file a program command names

 private:
  friend class FakeRegistryKey;
  std::map<std::string, Values> keys_;  // by folded path
};

class FakeFileSystem : public FileSystem, public FakeCallSite {
 public:
  bool IsFile(const std::string& path) override;
  std::string ReadWholeFile(const std::string& path) override;
  // Reads the file's bytes as they are at each read: a Put while it is open changes what the
  // next read sees, as another program's write would.
  std::unique_ptr<ByteSource> OpenForReading(const std::string& path,
                                             std::uint64_t maxBytes) override;
  // Maps a copy of the bytes. As on Windows, a mapped file cannot be written, replaced, deleted
  // or recycled until every mapping of it has gone; a rename takes its mappings along.
  std::shared_ptr<const MappedFile> MapForReading(const std::string& path,
                                                  std::uint64_t maxBytes) override;
  void WriteWholeFile(const std::string& path, std::string_view bytes) override;
  void MoveOver(const std::string& from, const std::string& to) override;
  bool RemoveFile(const std::string& path) override;
  RecycleResult RecycleFile(const std::string& path) override;
  bool MoveTo(const std::string& from, const std::string& to) override;
  void CopyOver(const std::string& from, const std::string& to) override;
  void CreateFolder(const std::string& path) override;
  std::optional<std::uint64_t> LastWriteTime(const std::string& path) override;
  std::optional<FileStamp> StampOf(const std::string& path) override;

  // Test access. Paths compare without regard to case, as on Windows. Every write, and Put,
  // stamps the file with a time later than any before.
  void Put(const std::string& path, std::string bytes) {
    files_[Fold(path)] = {path, std::move(bytes), ++time_};
  }
  void AddFolder(const std::string& path) { folders_.insert(Fold(path)); }
  bool Has(const std::string& path) const { return files_.count(Fold(path)) != 0; }
  bool HasFolder(const std::string& path) const { return folders_.count(Fold(path)) != 0; }
  const std::string& Get(const std::string& path) const { return files_.at(Fold(path)).bytes; }
  void SetLastWriteTime(const std::string& path, std::uint64_t time) {
    files_.at(Fold(path)).time = time;
  }
  std::vector<std::string> Paths() const;

  std::set<std::string> failRead;   // paths that cannot be read
  std::set<std::string> failWrite;  // paths that cannot be created or written (file in use)
  // A write to a path in failWriteMidway stores only half of the bytes and then throws.
  std::set<std::string> failWriteMidway;
  // A path that another program holds open for a while: the next `tries` moves over it fail
  // with `error` (32, a sharing violation, unless set), then they succeed again.
  struct HeldOpen {
    int tries = 1;
    std::uint32_t error = 32;
  };
  std::map<std::string, HeldOpen> heldOpen;
  int moves = 0;  // MoveOver calls, failed ones included
  // Folders (with a trailing backslash) in and under which files and folders cannot be created:
  // access denied, as in the Windows folder for a user who is not elevated.
  std::set<std::string> deniedFolders;
  int reads = 0, writes = 0;  // an open for reading counts as a read
  bool recycleBin = true;     // false: no drive has a Recycle Bin
  bool canMap = true;         // false: nothing is mapped, as on a removable drive
  bool IsMapped(const std::string& path) const;
  std::vector<std::string> recycled;  // the paths sent to the Recycle Bin, in order

  static std::string Fold(const std::string& path);

 private:
  struct File {
    std::string path;
    std::string bytes;
    std::uint64_t time = 0;
  };
  bool Denied(const std::string& path) const;
  std::map<std::string, File> files_;
  std::map<std::string, std::weak_ptr<const MappedFile>> mapped_;  // by folded path
  std::set<std::string> folders_;
  std::uint64_t time_ = 0;
};

class FakeWindowing : public Windowing, public FakeCallSite {
 public:
  struct Window {
    WindowHandle handle;
    std::string className;
    std::string title;
    WindowHandle lastActivePopup = 0;  // 0: the window itself
  };
  struct Posted {
    WindowHandle window;
    std::uint32_t message;
    std::uintptr_t wParam;
    std::intptr_t lParam;
  };
  void EnumTopLevelWindows(const std::function<void(WindowHandle)>& visit) override;
  std::string ClassNameOf(WindowHandle window) override;
  std::string TitleOf(WindowHandle window) override;
  WindowHandle LastActivePopupOf(WindowHandle window) override;
  void BringToTop(WindowHandle window) override;
  void Post(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
            std::intptr_t lParam) override;

  std::vector<Window> windows;
  std::vector<WindowHandle> broughtToTop;
  std::vector<Posted> posted;

 private:
  const Window* Find(WindowHandle h) const;
};

class FakeSystem : public System, public FakeCallSite {
 public:
  bool SetIdlePriority() override {
    Inside("System::SetIdlePriority");
    idlePriority = !refuseIdlePriority;
    return idlePriority;
  }
  std::string WindowsDirectory() override {
    Inside("System::WindowsDirectory");
    return windowsDir;
  }
  std::string LocalAppDataDirectory() override {
    Inside("System::LocalAppDataDirectory");
    return localAppDataDir;
  }
  std::string ModulePath() override {
    Inside("System::ModulePath");
    return modulePath;
  }
  std::unique_ptr<NamedLock> AcquireNamedLock(const std::string& name,
                                              std::uint32_t timeoutMs) override;
  std::vector<std::string> PictureDecoderExtensions() override {
    Inside("System::PictureDecoderExtensions");
    ++decoderQueries;
    return pictureDecoders;
  }

  bool idlePriority = false;
  bool refuseIdlePriority = false;
  std::string windowsDir = "C:\\windows";
  std::string localAppDataDir = "C:\\Users\\user\\AppData\\Local";
  std::string modulePath = "C:\\Program Files\\Velmora\\velmora.exe";
  // The program file as the system spells it, where modulePath (its ANSI form) differs.
  std::string programFile;
  const std::string& ProgramFile() const { return programFile.empty() ? modulePath : programFile; }
  // Names held by another process; a name of more than 260 characters cannot be made, as on
  // Windows, nor can any while failNamedLocks is set.
  std::set<std::string> heldLocks;
  bool failNamedLocks = false;
  std::vector<std::string> lockLog;
  // What the system's picture decoders read: the formats a plain Windows 10 has built in.
  std::vector<std::string> pictureDecoders = {"bmp", "dib", "rle",  "ico", "gif",  "jpeg",
                                              "jpg", "jpe", "jfif", "png", "tiff", "tif"};
  int decoderQueries = 0;
};

class FakeClock : public Clock, public FakeCallSite {
 public:
  CivilTime LocalNow() override {
    Inside("Clock::LocalNow");
    return now;
  }
  std::uint32_t UtcMillisecondsSinceMidnight() override {
    Inside("Clock::UtcMillisecondsSinceMidnight");
    return utcMsSinceMidnight;
  }
  // Returns at once; moves the UTC count on (past midnight to 0) but not `now`.
  void Wait(std::uint32_t milliseconds) override {
    Inside("Clock::Wait");
    waits.push_back(milliseconds);
    utcMsSinceMidnight = static_cast<std::uint32_t>(
        (std::uint64_t{utcMsSinceMidnight} + milliseconds) % kMillisecondsPerDay);
  }
  static constexpr std::uint32_t kMillisecondsPerDay = 86400000;
  CivilTime now{2026, 12, 20, 12, 0, 0, 0};
  std::uint32_t utcMsSinceMidnight = 43200000;
  std::vector<std::uint32_t> waits;
  std::uint64_t SteadyMicroseconds() override {
    Inside("Clock::SteadyMicroseconds");
    return steadyMicroseconds;
  }
  std::uint64_t steadyMicroseconds = 0;
};

class FakeMessagePump : public MessagePump, public FakeCallSite {
 public:
  // Runs every queued message, including ones queued while running.
  void ProcessPendingMessages() override;
  std::deque<std::function<void()>> pending;
  int calls = 0;
};

// Records every call in `log`; finds windows in the FakeWindowing it is linked to.
class FakeDesktop : public Desktop, public FakeCallSite {
 public:
  explicit FakeDesktop(FakeWindowing& windowing) : windowing_(windowing) {}
  std::uint32_t SystemColor(int index) override;
  void SetBackgroundColor(std::uint32_t color) override;
  void SetDeskWallpaper(const std::string& path) override;
  WindowHandle FindTopLevelWindow(const std::string& className) override;
  ScreenSize PrimaryScreenSize() override {
    Inside("Desktop::PrimaryScreenSize");
    return screen;
  }
  // `monitors`, or with none given the one primary monitor of `screen`.
  std::vector<MonitorRect> Monitors() override {
    Inside("Desktop::Monitors");
    if (!monitors.empty()) return monitors;
    return {{0, 0, screen.width, screen.height, true}};
  }
  UserNotificationState NotificationState() override {
    Inside("Desktop::NotificationState");
    return notificationState;
  }

  std::map<int, std::uint32_t> systemColors{{kColorBackground, 0x00A56E3A}};
  ScreenSize screen{1920, 1080};
  std::vector<MonitorRect> monitors;
  UserNotificationState notificationState = UserNotificationState::AcceptsNotifications;
  std::vector<std::string> log;     // "color 0x00BBGGRR", "wallpaper <path>", "find <class>"
  std::function<void()> afterFind;  // runs after each lookup, e.g. to replace the window

 private:
  FakeWindowing& windowing_;
};

// Registrations by id; a combination in `heldElsewhere` is refused as another program's.
// Combinations are matched without kModNoRepeat, which the registration keeps apart.
class FakeHotKeys : public HotKeys, public FakeCallSite {
 public:
  struct Combination {
    std::uint32_t modifiers;
    std::uint32_t virtualKey;
    auto operator<=>(const Combination&) const = default;
  };
  struct Registration {
    Combination combination;
    std::function<void()> pressed;
    bool repeats = true;  // registered without kModNoRepeat
  };
  bool Register(int id, std::uint32_t modifiers, std::uint32_t virtualKey,
                std::function<void()> pressed) override;
  void Unregister(int id) override;
  // The user presses the combination: runs its registration's function, if any.
  bool Press(Combination combination);

  std::map<int, Registration> registered;
  std::set<Combination> heldElsewhere;
  std::vector<std::string> log;  // "register 6 0x57", "refused 6 0x57", "unregister"
};

// The debugger's output as lines, and the log file as bytes (none until the first write).
// `failWrites` makes every log file call throw, as a full or locked disk would.
class FakeDiagnostics : public Diagnostics {
 public:
  void DebugOutput(const std::string& text) override { debugLines.push_back(text); }
  std::uint64_t LogSize() override;
  std::string ReadLog() override;
  void AppendLog(const std::string& text) override;
  void ReplaceLog(const std::string& text) override;

  std::vector<std::string> debugLines;
  std::string log;
  bool failWrites = false;
};

// Owns one of each fake and hands out the Platform view of them.
}  // namespace velmora

#include "platform/fake/fake_dialogs.h"
#include "platform/fake/fake_folders.h"

namespace velmora {

class FakePlatform {
 public:
  FakeRegistry registry;
  FakeFileSystem files;
  FakeWindowing windowing;
  FakeSystem system;
  FakeClock clock;
  FakeMessagePump pump;
  FakeTextCompare text;
  FakeDesktop desktop{windowing};
  FakeHotKeys hotKeys;
  FakeDialogs dialogs;
  FakeFolderListing folders{files};
  FakeDiagnostics diagnostics;
  FakeCalls calls;  // the one hook inside every call of the fakes above

  FakePlatform() {
    for (FakeCallSite* site :
         std::initializer_list<FakeCallSite*>{&registry, &files, &windowing, &system, &clock, &pump,
                                              &text, &desktop, &hotKeys, &dialogs, &folders})
      site->calls = &calls;
    registry.system = &system;
  }
  FakePlatform(const FakePlatform&) = delete;
  FakePlatform& operator=(const FakePlatform&) = delete;

  Platform View() {
    return {&registry, &files,   &windowing, &system,  &clock,   &pump,
            &text,     &desktop, &hotKeys,   &dialogs, &folders, &diagnostics};
  }
};

}  // namespace velmora

// The real platform: one Win32 call per operation, failures turned into PlatformError.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "platform/ascii_sort_keys.h"
#include "platform/platform.h"
#include "platform/win32/win32_diagnostics.h"

struct tagMSG;

namespace velmora {

// The running program's full path as the system spells it.
std::wstring ProgramFileWide();

class Win32Registry : public Registry {
 public:
  std::unique_ptr<RegistryKey> OpenCurrentUserKey(const std::string& path) override;
};

class Win32FileSystem : public FileSystem {
 public:
  bool IsFile(const std::string& path) override;
  std::string ReadWholeFile(const std::string& path) override;
  std::string ReadFileUpTo(const std::string& path, std::uint64_t maxBytes) override;
  std::unique_ptr<ByteSource> OpenForReading(const std::string& path,
                                             std::uint64_t maxBytes) override;
  std::shared_ptr<const MappedFile> MapForReading(const std::string& path,
                                                  std::uint64_t maxBytes) override;
  void WriteWholeFile(const std::string& path, std::string_view bytes) override;
  void WriteFileFrom(const std::string& path, const std::function<void(ByteSink&)>& write) override;
  void MoveOver(const std::string& from, const std::string& to) override;
  bool RemoveFile(const std::string& path) override;
  RecycleResult RecycleFile(const std::string& path) override;
  bool MoveTo(const std::string& from, const std::string& to) override;
  void CopyOver(const std::string& from, const std::string& to) override;
  void CreateFolder(const std::string& path) override;
  std::optional<std::uint64_t> LastWriteTime(const std::string& path) override;
  std::optional<FileStamp> StampOf(const std::string& path) override;
};

class Win32Windowing : public Windowing {
 public:
  void EnumTopLevelWindows(const std::function<void(WindowHandle)>& visit) override;
  std::string ClassNameOf(WindowHandle window) override;
  std::string TitleOf(WindowHandle window) override;
  WindowHandle LastActivePopupOf(WindowHandle window) override;
  void BringToTop(WindowHandle window) override;
  void Post(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
            std::intptr_t lParam) override;
};

class Win32System : public System {
 public:
  bool SetIdlePriority() override;
  std::string WindowsDirectory() override;
  std::string LocalAppDataDirectory() override;
  std::string ModulePath() override;
  std::unique_ptr<NamedLock> AcquireNamedLock(const std::string& name,
                                              std::uint32_t timeoutMs) override;
  std::vector<std::string> PictureDecoderExtensions() override;  // win32_picture_decoders.cpp
};

class Win32Clock : public Clock {
 public:
  CivilTime LocalNow() override;
  std::uint32_t UtcMillisecondsSinceMidnight() override;
  void Wait(std::uint32_t milliseconds) override;
  std::uint64_t SteadyMicroseconds() override;
};

// The thread's message loops: the run loop, the nested loops of modal windows and "let pending
// messages run" all take messages the same way, so the filter sees every one of them.
class Win32MessagePump : public MessagePump {
 public:
  void ProcessPendingMessages() override;
  // Runs until the quit request; returns its exit code.
  int Run();
  // A modal window's loop: runs until done() holds or a quit request arrives, which it leaves
  // queued so that the outer loops end too. False when it ended by the quit request.
  bool RunModal(const std::function<bool()>& done);

  // Sees every message before it is dispatched; true when it handled the message.
  std::function<bool(tagMSG&)> filter;

 private:
  void Deliver(tagMSG& message);
};

class Win32TextCompare : public TextCompare {
 public:
  Win32TextCompare();
  Win32TextCompare(const Win32TextCompare&) = delete;
  Win32TextCompare& operator=(const Win32TextCompare&) = delete;
  int CompareNoCase(std::string_view a, std::string_view b) override;
  int Compare(std::string_view a, std::string_view b) override;
  std::string SortKeyNoCase(std::string_view text) override;
  void AppendSortKeyNoCase(std::string_view text, std::string& key) override;
  std::string LowerCase(std::string_view text) override;
  bool AsciiFoldsAlike() override;

  // Whether keys of printable ASCII are now put together from the locale's weights of their
  // characters instead of asking it for each text (for tests).
  bool BuildsAsciiKeys() const { return ascii_.InUse(); }

 private:
  int asciiFoldsAlike_ = -1;  // -1 until the user's locale is checked
  AsciiSortKeys ascii_;
};

class Win32Desktop : public Desktop {
 public:
  std::uint32_t SystemColor(int index) override;
  void SetBackgroundColor(std::uint32_t color) override;
  void SetDeskWallpaper(const std::string& path) override;
  WindowHandle FindTopLevelWindow(const std::string& className) override;
  ScreenSize PrimaryScreenSize() override;
  std::vector<MonitorRect> Monitors() override;
  UserNotificationState NotificationState() override;
};

// The presses reach a message-only window of the UI thread, made at the first registration.
class Win32HotKeys : public HotKeys {
 public:
  Win32HotKeys() = default;
  Win32HotKeys(const Win32HotKeys&) = delete;
  Win32HotKeys& operator=(const Win32HotKeys&) = delete;
  ~Win32HotKeys() override;
  bool Register(int id, std::uint32_t modifiers, std::uint32_t virtualKey,
                std::function<void()> pressed) override;
  void Unregister(int id) override;

  // For the window procedure: runs the function of a pressed id.
  void Pressed(int id);

 private:
  WindowHandle window_ = 0;
  std::map<int, std::function<void()>> pressed_;
};

class Win32Dialogs : public Dialogs {
 public:
  DialogAnswer ShowMessageBox(const std::string& text, const std::string& caption,
                              std::uint32_t flags) override;
  // A modal box owned by the application window (platform/win32/win32_input_box.cpp).
  bool InputQuery(const std::string& caption, const std::string& prompt,
                  std::string& value) override;
  PictureChoice OpenPictures(const std::string& filter, bool multiSelect) override;
  // The shell's folder dialog (platform/win32/folder_picker.h), starting at the folder last picked
  // in this run. Owned by the active window (the application window when none is active); the
  // program's other shown windows are disabled while it is open. A folder with neither an ANSI nor
  // a short spelling is refused with a message.
  std::string BrowseForFolder(const std::string& title) override;

  WindowHandle applicationWindow = 0;  // set once the application window exists

 private:
  std::wstring lastPictureFolder_;  // where the next open dialog starts
  std::wstring lastPickedFolder_;   // where the next folder picker starts
};

class Win32FolderListing : public FolderListing {
 public:
  std::vector<FoundFile> List(const std::string& pattern, std::uint32_t attributes) override;
  std::optional<FolderIdentity> IdentityOf(const std::string& folder) override;
};

// Fills the process's lead-byte table (base/lead_bytes.h) from the ANSI code page when made.
struct Win32AnsiLeadBytes {
  Win32AnsiLeadBytes();
};

// Owns one of each and hands out the Platform view of them.
class Win32Platform {
 public:
  Win32AnsiLeadBytes leadBytes;  // first: everything after it may split paths
  Win32Registry registry;
  Win32FileSystem files;
  Win32Windowing windowing;
  Win32System system;
  Win32Clock clock;
  Win32MessagePump pump;
  Win32TextCompare text;
  Win32Desktop desktop;
  Win32HotKeys hotKeys;
  Win32Dialogs dialogs;
  Win32FolderListing folders;
  Win32Diagnostics diagnostics;

  Platform View() {
    return {&registry, &files,   &windowing, &system,  &clock,   &pump,
            &text,     &desktop, &hotKeys,   &dialogs, &folders, &diagnostics};
  }
};

}  // namespace velmora

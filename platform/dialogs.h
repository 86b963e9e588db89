// The system's dialogs, as the handlers use them. Each call is modal: it returns once the user has
// answered, and the program's messages keep running meanwhile (so a nested handler may run
// inside it). Texts and paths are ANSI bytes. Called on the UI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

// Message box buttons and icons (the MB_ values) and the answers (the ID values).
inline constexpr std::uint32_t kMbOk = 0x0, kMbOkCancel = 0x1, kMbYesNo = 0x4, kMbYesNoCancel = 0x3;
inline constexpr std::uint32_t kMbIconError = 0x10, kMbIconQuestion = 0x20, kMbIconWarning = 0x30,
                               kMbIconInformation = 0x40;
enum class DialogAnswer { Ok = 1, Cancel = 2, Yes = 6, No = 7 };

// The file-open dialog's answer: the chosen files as full paths, in the order shown; empty when
// cancelled. `tooMany` when the choice did not fit the dialog's buffer (then `files` is empty).
struct PictureChoice {
  std::vector<std::string> files;
  bool tooMany = false;
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Owned by the active window of the program; `flags` combine one button set and one icon.
  virtual DialogAnswer ShowMessageBox(const std::string& text, const std::string& caption,
                                      std::uint32_t flags) = 0;
  // A one-line text box under `prompt` with OK and Cancel, starting with `value`; true and the
  // typed text in `value` on OK, false and `value` unchanged otherwise.
  virtual bool InputQuery(const std::string& caption, const std::string& prompt,
                          std::string& value) = 0;
  // The file-open dialog over `filter` ("Name|*.a;*.b|..." pairs): existing files only,
  // resizable, several when `multiSelect`.
  virtual PictureChoice OpenPictures(const std::string& filter, bool multiSelect) = 0;
  // The folder browser; the chosen folder's full path without a trailing backslash (a drive
  // keeps its "C:\"), empty when cancelled or when the choice is not a file-system folder.
  virtual std::string BrowseForFolder(const std::string& title) = 0;
};

}  // namespace velmora

// The error log's outputs on Windows: OutputDebugStringA, and the log file
// %LOCALAPPDATA%\Velmora\velmora.log, reached by its wide path so that a user name outside the
// ANSI code page still has one. The entries are the program's ANSI bytes as they are.
#pragma once

#include <string>

#include "platform/diagnostics.h"

namespace velmora {

class Win32Diagnostics : public Diagnostics {
 public:
  void DebugOutput(const std::string& text) override;
  std::uint64_t LogSize() override;
  std::string ReadLog() override;
  void AppendLog(const std::string& text) override;
  void ReplaceLog(const std::string& text) override;

  // The log file's full path; throws PlatformError when the folder is unknown.
  const std::wstring& LogPath();

 private:
  std::wstring folder_;
  std::wstring path_;
};

}  // namespace velmora

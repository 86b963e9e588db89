// Where the program writes the errors it went on from: the debugger's output and a small log file
// of the user's (Velmora\velmora.log in the local application data folder), so that a user can
// send it with a bug report. Called by the error log on the UI thread; no call lets pending
// messages run. Each call throws PlatformError on failure.
#pragma once

#include <cstdint>
#include <string>

namespace velmora {

class Diagnostics {
 public:
  virtual ~Diagnostics() = default;
  // One line for an attached debugger.
  virtual void DebugOutput(const std::string& text) = 0;
  // The log file's size in bytes; 0 when there is none.
  virtual std::uint64_t LogSize() = 0;
  // The whole log file; empty when there is none.
  virtual std::string ReadLog() = 0;
  // Adds text at the end of the log file, making the file and its folder when missing.
  virtual void AppendLog(const std::string& text) = 0;
  // Replaces the log file by text (a new file, then the replace).
  virtual void ReplaceLog(const std::string& text) = 0;
};

}  // namespace velmora

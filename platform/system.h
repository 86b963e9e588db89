// Process-level services: priority, well-known folders, the program's own path, named locks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velmora {

// Held until destroyed.
class NamedLock {
 public:
  virtual ~NamedLock() = default;
};

class System {
 public:
  virtual ~System() = default;
  // false when the system refused the priority class.
  virtual bool SetIdlePriority() = 0;
  // The Windows directory as the system reports it, without trailing backslash; empty on failure.
  virtual std::string WindowsDirectory() = 0;
  // The user's local application data folder, without trailing backslash; empty on failure or
  // when the path has no form in the ANSI code page.
  virtual std::string LocalAppDataDirectory() = 0;
  // Full path of the running program file in the ANSI code page: as it is when it converts
  // without loss, else with its parts that do not convert by their short 8.3 names; empty when
  // there is no such form.
  virtual std::string ModulePath() = 0;
  // A lock shared by every process of this logon session that asks for the same name. Waits at
  // most timeoutMs; returns nullptr when the wait timed out. Throws PlatformError when the lock
  // cannot be made (a name of more than 260 characters, for one).
  virtual std::unique_ptr<NamedLock> AcquireNamedLock(const std::string& name,
                                                      std::uint32_t timeoutMs) = 0;
  // The file extensions (lower case, without the dot) that the system's picture decoders read,
  // as the imaging component lists them; empty when it cannot be asked. Slow: ask once a run.
  virtual std::vector<std::string> PictureDecoderExtensions() = 0;
};

}  // namespace velmora

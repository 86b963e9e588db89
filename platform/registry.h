// Registry access for the logic. Keys live under HKEY_CURRENT_USER only; values are typed bytes.
// Every failure other than "no such value" throws PlatformError.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace velmora {

// The system's value type numbers (REG_SZ, REG_BINARY, REG_DWORD).
enum RegistryType : std::uint32_t {
  kRegNone = 0,
  kRegString = 1,
  kRegBinary = 3,
  kRegDword = 4,
};

struct RegistryValue {
  std::uint32_t type = kRegNone;
  std::string data;  // raw bytes; a REG_SZ holds its text without the terminating NUL

  static RegistryValue Dword(std::uint32_t v);
  static RegistryValue String(const std::string& text);
  static RegistryValue Binary(const std::string& bytes);
  bool operator==(const RegistryValue&) const = default;
};

// One open key; closed when destroyed.
class RegistryKey {
 public:
  virtual ~RegistryKey() = default;
  // nullopt when the value does not exist.
  virtual std::optional<RegistryValue> ReadValue(const std::string& name) = 0;
  virtual void WriteValue(const std::string& name, const RegistryValue& value) = 0;
  // A REG_SZ value that starts this program: its full path in double quotation marks, then a
  // blank and `arguments` when there are any. The path is taken as the system spells it, so the
  // value names the program even where its path has no form in the ANSI code page.
  virtual void WriteProgramCommand(const std::string& name, const std::string& arguments) = 0;
  // false when the value did not exist.
  virtual bool DeleteValue(const std::string& name) = 0;
};

class Registry {
 public:
  virtual ~Registry() = default;
  // Opens HKEY_CURRENT_USER\path with full access, creating it if missing.
  virtual std::unique_ptr<RegistryKey> OpenCurrentUserKey(const std::string& path) = 0;
};

}  // namespace velmora

#include "platform/registry.h"

namespace velmora {

RegistryValue RegistryValue::Dword(std::uint32_t v) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return {kRegDword, bytes};
}

RegistryValue RegistryValue::String(const std::string& text) { return {kRegString, text}; }

RegistryValue RegistryValue::Binary(const std::string& bytes) { return {kRegBinary, bytes}; }

}  // namespace velmora

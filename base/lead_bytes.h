// The lead bytes of the system's ANSI code page. In a double-byte code page (932, 936, 949, 950)
// a lead byte and the byte after it are one character, and that trail byte may be 0x5C ('\\') or
// an ASCII letter, so every byte scan of a name or path skips it.
//
// The platform fills the table once at start, before any path is split (the Win32 platform from
// the ANSI code page, the fake from the code page a test gives); it stays empty for single-byte
// code pages and UTF-8, whose bytes above 0x7F are never ASCII.
#pragma once

#include <array>
#include <cstdint>

namespace velmora {

struct LeadByteTable {
  std::array<bool, 256> lead{};
  bool any = false;  // false: every byte is a character, the fast path

  bool IsLead(unsigned char c) const { return lead[c]; }
  // Marks first..last (inclusive) as lead bytes.
  void AddRange(std::uint8_t first, std::uint8_t last) {
    for (unsigned c = first; c <= last; ++c) lead[c] = true;
    any = any || first <= last;
  }
};

// The process's table: written only at start (and by tests), read everywhere.
inline LeadByteTable& AnsiLeadBytes() {
  static constinit LeadByteTable table;
  return table;
}

}  // namespace velmora

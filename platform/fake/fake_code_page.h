// The ANSI code page a test runs under: fills the process's lead-byte table as a system with
// that code page does, for the life of the object, and puts back the table it found.
#pragma once

#include "base/lead_bytes.h"

namespace velmora {

// The lead bytes of the double-byte code pages 932, 936, 949 and 950; none for any other.
LeadByteTable LeadBytesOfCodePage(unsigned codePage);

class FakeAnsiCodePage {
 public:
  explicit FakeAnsiCodePage(unsigned codePage) : previous_(AnsiLeadBytes()) {
    AnsiLeadBytes() = LeadBytesOfCodePage(codePage);
  }
  ~FakeAnsiCodePage() { AnsiLeadBytes() = previous_; }
  FakeAnsiCodePage(const FakeAnsiCodePage&) = delete;
  FakeAnsiCodePage& operator=(const FakeAnsiCodePage&) = delete;

 private:
  LeadByteTable previous_;
};

}  // namespace velmora

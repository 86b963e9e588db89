#include <windows.h>

#include "base/lead_bytes.h"
#include "platform/win32/win32_platform.h"

namespace velmora {

Win32AnsiLeadBytes::Win32AnsiLeadBytes() {
  CPINFO info{};
  LeadByteTable table;
  // The ranges come in pairs, ended by two zeros; UTF-8 and the single-byte pages have none.
  if (::GetCPInfo(CP_ACP, &info) && info.MaxCharSize == 2)
    for (int i = 0; i + 1 < MAX_LEADBYTES && info.LeadByte[i] != 0; i += 2)
      table.AddRange(info.LeadByte[i], info.LeadByte[i + 1]);
  AnsiLeadBytes() = table;
}

}  // namespace velmora

#include "platform/fake/fake_code_page.h"

namespace velmora {

LeadByteTable LeadBytesOfCodePage(unsigned codePage) {
  LeadByteTable table;
  switch (codePage) {
    case 932:  // Shift JIS: 0x81-0x9F and 0xE0-0xFC; 0xA1-0xDF are one-byte katakana
      table.AddRange(0x81, 0x9F);
      table.AddRange(0xE0, 0xFC);
      break;
    case 936:  // GBK
    case 949:  // Unified Hangul Code
    case 950:  // Big5
      table.AddRange(0x81, 0xFE);
      break;
    default:
      break;
  }
  return table;
}

}  // namespace velmora

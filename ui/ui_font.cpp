#include "ui/ui_font.h"

#include "ui/dpi_scale.h"

namespace velmora {

ScopedFont MakeFont(const char* face, int pixelHeight, bool bold, UINT dpi) {
  LOGFONTA font{};
  font.lfHeight = -ScaleForDpi(pixelHeight, dpi);  // negative: the character height
  font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfQuality = CLEARTYPE_QUALITY;
  lstrcpynA(font.lfFaceName, face, LF_FACESIZE);
  return ScopedFont(::CreateFontIndirectA(&font));
}

ScopedFont MakeMessageFont(UINT dpi) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (::SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi))
    return ScopedFont(::CreateFontIndirectW(&metrics.lfMessageFont));
  return MakeFont("Tahoma", 11, false, dpi);
}

}  // namespace velmora

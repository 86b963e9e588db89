/*
 * Makes fonts for one DPI, either from a face name or from the system's message font. MakeFont
 * checks the face with FontFaceInstalled and, when it is missing, borrows face, character set and
 * pitch from MessageFont while keeping the requested height and weight. MakeMessageFont takes the
 * message font whole and falls back to MakeFont when the metrics cannot be read.
 */
#include "ui/ui_font.h"

#include "ui/dpi_scale.h"
#include "ui/scoped_gdi.h"

namespace velmora {

namespace {

bool MessageFont(UINT dpi, LOGFONTW& font) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  // The metrics come back already scaled for `dpi`, so lfMessageFont must not be scaled again.
  if (!::SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi))
    return false;
  font = metrics.lfMessageFont;
  return true;
}

int CALLBACK RecordFamily(const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  // One match is enough; returning 0 ends the enumeration.
  return 0;
}

}  // namespace

bool FontFaceInstalled(const char* face) {
  const ScopedWindowDc screen(nullptr);
  if (!screen.Dc()) return true;  // cannot tell: let the font mapper choose
  LOGFONTA wanted{};
  wanted.lfCharSet = DEFAULT_CHARSET;
  lstrcpynA(wanted.lfFaceName, face, LF_FACESIZE);
  bool found = false;
  ::EnumFontFamiliesExA(screen.Dc(), &wanted, &RecordFamily, reinterpret_cast<LPARAM>(&found), 0);
  return found;
}

ScopedFont MakeFont(const char* face, int pixelHeight, bool bold, UINT dpi) {
  LOGFONTW font{};
  // For example, 11 pixels at 144 DPI give 16.5, which MulDiv rounds to 17, so lfHeight is -17.
  font.lfHeight = -ScaleForDpi(pixelHeight, dpi);  // negative: the character height
  font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfQuality = CLEARTYPE_QUALITY;
  LOGFONTW message{};
  if (!FontFaceInstalled(face) && MessageFont(dpi, message)) {
    lstrcpynW(font.lfFaceName, message.lfFaceName, LF_FACESIZE);
    font.lfCharSet = message.lfCharSet;
    font.lfPitchAndFamily = message.lfPitchAndFamily;
  } else {
    ::MultiByteToWideChar(CP_ACP, 0, face, -1, font.lfFaceName, LF_FACESIZE);
    // MultiByteToWideChar writes no terminator when the name fills the buffer.
    font.lfFaceName[LF_FACESIZE - 1] = L'\0';
  }
  return ScopedFont(::CreateFontIndirectW(&font));
}

ScopedFont MakeMessageFont(UINT dpi) {
  LOGFONTW message{};
  if (MessageFont(dpi, message)) return ScopedFont(::CreateFontIndirectW(&message));
  return MakeFont("Tahoma", 11, false, dpi);
}

}  // namespace velmora

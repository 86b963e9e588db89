/*
 * Maps a file's extension to its format entry, the entry's family to a reader, and the whole list
 * to the text of a file dialog's filter. Two constant tables drive it: one of formats that are
 * offered regardless of the system, and one of formats that count only where a system decoder
 * handles their extension. Lookup and filter text both walk the first table backwards, so the
 * order of its entries matters.
 */
#include "imaging/picture_formats.h"

#include <algorithm>

#include "base/ascii.h"
#include "base/path.h"
#include "imaging/autodesk_reader.h"
#include "imaging/bmp_reader.h"
#include "imaging/codec_readers.h"
#include "imaging/eps_reader.h"
#include "imaging/fax_reader.h"
#include "imaging/halo_cut_reader.h"
#include "imaging/ico_reader.h"
#include "imaging/metafile_reader.h"
#include "imaging/optional_codec_readers.h"
#include "imaging/pcx_reader.h"
#include "imaging/photocd_reader.h"
#include "imaging/pnm_reader.h"
#include "imaging/psd_reader.h"
#include "imaging/psp_reader.h"
#include "imaging/rla_reader.h"
#include "imaging/sgi_reader.h"
#include "imaging/tga_reader.h"

namespace velmora {
namespace {

using F = PictureFamily;

// Makes TPicture read the whole file into memory and keep it, so that Draw can render it again at
// another size.
constexpr ReaderNeeds kPlayedAgain{.keepsFile = true};
// The extension, without a dot, of the companion file that TPicture looks for beside the picture.
constexpr ReaderNeeds kHaloPalette{.sideFile = "pal"};
// Keeps the fourth bytes of 32-bit files only; TPicture still flattens alpha from other depths.
constexpr ReaderNeeds kBitmapAlpha{.keepsFourthBytes = true};

// Several extensions stand here twice with different descriptions. The later entry wins a lookup,
// while both appear in the filter text, so the needs of such a pair should agree, as they do for
// both "wmf" entries.
constexpr PictureFormat kFormats[] = {
    {"wmf", "Metafiles", F::Metafile, false, kPlayedAgain},
    {"emf", "Enhanced Metafiles", F::Metafile, false, kPlayedAgain},
    {"ico", "Icons", F::Icon},
    {"bmp", "Bitmaps", F::Bitmap, false, kBitmapAlpha},
    {"gif", "GIF Image", F::Gif},
    {"jpeg", "JPEG Image File", F::Jpeg},
    {"jpg", "JPEG Image File", F::Jpeg},
    {"bmp", "Windows bitmaps", F::Bitmap, false, kBitmapAlpha},
    {"ico", "Windows icons", F::Icon},
    {"wmf", "Windows metafiles", F::Metafile, false, kPlayedAgain},
    {"emf", "Windows enhanced meta files", F::Metafile, false, kPlayedAgain},
    {"jfif", "JFIF images", F::Jpeg},
    {"jpg", "JPG images", F::Jpeg},
    {"jpe", "JPE images", F::Jpeg},
    {"jpeg", "JPEG images", F::Jpeg},
    {"rle", "Run length encoded Windows bitmaps", F::Bitmap, false, kBitmapAlpha},
    {"dib", "Device independant Windows bitmaps", F::Bitmap, false, kBitmapAlpha},
    {"win", "Truevision images", F::Targa},
    {"vst", "Truevision images", F::Targa},
    {"vda", "Truevision images", F::Targa},
    {"tga", "Truevision images", F::Targa},
    {"icb", "Truevision images", F::Targa},
    {"tiff", "Macintosh TIFF images", F::Tiff},
    {"tif", "PC TIF images", F::Tiff},
    {"fax", "GFI fax images", F::Fax},
    {"eps", "Encapsulated Postscript images", F::Eps},
    {"pcx", "ZSoft Paintbrush images", F::Pcx},
    {"pcc", "ZSoft Paintbrush images", F::Pcx},
    {"scr", "Word 5.x screen capture images", F::Pcx},
    {"rpf", "Alias/Wavefront images", F::Rla},
    {"rla", "Alias/Wavefront images", F::Rla},
    {"sgi", "SGI true color images", F::Sgi},
    {"rgba", "SGI true color images with alpha", F::Sgi},
    {"rgb", "SGI true color images", F::Sgi},
    {"bw", "SGI black/white images", F::Sgi},
    {"psd", "Photoshop images", F::Photoshop},
    {"pdd", "Photoshop images", F::Photoshop},
    {"ppm", "Portable pixel map images", F::Pnm},
    {"pgm", "Portable gray map images", F::Pnm},
    {"pbm", "Portable bitmap images", F::Pnm},
    {"cel", "Autodesk images", F::Autodesk},
    {"pic", "Autodesk images", F::Autodesk},
    {"pcd", "Kodak Photo-CD images", F::PhotoCd},
    {"cut", "Dr. Halo images", F::HaloCut, false, kHaloPalette},
    {"psp", "Paintshop Pro images", F::PaintShopPro},
    {"png", "Portable network graphic images", F::Png},
};
// Adding or removing an entry means changing this count as well.
static_assert(std::size(kFormats) == 46);

// The fourth value marks the need for a system decoder, which DecoderMissing checks and the filter
// text respects through the list of decoders.
constexpr PictureFormat kSystemDecoded[] = {
    {"webp", "WebP images", F::Webp, true},
    {"heic", "HEIF images", F::Heif, true},
    {"heif", "HEIF images", F::Heif, true},
    {"avif", "AVIF images", F::Avif, true},
};

std::string_view ExtensionOf(std::string_view path) {
  const std::string_view name = SplitPath(path).name;
  const std::size_t dot = name.rfind('.');
  // Only the part after the last dot counts: "a.tar.png" gives "png", while "name." and "name"
  // both give an empty view.
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

// Returns null for a name without a dot or with an extension in neither table. The result points
// into a static table, so it stays valid throughout the program.
const PictureFormat* FindFormat(std::string_view path) {
  const std::string_view name = SplitPath(path).name;
  if (name.find('.') == std::string_view::npos) return nullptr;
  const std::string_view extension = ExtensionOf(path);
  // Counting down lets the last duplicate win: "x.bmp" finds "Windows bitmaps", not "Bitmaps". The
  // decrement inside the condition ends the loop after index 0 without the unsigned index being
  // used once it has wrapped.
  for (std::size_t i = std::size(kFormats); i-- > 0;)
    if (EqualNoCaseAscii(extension, kFormats[i].extension)) return &kFormats[i];
  for (const PictureFormat& f : kSystemDecoded)
    if (EqualNoCaseAscii(extension, f.extension)) return &f;
  return nullptr;
}

// Compares extensions, not families: a list holding only "heif" doesn't cover "heic", though both
// belong to one family.
bool Decodes(const std::vector<std::string>& decoders, const char* extension) {
  return std::any_of(decoders.begin(), decoders.end(),
                     [&](const std::string& d) { return EqualNoCaseAscii(d, extension); });
}

const char* FamilyName(PictureFamily family) {
  switch (family) {
    case F::Metafile:
      return "metafile";
    case F::Icon:
      return "icon";
    case F::Bitmap:
      return "Windows bitmap";
    case F::Gif:
      return "GIF";
    case F::Jpeg:
      return "JPEG";
    case F::Targa:
      return "Truevision";
    case F::Tiff:
      return "TIFF";
    case F::Fax:
      return "fax";
    case F::Eps:
      return "Encapsulated PostScript";
    case F::Pcx:
      return "ZSoft Paintbrush";
    case F::Rla:
      return "Alias/Wavefront";
    case F::Sgi:
      return "SGI";
    case F::Photoshop:
      return "Photoshop";
    case F::Pnm:
      return "portable bitmap";
    case F::Autodesk:
      return "Autodesk";
    case F::PhotoCd:
      return "Kodak Photo-CD";
    case F::HaloCut:
      return "Dr. Halo";
    case F::PaintShopPro:
      return "Paint Shop Pro";
    case F::Png:
      return "PNG";
    case F::Webp:
      return "WebP";
    case F::Heif:
      return "HEIF";
    case F::Avif:
      return "AVIF";
  }
  // Reached only by a value without a case above; leaving out a default lets compilers warn when a
  // new family is missing.
  return "unknown";
}

}  // namespace

std::span<const PictureFormat> PictureFormats() { return kFormats; }

std::span<const PictureFormat> SystemDecodedFormats() { return kSystemDecoded; }

const PictureFormat& PictureFormatForFile(std::string_view path) {
  if (const PictureFormat* format = FindFormat(path)) return *format;
  // A name without a dot ends in "(.)", since its extension is empty.
  throw PictureError("Unknown picture file extension (." + std::string(ExtensionOf(path)) + ")");
}

// False for an unknown extension as well, so false doesn't mean that the file can be loaded. With
// only "webp" in the list, "a.heic" gives true and "a.png" gives false.
bool DecoderMissing(std::string_view path, const std::vector<std::string>& decoders) {
  const PictureFormat* format = FindFormat(path);
  return format && format->needsSystemDecoder && !Decodes(decoders, format->extension);
}

// Every family used in the two tables has a case here; a new one needs its case too, or its files
// are recognised by extension and then fail to load.
const PictureReader& ReaderForFamily(PictureFamily family) {
  switch (family) {
    case F::Bitmap:
      return BmpReader();
    case F::Icon:
      return IcoReader();
    case F::Gif:
      return GifReader();
    case F::Jpeg:
      return JpegReader();
    case F::Tiff:
      return TiffReader();
    case F::Png:
      return PngReader();
    case F::Metafile:
      return MetafileReader();
    case F::Photoshop:
      return PsdReader();
    case F::PaintShopPro:
      return PspReader();
    case F::Rla:
      return RlaReader();
    case F::Targa:
      return TargaReader();
    case F::Pcx:
      return PcxReader();
    case F::Sgi:
      return SgiReader();
    case F::Pnm:
      return PnmReader();
    case F::Autodesk:
      return AutodeskReader();
    case F::PhotoCd:
      return PhotoCdReader();
    case F::HaloCut:
      return HaloCutReader();
    case F::Eps:
      return EpsReader();
    case F::Fax:
      return FaxReader();
    case F::Webp:
      return WebpReader();
    case F::Heif:
      return HeifReader();
    case F::Avif:
      return AvifReader();
    default:
      break;
  }
  throw PictureError(std::string("no reader for ") + FamilyName(family) + " pictures yet");
}

// With an empty decoder list, none of the system-decoded formats is offered.
std::string PictureFilterText() { return PictureFilterText({}); }

// Builds pairs of description and pattern, all separated by "|". The first pair joins every
// pattern with ";", and one pair for each format follows.
std::string PictureFilterText(const std::vector<std::string>& decoders) {
  std::string patterns, entries;
  auto add = [&](const PictureFormat& format) {
    const std::string pattern = std::string("*.") + format.extension;
    // The comma puts both separators under the one condition, so neither string starts with one.
    if (!patterns.empty()) patterns += ';', entries += '|';
    patterns += pattern;
    // For the "png" entry this appends "Portable network graphic images (*.png)|*.png".
    entries += std::string(format.description) + " (" + pattern + ")|" + pattern;
  };
  // Backwards again, so "png" comes first and "wmf" last; extensions listed twice are repeated in
  // the joined pattern.
  for (std::size_t i = std::size(kFormats); i-- > 0;) add(kFormats[i]);
  // These follow the fixed formats in table order, each only if its own extension is among the
  // decoders.
  for (const PictureFormat& format : kSystemDecoded)
    if (Decodes(decoders, format.extension)) add(format);
  return "All (" + patterns + ")|" + patterns + "|" + entries;
}

}  // namespace velmora

#include "wallpaper/imaging/eps_reader.h"

#include <cstring>

#include "wallpaper/imaging/codec_readers.h"
#include "wallpaper/imaging/metafile_reader.h"
#include "wallpaper/imaging/reader_bytes.h"

namespace velmora {
namespace {

constexpr std::uint8_t kMagic[4] = {0xC5, 0xD0, 0xD3, 0xC6};

class EpsReaderImpl final : public PictureReader {
 public:
  DecodedPicture Read(std::span<const std::uint8_t> data,
                      const ProgressFn& progress) const override {
    ByteCursor c(data, "Encapsulated PostScript");
    if (!c.LooksAt(kMagic, 4)) {
      if (c.LooksAt("%!PS", 4))
        c.Fail("the file holds no preview picture, and PostScript itself cannot be shown");
      c.Fail("no EPS header");
    }
    c.Skip(4 + 8);  // magic, PostScript section
    const auto section = [&](const char* what) -> std::span<const std::uint8_t> {
      const std::uint64_t offset = c.U32LE();
      const std::uint64_t length = c.U32LE();
      if (length == 0) return {};
      if (offset > data.size() || length > data.size() - offset)
        c.Fail(std::string(what) + " preview lies outside the file");
      return data.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
    };
    const auto wmf = section("metafile");
    const auto tiff = section("TIFF");
    if (!tiff.empty()) {
      try {
        return TiffReader().Read(tiff, progress);
      } catch (const PictureError&) {
        if (wmf.empty()) throw;
      }
    }
    if (!wmf.empty()) return MetafileReader().Read(wmf, progress);
    c.Fail("the file holds no preview picture, and PostScript itself cannot be shown");
  }
};

}  // namespace

const PictureReader& EpsReader() {
  static const EpsReaderImpl reader;
  return reader;
}

}  // namespace velmora

#include "imaging/fax_reader.h"

#include "imaging/codec_readers.h"
#include "imaging/reader_bytes.h"

namespace velmora {
namespace {

class FaxReaderImpl final : public PictureReader {
 public:
  DecodedPicture Read(std::span<const std::uint8_t> data,
                      const ProgressFn& progress) const override {
    const ByteCursor c(data, "fax picture");
    if (!c.LooksAt("II*\0", 4) && !c.LooksAt("MM\0*", 4))
      c.Fail("not a TIFF file; only TIFF fax files can be read");
    return TiffReader().Read(data, progress);
  }
};

}  // namespace

const PictureReader& FaxReader() {
  static const FaxReaderImpl reader;
  return reader;
}

}  // namespace velmora

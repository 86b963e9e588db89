#include "imaging/fax_reader.h"

#include "imaging/codec_readers.h"
#include "imaging/reader_bytes.h"

namespace velmora {
namespace {

// A TIFF whose pages are fax coded: the TIFF reader's, once the file is known to be a TIFF.
class FaxReaderImpl final : public PictureReader {
 public:
  PictureLayout Inspect(const PictureInput& input, const DrawSizeFn& drawSize) const override {
    const ByteCursor c(input.data, "fax picture");
    if (!c.LooksAt("II*\0", 4) && !c.LooksAt("MM\0*", 4))
      c.Fail("not a TIFF file; only TIFF fax files can be read");
    return TiffReader().Inspect(input, drawSize);
  }
  void Decode(const PictureInput& input, const PictureLayout& layout, PictureCanvas& canvas,
              ProgressSteps& steps) const override {
    TiffReader().Decode(input, layout, canvas, steps);
  }
};

}  // namespace

const PictureReader& FaxReader() {
  static const FaxReaderImpl reader;
  return reader;
}

}  // namespace velmora

#include "fuzz/reader_fuzz.h"
#include "imaging/codec_readers.h"

namespace {

// The bytes as an open file: libtiff reads them through the source instead of mapping them.
class FileLikeSource : public velmora::ByteSource {
 public:
  FileLikeSource(const std::uint8_t* data, std::size_t size) : bytes_({data, size}) {}
  std::uint64_t Size() const override { return bytes_.Size(); }
  std::size_t ReadAt(std::uint64_t offset, void* out, std::size_t count) override {
    return bytes_.ReadAt(offset, out, count);
  }

 private:
  velmora::MemoryByteSource bytes_;
};

}  // namespace

// Decoded from memory, then as a file drawn at a third of its size (the scaled decode).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzPictureReader(velmora::TiffReader(), data, size);
  FileLikeSource source(data, size);
  try {
    velmora::TiffReader().ReadFrom(
        source, [](std::uint8_t) {},
        [](velmora::PictureSize full) {
          return velmora::PictureSize{full.width / 3, full.height / 3};
        });
  } catch (const velmora::PictureError&) {
  }
  return 0;
}

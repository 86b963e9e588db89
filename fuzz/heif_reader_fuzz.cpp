/*
 * Hands the input bytes unchanged to the HEIF reader through FuzzPictureReader.
 */
#include "fuzz/reader_fuzz.h"
#include "imaging/optional_codec_readers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return FuzzPictureReader(velmora::HeifReader(), data, size);
}

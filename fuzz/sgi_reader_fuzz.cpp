/*
 * Hands the input bytes unchanged to the SGI reader through FuzzPictureReader.
 */
#include "fuzz/reader_fuzz.h"
#include "imaging/sgi_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return FuzzPictureReader(velmora::SgiReader(), data, size);
}

/*
 * Hands the input bytes unchanged to the PCX reader through FuzzPictureReader.
 */
#include "fuzz/reader_fuzz.h"
#include "imaging/pcx_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return FuzzPictureReader(velmora::PcxReader(), data, size);
}

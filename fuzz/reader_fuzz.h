// The body every picture-reader fuzz target shares: a rejected file must raise PictureError,
// anything else (a crash, another exception, a sanitizer report) is a finding.
#pragma once

#include <cstddef>
#include <cstdint>

#include "imaging/picture_reader.h"

inline int FuzzPictureReader(const velmora::PictureReader& reader, const std::uint8_t* data,
                             std::size_t size) {
  try {
    reader.Read({data, size}, [](std::uint8_t) {});
  } catch (const velmora::PictureError&) {
  }
  return 0;
}

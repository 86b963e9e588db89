// The Photo CD Base image's PhotoYCC to BGR, apart from the reader so that the fuzz build can
// leave this hot loop out of its comparison tracing (see CMakeLists.txt).
#pragma once

#include <cstddef>
#include <cstdint>

namespace velmora {

inline constexpr std::uint32_t kPhotoCdBaseWidth = 768, kPhotoCdBaseHeight = 512;
// Two luma rows, then one row each of the half-size chroma planes C1 and C2.
inline constexpr std::size_t kPhotoCdRowPairBytes = kPhotoCdBaseWidth * 3;
inline constexpr std::size_t kPhotoCdBaseBytes = kPhotoCdRowPairBytes * kPhotoCdBaseHeight / 2;

// Converts stored rows [firstRow, endRow) of the Base image at `base` (kPhotoCdBaseBytes) into
// `out`, a picture of outWidth opaque pixels a row (4 bytes each), turned by `turns`
// quarter turns counter-clockwise.
void ConvertPhotoCdRows(const std::uint8_t* base, unsigned turns, std::uint8_t* out,
                        std::uint32_t outWidth, std::uint32_t firstRow, std::uint32_t endRow);

}  // namespace velmora

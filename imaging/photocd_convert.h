// The Photo CD Base image's PhotoYCC to BGR, apart from the reader so that the fuzz build can
// leave this hot loop out of its comparison tracing and UBSan (see CMakeLists.txt).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace velmora {

inline constexpr std::uint32_t kPhotoCdBaseWidth = 768, kPhotoCdBaseHeight = 512;
// Two luma rows, then one row each of the half-size chroma planes C1 and C2.
inline constexpr std::size_t kPhotoCdRowPairBytes = kPhotoCdBaseWidth * 3;
inline constexpr std::size_t kPhotoCdBaseBytes = kPhotoCdRowPairBytes * kPhotoCdBaseHeight / 2;
inline constexpr std::size_t kPhotoCdBasePixels =
    std::size_t{kPhotoCdBaseWidth} * kPhotoCdBaseHeight;

// Converts stored rows [firstRow, endRow) of the Base image into `out`, opaque BGRA pixels turned
// by `turns` quarter turns counter-clockwise (512 pixels a row when turned once or three times,
// else 768). Every access lies inside the two fixed-size buffers whatever their bytes hold.
void ConvertPhotoCdRows(std::span<const std::uint8_t, kPhotoCdBaseBytes> base, unsigned turns,
                        std::span<std::uint8_t, kPhotoCdBasePixels * 4> out, std::uint32_t firstRow,
                        std::uint32_t endRow);

}  // namespace velmora

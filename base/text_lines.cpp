/*
 * Converts between one block of text and a vector of owned lines, in both directions sizing the
 * result before filling it.
 */
#include "base/text_lines.h"

#include <algorithm>

namespace velmora {

std::vector<std::string> SplitLines(std::string_view bytes) {
  std::vector<std::string> lines;
  // One more than the LF count: "a\r\nb" has one LF and two lines. Lone CRs are not counted, so
  // such text just makes the vector grow.
  lines.reserve(static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1);
  ForEachLine(bytes, [&](std::string_view line) { lines.emplace_back(line); });
  return lines;
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::size_t size = 0;
  for (const auto& line : lines) size += line.size() + 2;
  std::string out;
  out.reserve(size);
  for (const auto& line : lines) {
    out += line;
    out += "\r\n";
  }
  return out;
}

}  // namespace velmora

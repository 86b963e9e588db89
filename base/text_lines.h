// The line format of the program's text files (the collection database, the thumbnail name
// files): single-byte text, read splitting at CR LF, LF or CR, written with CR LF after every line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// The text ends at the first NUL. After a line one CR and then one LF are skipped, so LF CR is
// two line ends; a break at the very end adds no empty line.
std::vector<std::string> SplitLines(std::string_view bytes);

// Calls visit(line) for each line SplitLines would give, as a view into `bytes`.
template <typename Visit>
void ForEachLine(std::string_view bytes, Visit visit) {
  bytes = bytes.substr(0, bytes.find('\0'));
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::size_t start = i;
    while (i < bytes.size() && bytes[i] != '\r' && bytes[i] != '\n') ++i;
    visit(bytes.substr(start, i - start));
    if (i < bytes.size() && bytes[i] == '\r') ++i;
    if (i < bytes.size() && bytes[i] == '\n') ++i;
  }
}

// Every line followed by CR LF; no lines gives no bytes.
std::string JoinLines(const std::vector<std::string>& lines);

}  // namespace velmora

// The line list's and the thumbnail queue's case-free search must give exactly what a plain walk
// with the locale's comparison gives, whatever the order of lines and look-ups.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/line_list.h"
#include "core/path_queue.h"
#include "platform/text.h"

namespace velmora {

// Texts that the locale calls equal although their bytes differ, texts that differ in case only
// (8-bit letters among them), and near misses.
inline std::vector<std::string> TrickyCaseTexts() {
  return {"Cafe",
          "CAFE",
          "Caf\xE9",
          "CAF\xC9",
          "caf\xE9",
          "Strasse",
          "STRA\xDF"
          "E",
          "stra\xDF"
          "e",
          "ae",
          "AE",
          "\xE6",
          "\xC6",
          "aeon",
          "\xE6on",
          "oe",
          "\x9C",
          "th",
          "\xFE",
          "ab",
          "AB",
          "a\xAD"
          "b",
          "Holiday",
          "hOLIDAY",
          "Holiday ",
          "i",
          "I",
          "\xDD",
          "\xFD",
          "File.jpg",
          "FILE.JPG",
          "f\xFDle.jpg",
          "co-op",
          "coop",
          "C:\\Pics\\\xE9t\xE9.jpg",
          "C:\\PICS\\\xC9T\xC9.JPG",
          ""};
}

// Every text is looked up in lists made of the others in several orders; the queue's removal of
// the first match must leave what the walk says.
inline void ExpectSearchesAgreeWithTheComparison(TextCompare& text) {
  const std::vector<std::string> all = TrickyCaseTexts();
  std::mt19937 random(7);
  for (int round = 0; round < 12; ++round) {
    std::vector<std::string> lines = all;
    std::shuffle(lines.begin(), lines.end(), random);
    lines.resize(lines.size() / 2 + static_cast<std::size_t>(round));
    std::vector<std::string> queries = all;
    std::shuffle(queries.begin(), queries.end(), random);

    LineList list(text);
    PathQueue queue(text);
    // Half the lines go in before the first look-up, the rest between look-ups, so the lists
    // also take lines after a text with 8-bit letters has been looked up.
    const std::size_t early = lines.size() / 2;
    for (std::size_t i = 0; i < early; ++i) {
      list.Add(lines[i]);
      queue.Add(lines[i]);
    }
    std::size_t next = early;
    for (const std::string& q : queries) {
      if (next < lines.size()) {
        list.Add(lines[next]);
        queue.Add(lines[next]);
        ++next;
      }
      int want = -1;
      for (int i = 0; i < list.Count(); ++i)
        if (text.CompareNoCase(list[i], q) == 0) {
          want = i;
          break;
        }
      EXPECT_EQ(list.IndexOfNoCase(q), want) << "round " << round << ", '" << q << "'";
      EXPECT_EQ(queue.Contains(q), want >= 0) << "round " << round << ", '" << q << "'";
    }
    std::vector<std::string> left = queue.Lines();
    for (const std::string& q : queries) {
      auto first = std::find_if(left.begin(), left.end(), [&](const std::string& line) {
        return text.CompareNoCase(line, q) == 0;
      });
      EXPECT_EQ(queue.RemoveFirst(q), first != left.end())
          << "round " << round << ", '" << q << "'";
      if (first != left.end()) left.erase(first);
      EXPECT_EQ(queue.Lines(), left) << "round " << round << ", after '" << q << "'";
    }
  }
}

}  // namespace velmora

// The line list's search after every kind of change: its index must follow the lines.
#include "core/line_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <deque>
#include <functional>
#include <random>

#include "platform/fake/fake_platform.h"
#include "support/case_search_check.h"

namespace velmora {
namespace {

TEST(LineList, TheSearchFollowsEveryChange) {
  struct Case {
    const char* what;
    std::function<void(LineList&)> change;
    const char* search;
    int want;
  } cases[] = {
      {"add", [](LineList& l) { l.Add("d"); }, "D", 3},
      {"insert one", [](LineList& l) { l.Insert(0, "x"); }, "C", 3},
      {"insert one, found", [](LineList& l) { l.Insert(1, "x"); }, "X", 1},
      {"insert several",
       [](LineList& l) {
         l.Insert(1, std::vector<std::string>{"x", "y"});
       },
       "c", 4},
      {"set", [](LineList& l) { l.Set(1, "x"); }, "B", -1},
      {"set, found", [](LineList& l) { l.Set(2, "b"); }, "b", 1},
      {"set, the new text", [](LineList& l) { l.Set(0, "z"); }, "Z", 0},
      {"erase", [](LineList& l) { l.Erase(0); }, "c", 1},
      {"erase several", [](LineList& l) { l.Erase(0, 2); }, "B", -1},
      {"assign",
       [](LineList& l) {
         l.Assign(std::vector<std::string>{"q", "c"});
       },
       "C", 1},
      {"clear", [](LineList& l) { l.Clear(); }, "a", -1},
  };
  for (const auto& c : cases) {
    FakeTextCompare text;
    LineList lines(text);
    lines.Assign({"a", "b", "c"});
    ASSERT_EQ(lines.IndexOfNoCase("C"), 2);  // builds the index
    c.change(lines);
    EXPECT_EQ(lines.IndexOfNoCase(c.search), c.want) << c.what;
  }
}

// The fake locale spells out ligatures and sharp s and ignores soft hyphens, as the system's does;
// with Turkish rules I and i differ although their ASCII upper case is the same.
TEST(LineList, TheSearchGivesWhatTheLocaleComparisonGives) {
  struct Case {
    const char* what;
    bool turkish, asciiFoldsAlike;
  } cases[] = {{"ASCII indexed by its upper case", false, true},
               {"Turkish, ASCII indexed by its upper case", true, true},
               {"every text by the locale key", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeTextCompare text;
    text.turkish = c.turkish;
    text.asciiFoldsAlike = c.asciiFoldsAlike;
    ExpectSearchesAgreeWithTheComparison(text);
  }
}

// Plain ASCII paths need no locale key, except to tell apart paths that differ in case alone.
TEST(LineList, PlainAsciiPathsAreFoundWithoutTheLocale) {
  FakeTextCompare text;
  LineList list(text);
  PathQueue queue(text);
  for (int i = 0; i < 1000; ++i) {
    list.Add("C:\\Pictures\\" + std::to_string(i) + ".jpg");
    queue.Add("C:\\Pictures\\" + std::to_string(i) + ".jpg");
  }
  EXPECT_EQ(list.IndexOfNoCase("C:\\Pictures\\999.jpg"), 999);
  EXPECT_EQ(list.IndexOfNoCase("C:\\Pictures\\1000.jpg"), -1);
  EXPECT_TRUE(queue.Contains("C:\\Pictures\\5.jpg"));
  EXPECT_EQ(text.sortKeys, 0);
  EXPECT_EQ(list.IndexOfNoCase("c:\\pictures\\7.JPG"), 7);
  EXPECT_EQ(text.sortKeys, 2);
  // A path with an 8-bit letter may equal any of them: every line gets its locale key, once.
  EXPECT_EQ(list.IndexOfNoCase("C:\\Pictures\\\xE6.jpg"), -1);
  EXPECT_EQ(text.sortKeys, 1003);
  list.IndexOfNoCase("C:\\Pictures\\\xE9.jpg");
  EXPECT_EQ(text.sortKeys, 1004);
}

// Many lines equal to one another, byte for byte or but for case, cost an index slot and a look-up
// each as distinct lines do: a name file of 200,000 copies of one path once took hours to load.
struct EqualLinesCase {
  const char* what;
  bool asciiFoldsAlike;
  std::string (*line)(int i);
};

std::string CaseVariant(std::string path, int i) {
  for (std::size_t c = 0, bit = 0; c < path.size() && bit < 20; ++c) {
    const auto letter = static_cast<unsigned char>(path[c]);
    if (!std::isalpha(letter) || letter > 0x7F) continue;
    if ((i >> bit++) & 1) path[c] = static_cast<char>(std::toupper(letter));
  }
  return path;
}

const EqualLinesCase kEqualLines[] = {
    {"the same bytes", true, [](int) { return std::string("C:\\Pictures\\beach.jpg"); }},
    {"case variants", true,
     [](int i) { return CaseVariant("c:\\pictures\\holidays\\beach.jpg", i); }},
    {"case variants with an 8-bit letter", true,
     [](int i) { return CaseVariant("c:\\pictures\\holidays\\\xE9t\xE9.jpg", i); }},
    {"case variants by the locale key", false,
     [](int i) { return CaseVariant("c:\\pictures\\holidays\\beach.jpg", i); }},
};
constexpr int kEqualCount = 200000;

TEST(LineList, ManyEqualLinesKeepTheFirstMatchThroughEveryChange) {
  for (const EqualLinesCase& c : kEqualLines) {
    SCOPED_TRACE(c.what);
    FakeTextCompare text;
    text.asciiFoldsAlike = c.asciiFoldsAlike;
    LineList lines(text);
    std::vector<std::string> start;
    for (int i = 0; i < kEqualCount / 2; ++i) start.push_back(c.line(i));
    lines.Assign(std::move(start));  // keyed by the first search
    const std::string query = c.line(12345);
    ASSERT_EQ(lines.IndexOfNoCase(query), 0);
    for (int i = kEqualCount / 2; i < kEqualCount; ++i) lines.Add(c.line(i));  // keyed as added
    EXPECT_EQ(lines.IndexOfNoCase(c.line(kEqualCount - 1)), 0);
    EXPECT_EQ(lines.IndexOfNoCase("C:\\other.jpg"), -1);

    // Each line in turn set to another text: the first match moves on by one every time.
    for (int i = 0; i < 2000; ++i) {
      lines.Set(i, "C:\\other " + std::to_string(i) + ".jpg");
      ASSERT_EQ(lines.IndexOfNoCase(query), i + 1);
    }
    lines.Set(1000, c.line(7));
    EXPECT_EQ(lines.IndexOfNoCase(query), 1000);
    EXPECT_EQ(lines.IndexOfNoCase("c:\\OTHER 1000.jpg"), -1);

    // Inserts and erases in the middle shift the indexes behind them.
    lines.Insert(500, std::vector<std::string>{c.line(1), "C:\\new.jpg"});
    EXPECT_EQ(lines.IndexOfNoCase(query), 500);
    EXPECT_EQ(lines.IndexOfNoCase("c:\\NEW.jpg"), 501);
    lines.Erase(0, 501);
    EXPECT_EQ(lines.IndexOfNoCase("C:\\new.jpg"), 0);
    EXPECT_EQ(lines.IndexOfNoCase(query), 1000 - 501 + 2);
    EXPECT_EQ(lines.IndexOfNoCase("C:\\other 1999.jpg"), 2000 - 501 + 1);
    EXPECT_EQ(lines.Count(), kEqualCount + 2 - 501);
  }
}

TEST(PathQueue, ManyEqualPathsLeaveInQueueOrder) {
  for (const EqualLinesCase& c : kEqualLines) {
    SCOPED_TRACE(c.what);
    FakeTextCompare text;
    text.asciiFoldsAlike = c.asciiFoldsAlike;
    PathQueue queue(text);
    std::deque<std::string> want;
    for (int i = 0; i < kEqualCount; ++i) {
      queue.Add(c.line(i));
      want.push_back(c.line(i));
    }
    const std::string query = c.line(777);
    EXPECT_TRUE(queue.Contains(query));
    // Taken from the front, as the first match, put back in front, past another path in front.
    const std::string other = "C:\\first.jpg";
    for (int i = 0; i < 3000; ++i) {
      switch (i % 3) {
        case 0:
          queue.RemoveHead();
          want.pop_front();
          break;
        case 1:
          queue.InsertAtHead(i % 2 ? other : c.line(i));
          want.push_front(i % 2 ? other : c.line(i));
          break;
        default: {
          ASSERT_TRUE(queue.RemoveFirst(query)) << i;
          want.erase(want.begin() + (want.front() == other ? 1 : 0));
        }
      }
      ASSERT_EQ(queue.Head(), want.front()) << i;
    }
    EXPECT_EQ(queue.Count(), static_cast<int>(want.size()));
    EXPECT_EQ(queue.Lines(4), std::vector<std::string>(want.begin(), want.begin() + 4));
    while (queue.RemoveFirst(query)) {
    }
    EXPECT_FALSE(queue.Contains(query));
    EXPECT_EQ(queue.Count(), static_cast<int>(std::count(want.begin(), want.end(), other)));
  }
}

// Many paths through the queue from both ends and the middle, against a plain list.
TEST(PathQueue, KeepsItsOrderAndMembersThroughManyChanges) {
  FakeTextCompare text;
  PathQueue queue(text);
  std::vector<std::string> want;
  std::mt19937 random(3);
  const auto name = [&] {
    const int n = static_cast<int>(random() % 300);
    return std::string(n % 3 ? "C:\\pics\\" : "C:\\PICS\\") + std::to_string(n) +
           (n % 7 ? ".jpg" : "\xE9.JPG");
  };
  const auto firstEqual = [&](const std::string& path) {
    return std::find_if(want.begin(), want.end(), [&](const std::string& line) {
      return text.CompareNoCase(line, path) == 0;
    });
  };
  for (int step = 0; step < 5000; ++step) {
    const std::string path = name();
    switch (random() % 5) {
      case 0:
        queue.InsertAtHead(path);
        want.insert(want.begin(), path);
        break;
      case 1:
        if (!want.empty()) {
          queue.RemoveHead();
          want.erase(want.begin());
        }
        break;
      case 2: {
        const auto first = firstEqual(path);
        ASSERT_EQ(queue.RemoveFirst(path), first != want.end()) << step;
        if (first != want.end()) want.erase(first);
        break;
      }
      default:
        queue.Add(path);
        want.push_back(path);
    }
    ASSERT_EQ(queue.Count(), static_cast<int>(want.size())) << step;
    if (!want.empty()) {
      ASSERT_EQ(queue.Head(), want.front()) << step;
    }
    const std::string other = name();
    ASSERT_EQ(queue.Contains(other), firstEqual(other) != want.end()) << step;
  }
  EXPECT_EQ(queue.Lines(), want);
}

}  // namespace
}  // namespace velmora

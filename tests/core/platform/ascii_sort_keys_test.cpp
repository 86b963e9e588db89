/*
 * Tests sort keys that are put together from weights learnt from a locale, by holding them against
 * the keys a made-up locale gives for the same texts. The made-up locale counts how often it is
 * asked, which shows whether a key was built or fetched. A test first uses up the asks that come
 * before learning; the next Append then learns, or finds that this locale's keys cannot be built.
 * A separate check covers locales that give two ASCII characters nothing to tell them apart.
 */
#include "platform/ascii_sort_keys.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace velmora {
namespace {

// A made-up locale whose case-blind keys are shaped as the system's: the primary weights, then
// separators (0x01) and an end (0x00). Hyphens and apostrophes weigh nothing up front and are
// noted after the separators, so "co-op" sorts beside "coop"; `pairs` sort as one letter;
// `ignored` characters weigh nothing; `sameAs` gives a character another one's weight.
struct MadeUpLocale {
  // Pairs and `sameAs` sources are given in lower case, because the text is lowered before it is
  // looked up.
  std::set<std::string> pairs;
  std::string ignored;
  std::vector<std::pair<char, char>> sameAs;
  int calls = 0;

  std::string operator()(std::string_view text) {
    ++calls;
    std::string primary, special;
    for (std::size_t i = 0; i < text.size(); ++i) {
      char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] + 32) : text[i];
      for (const auto& [from, to] : sameAs)
        if (c == from) c = to;
      std::string pair(text.substr(i, 2));
      for (char& p : pair)
        if (p >= 'A' && p <= 'Z') p = static_cast<char>(p + 32);
      if (pairs.count(pair)) {
        // 0x10 leads a pair, 0x0F a high byte and 0x0E an ASCII character, so a pair sorts after
        // the single letters: "ch" gives 10 63 68 and "c" gives 0E 63.
        primary += {'\x10', pair[0], pair[1]};
        ++i;
      } else if (c == '-' || c == '\'') {
        // The position goes first: the hyphen of "co-op" is at index 2 and gives 82 2D.
        special += {static_cast<char>(0x80 + i), c};
      } else if (ignored.find(c) == std::string::npos) {
        primary += {static_cast<unsigned char>(c) >= 0x80 ? '\x0F' : '\x0E', c};
      }
    }
    primary.append("\x01\x01\x01\x01").append(special).push_back('\0');
    return primary;
  }
};

// Captures by reference, so the locale must outlive the function and its `calls` goes on counting.
LocaleKey KeysOf(MadeUpLocale& locale) {
  return [&locale](std::string_view text) { return locale(text); };
}

void AskUntilLearningIsDue(AsciiSortKeys& keys) {
  std::string key;
  for (int i = 1; i < AsciiSortKeys::kAsksBeforeLearning; ++i)
    ASSERT_FALSE(keys.Append("Holidays", key)) << "built before learning, ask " << i;
  EXPECT_TRUE(key.empty());
}

TEST(AsciiSortKeys, OnceLearntBuildsTheLocalesOwnKeysWithoutAskingIt) {
  MadeUpLocale locale;
  AsciiSortKeys keys(KeysOf(locale), [] { return true; });
  AskUntilLearningIsDue(keys);
  std::string first = "x";
  ASSERT_TRUE(keys.Append("Collection 100", first));  // the ask that learns
  EXPECT_TRUE(keys.InUse());
  EXPECT_EQ(first.substr(1), locale("Collection 100"));

  const char* built[] = {"Holiday Pictures 2024 (Rome)", "ABC xyz", "zz", "~!{}[]", " "};
  const char* leftToTheLocale[] = {"co-op", "it's", "caf\xE9", "tab\there", "a\x7F", ""};
  // Counted after the direct ask above, and compared before the last loop asks the locale again.
  const int callsBefore = locale.calls;
  std::vector<std::string> builtKeys;
  for (const char* text : built) {
    std::string key;
    EXPECT_TRUE(keys.Append(text, key)) << text;
    builtKeys.push_back(key);
  }
  for (const char* text : leftToTheLocale) {
    std::string key = "x";
    EXPECT_FALSE(keys.Append(text, key)) << text;
    EXPECT_EQ(key, "x") << text;
  }
  EXPECT_EQ(locale.calls, callsBefore);
  for (std::size_t i = 0; i < std::size(built); ++i)
    EXPECT_EQ(builtKeys[i], locale(built[i])) << built[i];
}

TEST(AsciiSortKeys, NothingIsBuiltForALocaleWhoseKeysAreNotMadeThatWay) {
  struct Case {
    const char* what;
    std::set<std::string> pairs;
    bool mayLearn;
  };
  const Case cases[] = {
      {"a locale that may not learn", {}, false},
      {"a pair that sorts as one letter", {"ch"}, true},
  };
  for (const Case& c : cases) {
    MadeUpLocale locale{c.pairs, "", {}};
    AsciiSortKeys keys(KeysOf(locale), [&] { return c.mayLearn; });
    AskUntilLearningIsDue(keys);
    std::string key;
    // This is the ask on which learning falls due; the second text shows that the refusal holds
    // afterwards.
    EXPECT_FALSE(keys.Append("Collection 100", key)) << c.what;
    EXPECT_FALSE(keys.Append("ab", key)) << c.what;
    EXPECT_FALSE(keys.InUse()) << c.what;
    EXPECT_TRUE(key.empty()) << c.what;
  }
}

TEST(KeysTellAsciiApart, FailsForAnIgnoredCharacterOrTwoCharactersOfOneWeight) {
  MadeUpLocale plain;
  MadeUpLocale ignoresUnderscore{{}, "_", {}};
  MadeUpLocale bracesAreBrackets{{}, "", {{'{', '['}}};
  EXPECT_TRUE(KeysTellAsciiApart(KeysOf(plain)));
  EXPECT_FALSE(KeysTellAsciiApart(KeysOf(ignoresUnderscore)));
  EXPECT_FALSE(KeysTellAsciiApart(KeysOf(bracesAreBrackets)));
}

}  // namespace
}  // namespace velmora

// The collection box's model: names filed in case-free order, one by one or all at once, and the
// changes it tells the window that shows it.
#include "core/collection_combo.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/fake/fake_platform.h"

namespace velmora {
namespace {

using Names = std::vector<std::string>;

struct ComboFixture {
  ComboFixture() {
    combo.onChange = [this](const ComboChange& c) {
      static const char* const kinds[] = {"reset", "inserted", "deleted", "replaced", "selection"};
      std::string change = kinds[static_cast<int>(c.kind)];
      if (c.index >= 0) change.append(" ").append(std::to_string(c.index));
      changes.push_back(change);
    };
  }
  FakeTextCompare text;
  CollectionCombo combo{text};
  Names changes;
};

TEST(CollectionComboTest, AddingAllAtOnceFilesEveryNameAsAddingThemOneByOneWouldInOneChange) {
  const Names names = {"b", "A", "c", "a", "B", "a", "Zeta", "alpha"};
  ComboFixture one, all;
  for (const char* name : {"B", "aa"}) {
    one.combo.Add(name);
    all.combo.Add(name);
  }
  one.combo.SetItemIndex(1);  // "B"
  all.combo.SetItemIndex(1);
  for (const std::string& name : names) one.combo.Add(name);
  all.changes.clear();
  all.combo.AddAll({names.begin(), names.end()});
  EXPECT_EQ(all.combo.Items(), one.combo.Items());
  EXPECT_EQ(all.combo.Items(), (Names{"A", "a", "a", "aa", "alpha", "B", "b", "B", "c", "Zeta"}));
  EXPECT_EQ(all.combo.ItemIndex(), one.combo.ItemIndex());
  EXPECT_EQ(all.combo.Item(all.combo.ItemIndex()), "B");
  EXPECT_EQ(all.changes, Names{"reset"});
}

// Sorting by keys must give the order of the locale comparison: names that share long starts,
// names that begin other names, and names that the locale calls equal although they differ.
TEST(CollectionComboTest, AddingAllAtOnceGivesTheComparisonsOrder) {
  std::mt19937 random(5);
  Names generated;
  const std::string letters[] = {"a", "A", "b", "\xE6", "ae", "\xDF", "s", " ", "1", "\xAD"};
  for (int i = 0; i < 400; ++i) {
    std::string name = i % 2 ? "Holiday Pictures " : "";
    for (int n = static_cast<int>(random() % 6); n > 0; --n) name += letters[random() % 10];
    generated.push_back(name);
  }
  const Names sets[] = {
      {"Holiday Pictures 2019 Summer", "holiday pictures 2019 summer",
       "Holiday Pictures 2019 Summe", "Holiday Pictures 2019 Summer Rome",
       "Holiday Pictures 2018 Winter", "Holiday Pictures 2019 Summer"},
      {"Trip 10", "", "a", "Trip", "A", "ab", "a b", "Trip 2"},
      {"\xE6"
       "ble",
       "aeble", "AEBLE", "Aebler",
       "Stra\xDF"
       "e",
       "strasse", "Co\xADop", "coop"},
      generated,
  };
  for (const Names& names : sets) {
    ComboFixture one, all;
    for (const std::string& name : names) one.combo.Add(name);
    all.combo.AddAll({names.begin(), names.end()});
    EXPECT_EQ(all.combo.Items(), one.combo.Items());
  }
}

TEST(CollectionComboTest, EveryChangeSaysWhatChanged) {
  ComboFixture f;
  f.combo.Add("m");
  f.combo.Add("a");
  f.combo.Replace(1, "n");
  f.combo.SetItemIndex(0);
  f.combo.Delete(0);
  f.combo.Clear();
  EXPECT_EQ(f.changes,
            (Names{"inserted 0", "inserted 0", "replaced 1", "selection", "deleted 0", "reset"}));
}

}  // namespace
}  // namespace velmora

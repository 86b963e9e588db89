// The collection box's model: names filed in case-free order, one by one or all at once, and the
// changes it tells the window that shows it.
#include "core/collection_combo.h"

#include <gtest/gtest.h>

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
  all.combo.AddAll(names);
  EXPECT_EQ(all.combo.Items(), one.combo.Items());
  EXPECT_EQ(all.combo.Items(), (Names{"A", "a", "a", "aa", "alpha", "B", "b", "B", "c", "Zeta"}));
  EXPECT_EQ(all.combo.ItemIndex(), one.combo.ItemIndex());
  EXPECT_EQ(all.combo.Item(all.combo.ItemIndex()), "B");
  EXPECT_EQ(all.changes, Names{"reset"});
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

#include "core/wallpaper_list.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

#include "base/error.h"

namespace velmora {
namespace {

// The list as a plain vector, the way the operations read.
struct Reference {
  std::vector<WallpaperEntry> entries;
  int FirstSelected() const {
    for (std::size_t i = 0; i < entries.size(); ++i)
      if (entries[i].selected) return static_cast<int>(i);
    return -1;
  }
  int FindByPath(const std::string& path) const {
    for (int i = static_cast<int>(entries.size()) - 1; i >= 0; --i)
      if (entries[static_cast<std::size_t>(i)].path == path) return i;
    return -1;
  }
};

void ExpectSame(const WallpaperList& list, const Reference& ref, int step) {
  ASSERT_EQ(list.Count(), static_cast<int>(ref.entries.size())) << "step " << step;
  int selected = 0;
  for (int i = 0; i < list.Count(); ++i) {
    const WallpaperEntry& have = list.Item(i);
    const WallpaperEntry& want = ref.entries[static_cast<std::size_t>(i)];
    ASSERT_EQ(have.path, want.path) << "step " << step << " index " << i;
    ASSERT_EQ(have.selected, want.selected) << "step " << step << " index " << i;
    ASSERT_EQ(have.imageIndex, want.imageIndex) << "step " << step << " index " << i;
    ASSERT_EQ(have.serial, want.serial) << "step " << step << " index " << i;
    selected += have.selected;
  }
  ASSERT_EQ(list.SelectedCount(), selected) << "step " << step;
  ASSERT_EQ(list.FirstSelectedIndex(), ref.FirstSelected()) << "step " << step;
  for (int p = 0; p < 8; ++p) {
    const std::string path = "C:\\" + std::to_string(p) + ".jpg";
    ASSERT_EQ(list.FindItemByPath(path), ref.FindByPath(path)) << "step " << step << " " << path;
  }
}

// Random inserts, deletions, moves and selections anywhere keep the list, its selection count,
// its first selected entry and its path index equal to the plain reading of each operation.
TEST(WallpaperListTest, MatchesThePlainListUnderRandomOperations) {
  std::mt19937 random(12345);
  WallpaperList list;
  Reference ref;
  std::set<std::uint64_t> serials;
  for (int step = 0; step < 20000; ++step) {
    const int count = list.Count();
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    const int op = pick(10);
    if (op < 4 || count == 0) {
      const int at = pick(count + 2) - 1;  // -1 and Count() both append
      const std::string path = "C:\\" + std::to_string(pick(8)) + ".jpg";
      const int index = list.Insert(at, {FileNamePart(path), path, -1, true});
      const int want = at < 0 || at > count ? count : at;
      ASSERT_EQ(index, want);
      WallpaperEntry entry = list.Item(index);
      EXPECT_FALSE(entry.selected);  // new entries start unselected
      EXPECT_TRUE(serials.insert(entry.serial).second);
      ref.entries.insert(ref.entries.begin() + want, entry);
    } else if (op < 6) {
      const int at = pick(count);
      list.Delete(at);
      ref.entries.erase(ref.entries.begin() + at);
    } else if (op < 8) {
      const int at = pick(count);
      const bool on = pick(2) == 1;
      list.SetSelected(at, on);
      ref.entries[static_cast<std::size_t>(at)].selected = on;
    } else if (op < 9 && count > 1) {
      const int from = pick(count - 1) + (pick(2) ? 1 : 0);
      const int to = from == 0 ? 1 : (from == count - 1 ? from - 1 : from + (pick(2) ? 1 : -1));
      list.MoveEntry(from, to);
      std::swap(ref.entries[static_cast<std::size_t>(from)],
                ref.entries[static_cast<std::size_t>(to)]);
      WallpaperEntry& moved = ref.entries[static_cast<std::size_t>(to)];
      moved.selected = true;
      moved.serial = list.Item(to).serial;
      EXPECT_TRUE(serials.insert(moved.serial).second) << "a moved entry is a new entry";
    } else {
      const int at = pick(count);
      list.SetImageIndex(at, step);
      ref.entries[static_cast<std::size_t>(at)].imageIndex = step;
    }
    ExpectSame(list, ref, step);
    if (HasFatalFailure()) return;
  }
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.FindItemByPath("C:\\1.jpg"), -1);
  EXPECT_EQ(list.FirstSelectedIndex(), -1);
}

class Recorder : public WallpaperListListener, public ListObserver {
 public:
  explicit Recorder(WallpaperList& list) : list_(list) {}
  void EntryInserted(int index) override {
    log.push_back("insert " + std::to_string(index) + " " + list_.Item(index).path +
                  " n=" + std::to_string(list_.Count()));
  }
  void EntryDeleted(const WallpaperEntry& entry, int index) override {
    log.push_back("delete " + std::to_string(index) + " " + entry.path +
                  " n=" + std::to_string(list_.Count()));
  }
  void EntrySelected(int index, bool selected) override {
    log.push_back("select " + std::to_string(index) + (selected ? " on" : " off"));
  }
  void ItemsReset() override { log.push_back("view reset"); }
  void ItemChanged(int index) override { log.push_back("view item " + std::to_string(index)); }
  std::vector<std::string> log;

 private:
  WallpaperList& list_;
};

using Log = std::vector<std::string>;

TEST(WallpaperListTest, EventsComeAtOnceAndTheViewOnceAtTheEndOfTheOutermostBracket) {
  WallpaperList list;
  Recorder recorder(list);
  list.AddListener(&recorder);
  list.SetObserver(&recorder);
  list.Add({"a.jpg", "C:\\a.jpg"});
  EXPECT_EQ(recorder.log, (Log{"insert 0 C:\\a.jpg n=1", "view reset"}));
  recorder.log.clear();

  list.BeginUpdate();
  list.BeginUpdate();
  list.Insert(0, {"b.jpg", "C:\\b.jpg"});
  list.SetSelected(1, true);
  list.SetSelected(1, true);  // no change, no event
  list.Delete(0);
  list.EndUpdate();
  EXPECT_EQ(recorder.log, (Log{"insert 0 C:\\b.jpg n=2", "select 1 on", "delete 0 C:\\b.jpg n=1"}));
  list.EndUpdate();
  EXPECT_EQ(recorder.log.back(), "view reset");
  recorder.log.clear();

  list.Add({"c.jpg", "C:\\c.jpg"});
  recorder.log.clear();
  list.MoveEntry(0, 1);  // a.jpg (selected) passes c.jpg
  EXPECT_EQ(recorder.log, (Log{"insert 1 C:\\a.jpg n=2", "delete 0 C:\\a.jpg n=2", "select 1 on",
                               "view item 0", "view item 1"}));
  list.RemoveListener(&recorder);
  list.SetObserver(nullptr);
}

TEST(WallpaperListTest, SelectAllIsOneSelectEventAndOneViewReset) {
  WallpaperList list;
  Recorder recorder(list);
  for (const char* p : {"C:\\a.jpg", "C:\\b.jpg", "C:\\c.jpg"}) list.Add({"", p});
  list.SetSelected(2, true);
  list.AddListener(&recorder);
  list.SetObserver(&recorder);
  list.SelectAll();
  EXPECT_EQ(recorder.log, (Log{"select 0 on", "view reset"}));
  EXPECT_EQ(list.SelectedCount(), 3);
  EXPECT_EQ(list.FirstSelectedIndex(), 0);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(list.Selected(i));
  recorder.log.clear();
  list.SelectAll();  // all selected already
  EXPECT_TRUE(recorder.log.empty());
  list.RemoveListener(&recorder);
  list.SetObserver(nullptr);
}

TEST(WallpaperListTest, ClearDeletesFromTheLastEntryAndOutOfRangeIndexesThrow) {
  WallpaperList list;
  Recorder recorder(list);
  list.Add({"a.jpg", "C:\\a.jpg"});
  list.Add({"b.jpg", "C:\\b.jpg"});
  list.AddListener(&recorder);
  list.Clear();
  EXPECT_EQ(recorder.log, (Log{"delete 1 C:\\b.jpg n=1", "delete 0 C:\\a.jpg n=0"}));
  EXPECT_THROW(list.Item(0), Error);
  EXPECT_THROW(list.Delete(-1), Error);
  EXPECT_THROW(list.SetSelected(3, true), Error);
  list.RemoveListener(&recorder);
}

}  // namespace
}  // namespace velmora

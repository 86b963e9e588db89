// The drop-down list box binding over a real combo box and the model alone.
#include "ui/combo_binding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combo_entries.h"
#include "platform/win32/win32_platform.h"

namespace velmora {
namespace {

// The parent is a popup that never becomes visible, and destroying it in TearDown takes the child
// combo box with it. The model is built on `text`, so `text` has to stay declared before it.
class ComboBindingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    parent = ::CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                               nullptr);
    combo = ::CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | CBS_DROPDOWNLIST | WS_VSCROLL, 0, 0,
                              200, 150, parent, nullptr, nullptr, nullptr);
    ASSERT_NE(combo, nullptr);
    // Added out of order on purpose: the first test expects Alpha, beta, gamma, so index 0 is
    // "Alpha" and not the first string passed in.
    model.AddAll({"beta", "Alpha", "gamma"});
    model.SetItemIndex(0);
  }
  void TearDown() override { ::DestroyWindow(parent); }

  std::vector<std::string> Shown() const { return ComboEntries(combo); }
  int ShownIndex() const { return static_cast<int>(::SendMessageA(combo, CB_GETCURSEL, 0, 0)); }

  Win32TextCompare text;
  CollectionCombo model{text};
  HWND parent = nullptr, combo = nullptr;
};

TEST_F(ComboBindingTest, FollowsTheModelAndRefillsABoxThatIsOutOfStep) {
  {
    ComboBoxBinding binding(combo, model, [](int) {});
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Alpha", "beta", "gamma"}));
    EXPECT_EQ(ShownIndex(), 0);
    // "delta" sorts between beta and gamma, so index 2 selects the new entry itself.
    model.Add("delta");
    model.SetItemIndex(2);
    EXPECT_EQ(Shown(), model.Items());
    EXPECT_EQ(ShownIndex(), 2);

    // Someone else took an entry out of the box: the next change refills it.
    ::SendMessageA(combo, CB_DELETESTRING, 0, 0);
    model.Replace(1, "Beta");
    EXPECT_EQ(Shown(), model.Items());
    EXPECT_EQ(ShownIndex(), 2);
    model.Delete(0);
    EXPECT_EQ(Shown(), model.Items());
    EXPECT_EQ(ShownIndex(), model.ItemIndex());
  }
  EXPECT_FALSE(model.onChange);  // the box is left alone once the binding is gone
  // The model goes from three entries to four while the box keeps its three, hence the minus one
  // below.
  model.Add("epsilon");
  EXPECT_EQ(Shown().size(), model.Items().size() - 1);
}

TEST_F(ComboBindingTest, TheUsersChoiceGoesToTheOwnerAndTheModelsSelectionStaysShown) {
  struct Case {
    const char* what;
    int code;
    int chosen;
    bool ownerSwitches;
    // `asked` lists the indexes the owner's callback must receive, and `shown` is the box's
    // selection afterwards. A refused choice of 2 has to fall back to the model's 0, while an
    // unrelated notification leaves the box at 2 because nothing puts it back.
    std::vector<int> asked;
    int shown;
  };
  const Case cases[] = {
      {"a new entry the owner switches to", CBN_SELCHANGE, 2, true, {2}, 2},
      {"a new entry the owner refuses", CBN_SELCHANGE, 2, false, {2}, 0},
      {"the entry already selected", CBN_SELCHANGE, 0, true, {}, 0},
      {"the list closing on a new entry", CBN_CLOSEUP, 1, true, {1}, 1},
      {"another notification", CBN_SETFOCUS, 2, true, {}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    model.SetItemIndex(0);
    std::vector<int> asked;
    ComboBoxBinding binding(combo, model, [&](int index) {
      asked.push_back(index);
      if (c.ownerSwitches) model.SetItemIndex(index);
    });
    ::SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(c.chosen), 0);  // as the user does
    // CB_SETCURSEL sends no CBN_SELCHANGE to the parent, so the notification is handed to the
    // binding directly.
    binding.OnCommand(c.code);
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(ShownIndex(), c.shown);
  }
}

}  // namespace
}  // namespace velmora

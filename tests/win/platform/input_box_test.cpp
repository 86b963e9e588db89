// The input box under Wine: what it shows and how each way of leaving it answers.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>

#include "platform/win32/win32_platform.h"

namespace velmora {
namespace {

// The tests reach the field by this id and the prompt label by 100, so both must match the ids the
// box gives its controls.
constexpr int kEditId = 101;

// Runs `act` on the input box once it is up, from a timer of the box's own message loop.
class BoxDriver {
 public:
  // Construct the driver before calling InputQuery, which blocks until the box closes. The act is
  // stored before the timer starts, so the first tick already finds it.
  explicit BoxDriver(std::function<void(HWND)> act) {
    act_ = std::move(act);
    timer_ = ::SetTimer(nullptr, 0, 20, &BoxDriver::Tick);
  }
  ~BoxDriver() { ::KillTimer(nullptr, timer_); }

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    // GetActiveWindow sees only the calling thread's windows. Until a window of the dialog class
    // "#32770" is active, the tick returns and the next one, about 20 ms later, looks again.
    HWND box = ::GetActiveWindow();
    char name[32] = {};
    if (!box || !::GetClassNameA(box, name, sizeof name) || std::string(name) != "#32770") return;
    if (!act_) return;
    // The act is taken out before it runs, because it can close the box or let messages through
    // that bring another tick. That tick finds act_ empty, so the act runs once.
    auto act = std::move(act_);
    act_ = nullptr;
    act(box);
  }
  // Static because a timer callback gets no pointer to the driver. Two drivers alive at once would
  // overwrite each other's act.
  static inline std::function<void(HWND)> act_;
  UINT_PTR timer_;
};

std::string TextOf(HWND window) {
  // Zero-filled, so a failed read gives the empty text. Longer text is cut at 511 bytes.
  char text[512] = {};
  ::GetWindowTextA(window, text, sizeof text);
  return text;
}

class InputBoxTest : public ::testing::Test {
 protected:
  InputBoxTest() {
    // Hidden and of no size, this window owns main_. The box is expected to be owned by it and
    // still to disable main_.
    application_ = ::CreateWindowExA(WS_EX_TOOLWINDOW, "STATIC", "app", WS_POPUP, 0, 0, 0, 0,
                                     nullptr, nullptr, nullptr, nullptr);
    main_ = ::CreateWindowExA(0, "STATIC", "main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 500,
                              300, application_, nullptr, nullptr, nullptr);
    ::SetForegroundWindow(main_);
    ::SetActiveWindow(main_);
  }
  // The owned window goes first, since destroying application_ would destroy main_ with it.
  ~InputBoxTest() override {
    ::DestroyWindow(main_);
    ::DestroyWindow(application_);
  }
  HWND application_, main_;
  Win32Dialogs dialogs;
};

TEST_F(InputBoxTest, ShowsItsTextsWithTheDefaultAllSelectedOwnedByTheApplicationWindow) {
  std::string seen;
  BoxDriver driver([&](HWND box) {
    HWND edit = ::GetDlgItem(box, kEditId);
    // Starts as 1-0, which is no real selection, so an unanswered EM_GETSEL cannot pass for the
    // expected 0-14.
    DWORD from = 1, to = 0;
    ::SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    // Everything is read while the box is open, as the disabled main window and the focus can't be
    // seen afterwards. The 14 is the length of "New Collection", and the default button 1 is IDOK.
    seen = TextOf(box) + "|" + TextOf(::GetDlgItem(box, 100)) + "|" + TextOf(edit) + "|" +
           std::to_string(from) + "-" + std::to_string(to) + "|" +
           std::to_string(::SendMessageA(edit, EM_GETLIMITTEXT, 0, 0)) + "|" +
           std::to_string(LOWORD(::SendMessageA(box, DM_GETDEFID, 0, 0))) + "|" +
           (::GetFocus() == edit ? "focus" : "no focus") + "|" +
           (::GetWindow(box, GW_OWNER) == application_ ? "owned" : "not owned") + "|" +
           (::IsWindowEnabled(main_) ? "main enabled" : "main disabled");
    ::SendMessageA(box, WM_COMMAND, IDCANCEL, 0);
  });
  std::string value = "New Collection";
  EXPECT_FALSE(dialogs.InputQuery("New Collection Name", "Enter Collection Name", value));
  EXPECT_EQ(seen,
            "New Collection Name|Enter Collection Name|New Collection|0-14|255|1|focus|owned|"
            "main disabled");
  EXPECT_EQ(value, "New Collection");
  EXPECT_TRUE(::IsWindowEnabled(main_));
}

TEST_F(InputBoxTest, EachWayOfLeavingAnswers) {
  const struct {
    const char* what;
    std::function<void(HWND)> leave;
    bool ok;
    std::string value;
  } cases[] = {
      {"Enter takes the typed text",
       [](HWND box) {
         // Enter is posted, not sent, so that it passes through the box's message loop, where
         // dialog keys are turned into commands. A sent key would go straight to the edit field.
         HWND edit = ::GetDlgItem(box, kEditId);
         ::SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Caf\xE9 & Co"));
         ::PostMessageA(edit, WM_KEYDOWN, VK_RETURN, 0);
       },
       true, "Caf\xE9 & Co"},
      {"OK with an emptied field gives the empty text",
       [](HWND box) {
         ::SetDlgItemTextA(box, kEditId, "");
         ::SendMessageA(::GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
       },
       true, ""},
      {"Escape cancels",
       [](HWND box) {
         ::SetDlgItemTextA(box, kEditId, "typed");
         ::PostMessageA(::GetDlgItem(box, kEditId), WM_KEYDOWN, VK_ESCAPE, 0);
       },
       false, "Holiday"},
      {"closing the box cancels", [](HWND box) { ::PostMessageA(box, WM_CLOSE, 0, 0); }, false,
       "Holiday"},
      {"typing stops at 255 characters",
       [](HWND box) {
         HWND edit = ::GetDlgItem(box, kEditId);
         ::SendMessageA(edit, EM_SETSEL, 0, -1);
         // EM_REPLACESEL keeps to the field's limit as typing does, so 255 of the 300 characters
         // stay.
         const std::string many(300, 'x');
         ::SendMessageA(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(many.c_str()));
         ::SendMessageA(::GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
       },
       true, std::string(255, 'x')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ::SetActiveWindow(main_);
    BoxDriver driver(c.leave);
    // Set afresh for each case, so a cancelled box must leave "Holiday" in place.
    std::string value = "Holiday";
    EXPECT_EQ(dialogs.InputQuery("Rename Collection", "Enter Collection Name", value), c.ok);
    EXPECT_EQ(value, c.value);
  }
}

TEST_F(InputBoxTest, ButtonsAreNamedForScreenReadersAndTheKeyboard) {
  std::string captions;
  BoxDriver driver([&](HWND box) {
    // Captions are read raw, so a mnemonic such as "&OK" would show up as a difference.
    captions = TextOf(::GetDlgItem(box, IDOK)) + "|" + TextOf(::GetDlgItem(box, IDCANCEL));
    ::SendMessageA(box, WM_COMMAND, IDCANCEL, 0);
  });
  std::string value = "Holiday";
  dialogs.InputQuery("Rename Collection", "Enter Collection Name", value);
  EXPECT_EQ(captions, "OK|Cancel");
}

// A unique-name suffix can make a name longer than the typing limit; OK on it unchanged must not
// rename the collection to a cut name.
TEST_F(InputBoxTest, NameLongerThanTheTypingLimitComesBackWhole) {
  // The given names are 259, 294 and 300 bytes long, all past the limit of 255.
  const struct {
    const char* what;
    std::function<void(HWND)> act;
    std::string given, want;
  } cases[] = {
      {"unchanged", [](HWND) {}, std::string(255, 'n') + " (2)", std::string(255, 'n') + " (2)"},
      {"a byte the code page has no character for", [](HWND) {},
       "Holiday \x81 300 " + std::string(280, 'h'), "Holiday \x81 300 " + std::string(280, 'h')},
      {"its end typed away",
       [](HWND box) {
         // Selects from position 256 to the end and deletes it. The 256 characters left are still
         // one over the limit, so an edited name must not be cut to 255 either.
         HWND edit = ::GetDlgItem(box, kEditId);
         ::SendMessageA(edit, EM_SETSEL, 256, -1);
         ::SendMessageA(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(""));
       },
       std::string(300, 'n'), std::string(256, 'n')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ::SetActiveWindow(main_);
    BoxDriver driver([&](HWND box) {
      c.act(box);
      ::SendMessageA(::GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
    });
    std::string value = c.given;
    EXPECT_TRUE(dialogs.InputQuery("Rename Collection", "Enter Collection Name", value));
    EXPECT_EQ(value, c.want);
  }
}

}  // namespace
}  // namespace velmora

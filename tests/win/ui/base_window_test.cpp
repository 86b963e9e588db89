// The window kit over a guard of the test's own: no application state behind it.
#include "ui/base_window.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "platform/win32/win32_platform.h"

namespace velmora {
namespace {

// Checks that the base window class runs its messages through the guard it is given, that an
// exception in a handler goes no further than that guard, and that a modal loop ends when the
// guard asks. RecordingGuard notes each handler's name and swallows what it throws. The two test
// windows react to private WM_APP messages, by throwing, by answering 42 as a sign of life, or by
// raising the guard's flag, so a test triggers each case by sending or posting one.
constexpr char kGuardedClass[] = "VelmoraGuardedTest";
constexpr char kGuardedDialogClass[] = "VelmoraGuardedDialogTest";
constexpr UINT kFail = WM_APP;
constexpr UINT kAskToEnd = WM_APP + 1;
constexpr UINT_PTR kGiveUpTimer = 1;

class RecordingGuard : public MessageGuard {
 public:
  bool Run(const HandlerName& name, const std::function<void()>& handler) noexcept override {
    // Noted before the handler runs, so messages sent from within a handler are listed after it,
    // and names.back() is the one started last.
    names.push_back(name);
    try {
      handler();
      // False tells the caller that the handler threw. The exception must stop here: the method is
      // noexcept, so letting it out would end the process.
      return true;
    } catch (...) {
      failed.push_back(name);
      return false;
    }
  }
  bool ModalLoopsShouldEnd() const noexcept override { return endLoops; }

  std::vector<HandlerName> names, failed;
  bool endLoops = false;
};

class GuardedWindow : public BaseWindow {
 public:
  GuardedWindow(MessageGuard& guard, bool failCreation) : BaseWindow(guard), fail_(failCreation) {
    RegisterClassOnce(kGuardedClass, nullptr);
    // Created in this constructor's body, when fail_ is set and the override of HandleMessage is
    // in force, since WM_NCCREATE arrives during this very call.
    BaseWindow::Create(kGuardedClass, 0, WS_POPUP, "", {0, 0, 10, 10}, nullptr);
  }
  // Destroyed here because by the time the base destructor runs, this class's HandleMessage no
  // longer takes part.
  ~GuardedWindow() override { Destroy(); }

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kFail || (fail_ && message == WM_NCCREATE)) throw std::runtime_error("failed");
    if (message == WM_APP + 2) return 42;
    return BaseWindow::HandleMessage(message, wParam, lParam);
  }

 private:
  bool fail_;
};

bool Named(const HandlerName& name, UINT message, WPARAM wParam) {
  return name.isMessage && std::string(name.name) == kGuardedClass && name.message == message &&
         name.wParam == wParam;
}

TEST(BaseWindowGuard, EveryMessageRunsThroughTheGuardItsOwnerHandsIn) {
  RecordingGuard guard;
  GuardedWindow window(guard, false);
  ASSERT_NE(window.Handle(), nullptr);
  ASSERT_FALSE(guard.names.empty());
  // The guard is in force from the first creation message, not just once the window exists.
  EXPECT_EQ(guard.names.front().message, static_cast<UINT>(WM_NCCREATE));
  EXPECT_TRUE(guard.failed.empty());

  EXPECT_EQ(::SendMessageA(window.Handle(), WM_APP + 2, 0, 0), 42);
  EXPECT_TRUE(Named(guard.names.back(), WM_APP + 2, 0));
  // A failing handler ends with 0 and is told to the guard under its name; the window lives on.
  EXPECT_EQ(::SendMessageA(window.Handle(), kFail, 7, 0), 0);
  ASSERT_EQ(guard.failed.size(), 1u);
  EXPECT_TRUE(Named(guard.failed.front(), kFail, 7));
  EXPECT_EQ(::SendMessageA(window.Handle(), WM_APP + 2, 0, 0), 42);
}

TEST(BaseWindowGuard, AFailedCreationStepLeavesTheWindowMade) {
  RecordingGuard guard;
  GuardedWindow window(guard, true);
  // Windows gives up creating a window that answers WM_NCCREATE with 0, so this failure must not
  // end with 0 as kFail does.
  EXPECT_NE(window.Handle(), nullptr);
  ASSERT_EQ(guard.failed.size(), 1u);
  EXPECT_EQ(guard.failed.front().message, static_cast<UINT>(WM_NCCREATE));
}

class GuardedDialog : public DialogWindow {
 public:
  GuardedDialog(RecordingGuard& guard, Win32MessagePump& pump)
      : DialogWindow(guard, pump), guard_(guard) {
    RegisterClassOnce(kGuardedDialogClass, nullptr);
    BaseWindow::Create(kGuardedDialogClass, 0, WS_POPUP, "", {0, 0, 10, 10}, nullptr);
  }
  ~GuardedDialog() override { Destroy(); }

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    // The flag goes up while the loop is running, so the loop has to ask the guard again between
    // messages.
    if (message == kAskToEnd) guard_.endLoops = true;
    // A way out after five seconds, so a loop that ignores the guard fails the test with 42
    // instead of hanging it.
    if (message == WM_TIMER && wParam == kGiveUpTimer) EndModal(42);  // the loop did not end
    return DialogWindow::HandleMessage(message, wParam, lParam);
  }

 private:
  RecordingGuard& guard_;
};

TEST(BaseWindowGuard, AModalLoopEndsWhenTheGuardSaysWorkWaitsForIt) {
  RecordingGuard guard;
  Win32MessagePump pump;
  GuardedDialog dialog(guard, pump);
  ASSERT_NE(dialog.Handle(), nullptr);
  ::PostMessageA(dialog.Handle(), kAskToEnd, 0, 0);
  ::SetTimer(dialog.Handle(), kGiveUpTimer, 5000, nullptr);
  // ShowModal returns when its loop ends, so the request and the timer are set up beforehand and
  // wait for the loop to pick them up.
  EXPECT_EQ(dialog.ShowModal(), kModalCancel);
  ::KillTimer(dialog.Handle(), kGiveUpTimer);
  EXPECT_FALSE(dialog.Visible());
}

}  // namespace
}  // namespace velmora

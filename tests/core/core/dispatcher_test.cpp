/*
 * Checks how Dispatch and RunExclusive share the operation gate in the application state. A
 * handler counts as an operation while Dispatch runs it; an exclusive command that finds more than
 * one under way is held until the outermost has returned. Nested Dispatch calls stand for messages
 * handled while an outer handler waits, so the order of the words in the log shows what ran at
 * once and what was held. The remaining tests cover handlers that throw and modal loops that form
 * a top level of their own.
 */
#include "core/dispatcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/error.h"
#include "support/app_fixture.h"

namespace velmora {
namespace {

class DispatcherTest : public ::testing::Test, public AppFixture {
 protected:
  // Filled by the test's own handlers; view.log is a different list, which records what the error
  // handling does to the window.
  std::vector<std::string> log;
};

TEST_F(DispatcherTest, AnExclusiveCommandRunsAtOnceWhenItsOperationIsTheOnlyOne) {
  RunExclusive(state, [&] { log.push_back("undispatched"); });
  Dispatch(state, [&] {
    // Only the operation that gives the command is under way, so it isn't held: "exit" comes
    // before "after".
    RunExclusive(state, [&] { log.push_back("exit"); });
    log.push_back("after");
  });
  EXPECT_EQ(log, (std::vector<std::string>{"undispatched", "exit", "after"}));
}

TEST_F(DispatcherTest, AnExclusiveCommandInsideANestedWaitRunsOnceTheOutermostOperationReturns) {
  Dispatch(state, [&] {
    log.push_back("change begins");
    // A message handled inside the change's nested wait, two levels down.
    Dispatch(state, [&] {
      // Three operations deep, so "close" is held, and "switch" after it at depth two. Both run in
      // the order they were given, not by depth, and only after "change ends".
      Dispatch(state, [&] { RunExclusive(state, [&] { log.push_back("close"); }); });
      RunExclusive(state, [&] { log.push_back("switch"); });
      log.push_back("inner returns");
    });
    log.push_back("change ends");
  });
  EXPECT_EQ(log, (std::vector<std::string>{"change begins", "inner returns", "change ends", "close",
                                           "switch"}));
  // A depth left above zero would make later commands wait for an operation that has already
  // ended.
  EXPECT_EQ(state.Gate.Depth(), 0);
  EXPECT_FALSE(state.Gate.HasHeld());
}

TEST_F(DispatcherTest, AHeldCommandThatFailsGoesToAppExceptionAndTheNextStillRuns) {
  Dispatch(state, [&] {
    Dispatch(state, [&] {
      // The throw happens when the held command runs, after both handlers have returned, so it
      // must be caught for each command separately or "next" would be lost.
      RunExclusive(state, [] { throw Error("held failed"); });
      RunExclusive(state, [&] { log.push_back("next"); });
    });
  });
  EXPECT_EQ(log, std::vector<std::string>{"next"});
  EXPECT_EQ(std::count(view.log.begin(), view.log.end(), "repaint"), 1);
}

TEST_F(DispatcherTest, AHeldCommandThatWaitsItselfHoldsWhatArrivesMeanwhile) {
  Dispatch(state, [&] {
    Dispatch(state, [&] {
      RunExclusive(state, [&] {
        log.push_back("switch");
        // The held "switch" counts as an operation while it runs. This Dispatch is therefore the
        // second level, and "close" waits until "switch ends" is logged.
        Dispatch(state, [&] { RunExclusive(state, [&] { log.push_back("close"); }); });
        log.push_back("switch ends");
      });
    });
  });
  EXPECT_EQ(log, (std::vector<std::string>{"switch", "switch ends", "close"}));
}

TEST_F(DispatcherTest, TheOwnModalWindowsLoopIsATopLevelOfItsOwn) {
  Dispatch(state, [&] {
    // While this object lives, the operation that opened the window isn't counted against commands
    // from its loop, so "exit" runs at once although two Dispatch calls are on the stack.
    OperationGate::TopLevelLoop modal(state.Gate);
    Dispatch(state, [&] { RunExclusive(state, [&] { log.push_back("exit"); }); });
    log.push_back("modal ends");
  });
  EXPECT_EQ(log, (std::vector<std::string>{"exit", "modal ends"}));
}

// The repaint is synchronous: a list draw that fails inside it (the draw is dispatched like any
// message) must not repaint again from its own AppException, and so on without end.
TEST_F(DispatcherTest, ADrawThatFailsInsideAppExceptionsRepaintDoesNotRepaintAgain) {
  // Throws from inside the repaint, so a second error is handled while the first one's handling is
  // still on the stack.
  struct FailingDrawView : FakeMainFormView {
    AppState* state = nullptr;
    int repaints = 0;
    void RepaintWallpaperListNow() override {
      FakeMainFormView::RepaintWallpaperListNow();
      if (++repaints > 5) return;  // without the guard: stop here and let the test fail
      Dispatch(*state, [] { throw PlatformError("BitBlt", 0); });
    }
  } failing;
  failing.state = &state;
  state.ViewForErrors.Bind(&failing);
  EXPECT_FALSE(Dispatch(state, [] { throw PlatformError("StretchDIBits", 0); }));
  EXPECT_EQ(failing.repaints, 1);
  // The first three entries are the outer error's reset. The last two belong to the draw's error,
  // which still frees the capture and resets the brush but leaves out the repaint.
  EXPECT_EQ(failing.log, (std::vector<std::string>{"release capture", "brush solid", "repaint",
                                                   "release capture", "brush solid"}));
  // The next error repaints as before.
  EXPECT_FALSE(Dispatch(state, [] { throw PlatformError("StretchDIBits", 0); }));
  EXPECT_EQ(failing.repaints, 2);
  // The failing view is a local and dies before the fixture's state, which must not keep pointing
  // to it.
  state.ViewForErrors.Bind(&view);
}

TEST_F(DispatcherTest, AModalWindowOpenedInsideAnotherOperationsWaitKeepsThatOperationCounted) {
  bool loopEnds = false;
  Dispatch(state, [&] {
    log.push_back("change begins");
    Dispatch(state, [&] {  // the tray's "About" inside the change's wait
      OperationGate::TopLevelLoop modal(state.Gate);
      EXPECT_FALSE(state.Gate.EndLoops());
      // The change two levels down is still waiting, so unlike in a window opened from a lone
      // operation, "exit" is held. From then on EndLoops answers true.
      Dispatch(state, [&] { RunExclusive(state, [&] { log.push_back("exit"); }); });
      loopEnds = state.Gate.EndLoops();
      log.push_back("modal ends");
    });
    log.push_back("change ends");
  });
  EXPECT_TRUE(loopEnds) << "the modal loop must end so that the change can return";
  EXPECT_EQ(log, (std::vector<std::string>{"change begins", "modal ends", "change ends", "exit"}));
  EXPECT_FALSE(state.Gate.EndLoops());
}

}  // namespace
}  // namespace velmora

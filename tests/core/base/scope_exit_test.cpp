/*
 * Checks that a ScopeExit guard runs its action once, when its block ends and not before, by
 * falling through or while an exception unwinds it.
 */
#include "base/scope_exit.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace velmora {
namespace {

TEST(ScopeExit, RunsOnceWhenTheScopeEndsByReturnOrByAnError) {
  int runs = 0;
  {
    const ScopeExit guard([&] { ++runs; });
    EXPECT_EQ(runs, 0);
  }
  EXPECT_EQ(runs, 1);

  EXPECT_THROW(
      {
        const ScopeExit guard([&] { ++runs; });
        throw std::runtime_error("ends the scope");
      },
      std::runtime_error);
  EXPECT_EQ(runs, 2);
}

}  // namespace
}  // namespace velmora

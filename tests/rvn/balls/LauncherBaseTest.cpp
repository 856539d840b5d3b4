/*
 * Checks that LauncherBase's static instance is the first of two live launchers. It also checks
 * that IsLaunchPending follows only that instance's launchReq: it is true just for a positive
 * count, and both the instance and the pending flag clear once the launchers go out of scope.
 */
#include "rvn/balls/LauncherBase.h"

#include <gtest/gtest.h>

namespace {

TEST(LauncherBaseTest, ALaunchIsPendingOnlyWhileATableLauncherHasARequest) {
  EXPECT_EQ(LauncherBase::GetInstance(), nullptr);
  EXPECT_FALSE(LauncherBase::IsLaunchPending()) << "no table runs";
  {
    LauncherBase launcher;
    LauncherBase second;
    EXPECT_EQ(LauncherBase::GetInstance(), &launcher);
    const struct {
      std::int32_t requests;
      bool pending;
    } cases[] = {{0, false}, {1, true}, {5, true}, {-1, false}};
    for (const auto& c : cases) {
      launcher.launchReq = c.requests;
      EXPECT_EQ(LauncherBase::IsLaunchPending(), c.pending) << c.requests;
    }
    second.launchReq = 3;
    launcher.launchReq = 0;
    EXPECT_FALSE(LauncherBase::IsLaunchPending()) << "only the running table's launcher counts";
  }
  EXPECT_EQ(LauncherBase::GetInstance(), nullptr);
  EXPECT_FALSE(LauncherBase::IsLaunchPending());
}

}  // namespace

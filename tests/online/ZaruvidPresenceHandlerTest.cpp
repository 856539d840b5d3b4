#include "online/ZaruvidPresenceHandler.h"

#include <gtest/gtest.h>

#include "jy/core/EngineClock.h"
#include "platformlib/process/ProcessManager.h"

namespace {

using PlatformLib::eProcessState;
using PlatformLib::gProcessManager;

TEST(PresenceHandler, RegistersItselfFinishesOnItsFirstFrameAndKeepsTheKey) {
  Jy::ScopedVirtualClock clock;
  gProcessManager.Update();
  const std::int32_t pending = gProcessManager.GetPendingCount();
  PlatformLib::PPtr<cZaruvidPresenceHandler> handler = cZaruvidPresenceHandler::Create();
  ASSERT_TRUE(handler);
  EXPECT_EQ(handler->GetName(), Jy::PureString("cZaruvidPresenceHandler"));
  EXPECT_EQ(gProcessManager.GetPendingCount(), pending + 1);
  EXPECT_EQ(handler->GetPresence().length, 0);

  handler->SetPresence("RP_MAINMENU");
  clock.advanceMilliseconds(16);
  gProcessManager.Update();
  EXPECT_EQ(handler->GetState(), eProcessState::Finished);
  EXPECT_EQ(gProcessManager.GetPendingCount(), 0);
  for (std::int32_t i = 0; i < gProcessManager.GetActiveCount(); ++i) {
    EXPECT_NE(gProcessManager.GetActive(i), handler.Get());
  }

  // Finished, it still takes keys for as long as its holder keeps it.
  handler->SetPresence("RP_TABLE");
  EXPECT_EQ(handler->GetPresence(), Jy::PureString("RP_TABLE"));
}

}  // namespace

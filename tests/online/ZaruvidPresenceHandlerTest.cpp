/*
 * Checks the platform's presence handler and its process factories. Created, the handler is
 * pending in the process manager; its first update finishes it and takes it out, yet it still
 * stores presence keys for whoever holds it. The publishing factories give null, and so does the
 * keyboard dialog factory once its maker is cleared; none of them registers a process.
 */
#include "online/ZaruvidPresenceHandler.h"

#include <gtest/gtest.h>

#include "jy/core/EngineClock.h"
#include "online/OSKDialogProcess.h"
#include "online/PublishProcesses.h"
#include "platformlib/process/ProcessManager.h"

namespace {

using PlatformLib::eProcessState;
using PlatformLib::gProcessManager;

TEST(PresenceHandler, RegistersItselfFinishesOnItsFirstFrameAndKeepsTheKey) {
  Jy::ScopedVirtualClock clock;
  // One update first, so the pending count is measured with nothing left from before.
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

// This platform has no social network to publish to, and without the
// application's keyboard no dialog is made.
TEST(PlatformFactories, PublishingGivesNoProcessAndNoKeyboardGivesNoDialog) {
  const std::int32_t pending = gProcessManager.GetPendingCount();
  EXPECT_TRUE(cZaruvidPrepareFBPublishProcess::Create().IsNull());
  EXPECT_TRUE(cZaruvidFBPublishProcess::Create("Title", "Text", 1, 1500000).IsNull());
  // SetMaker hands back the previous maker, which is put back afterwards so later tests keep the
  // keyboard.
  const cZaruvidOSKDialogProcess::Maker previous = cZaruvidOSKDialogProcess::SetMaker(nullptr);
  const std::uint16_t text[] = {'a'};
  EXPECT_TRUE(cZaruvidOSKDialogProcess::Create(Jy::PureUcs2(text, 1)).IsNull());
  cZaruvidOSKDialogProcess::SetMaker(previous);
  EXPECT_EQ(gProcessManager.GetPendingCount(), pending) << "nothing was registered";
}

}  // namespace

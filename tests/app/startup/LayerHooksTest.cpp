/*
 * Checks that installLayerHooks wires the application layer into the engine's, menus' and
 * telemetry's hook points: each test installs the hooks, then reads back a hook, singleton or
 * global it sets and checks what it reaches. Most hooks are read by passing nullptr to their
 * setter, which returns the previous value, and then putting that value back so later tests still
 * see the installed one. The tests share process-wide state such as gApplet, gGameConfig,
 * userProfile, net and the gamepads, so each one restores what it changes.
 */
#include "app/startup/LayerHooks.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/flow/GuiViewer.h"
#include "app/flow/ModelViewer.h"
#include "app/online/Net.h"
#include "app/online/QRTUserProcess.h"
#include "app/views/EULAViewProcess.h"
#include "app/views/FeedbackMail.h"
#include "app/views/NativeViewHost.h"
#include "app/views/ViewControllers.h"
#include "content/GameConfig.h"
#include "content/LOMGame.h"
#include "content/PushNotificationManager.h"
#include "content/TableInfoHolder.h"
#include "content/UserProfile.h"
#include "content/UserProfileHandler.h"
#include "gui/ClassRTI.h"
#include "gui/GUI.h"
#include "jy/core/EngineClock.h"
#include "jy/input/Gamepad.h"
#include "menu/EULAView.h"
#include "menu/FeedbackMail.h"
#include "menu/GUIMainMenuObject.h"
#include "menu/LOMGUIParamHolder.h"
#include "menu/lb/LBScreen.h"
#include "online/InternetCheckProcess.h"
#include "online/ZaruvidPresenceHandler.h"
#include "platformlib/process/ProcessManager.h"
#include "shell/Applet.h"
#include "shell/GameFlow.h"
#include "telemetry/AppEvents.h"
#include "telemetry/EventEmitterRTIClass.h"
#include "tests/support/FakePlatformServices.h"

namespace {

TEST(LayerHooks, TheAppletMakesTheGameObjectAndReplacesAnOldOne) {
  AppTest::FakePlatformServices services;
  // A player's run, not a viewer's that an earlier run in this process
  // asked for: a viewer has no player account.
  ModelViewerObject::SetRequestedModel("");
  GuiViewerObject::SetRequestedLayers("");
  installLayerHooks();
  cApplet& global = gApplet;
  global.Init();
  auto* first = dynamic_cast<cLOMGame*>(global.GetGame());
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->IsInitialised());
  // Init alone makes and initialises the game object but loads no game data.
  EXPECT_FALSE(first->IsGameDataLoaded());
  // The player's account process is there from the game's initialisation.
  ASSERT_NE(first->GetAccountProcess(), nullptr);
  EXPECT_EQ(first->GetAccountProcess(), cJXiOSQRTUserProcess::Get());

  // The start-up hands the configuration to the object the applet holds.
  gGameConfig.titleID = "applet-title";
  // InitGameConfig copies gGameConfig into the game the applet holds, so the title set just above
  // shows up on first.
  global.GetGame()->InitGameConfig();
  EXPECT_EQ(first->GetTitleID(), Jy::PureString("applet-title"));
  // Put the global config back to its defaults so the second Init and later tests don't inherit
  // the test title.
  gGameConfig.ResetToDefault();

  global.Init();
  auto* second = dynamic_cast<cLOMGame*>(global.GetGame());
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->IsInitialised());
  // The first object carried "applet-title", so an empty title shows that Init built a replacement
  // rather than reusing it.
  EXPECT_TRUE(second->GetTitleID().length == 0);  // a new object
}

// The menus reach this platform's mail step and agreement page through what
// the start-up installs.
TEST(LayerHooks, TheMenusReachThePlatformsMailStepAndAgreementPage) {
  AppTest::FakePlatformServices services;
  installLayerHooks();
  // Passing nullptr reads the installed maker; it is put back once the comparison is done.
  const cSendFeedbackMailInternalProcess::Maker mail = cSendFeedbackMailInternalProcess::SetMaker(nullptr);
  EXPECT_EQ(mail, &cSendFeedbackMailiOSProcess::Make);
  const EULAView::Opener eula = EULAView::SetOpener(nullptr);
  EXPECT_EQ(eula, &ciOSViewEULAProcess::Open);
  cSendFeedbackMailInternalProcess::SetMaker(mail);
  EULAView::SetOpener(eula);
  // The leaderboards start the platform's score carry-over.
  const cLBScreen::ScoreSyncStarter sync = cLBScreen::SetScoreSyncStarter(nullptr);
  // Only a non-null starter is checked, since no concrete function is named for it here.
  EXPECT_NE(sync, nullptr);
  cLBScreen::SetScoreSyncStarter(sync);
}

TEST(LayerHooks, PresenceKeysReachThePlatformsHandlerForTheWholeRun) {
  AppTest::FakePlatformServices services;
  Jy::ScopedVirtualClock clock;
  installLayerHooks();
  // The game object's services (the profile handler, the notification
  // manager, the internet check, the account process) are processes of their own; made first,
  // only the presence handler is new below.
  cUserProfileHandler::Get();
  cJXPushNotificationManager::Get();
  cLOMInternetCheckProcess::Get();
  cJXiOSQRTUserProcess::Get();
  // Counted after the four services exist, so the one extra pending process expected after Init
  // can only be the presence handler.
  const std::int32_t pending = PlatformLib::gProcessManager.GetPendingCount();
  gApplet.Init();
  ASSERT_TRUE(gApplet.mPresenceHandler);
  EXPECT_EQ(gApplet.mPresenceHandler->GetName(), Jy::PureString("cZaruvidPresenceHandler"));
  EXPECT_EQ(PlatformLib::gProcessManager.GetPendingCount(), pending + 1);
  // The name check above shows that this static_cast matches the handler's real type.
  auto* handler = static_cast<cZaruvidPresenceHandler*>(gApplet.mPresenceHandler.Get());
  gApplet.SetPresence("RP_TABLE");
  EXPECT_EQ(handler->GetPresence(), Jy::PureString("RP_TABLE"));

  // The handler leaves the process manager on its first frame; the applet
  // keeps it, so later keys still reach it.
  clock.advanceMilliseconds(16);
  // One 16 ms virtual frame is enough for the handler to reach Finished.
  PlatformLib::gProcessManager.Update();
  EXPECT_EQ(handler->GetState(), PlatformLib::eProcessState::Finished);
  // Even after the handler has finished, the applet's own reference still forwards new keys to it.
  gApplet.SetPresence("RP_LOCALMULTI");
  EXPECT_EQ(handler->GetPresence(), Jy::PureString("RP_LOCALMULTI"));
}

TEST(LayerHooks, TheGameFlowsEndOfAPlayPeriodRaisesTheSessionEndEvent) {
  cClassRTIRegistry::GetInstance()->Initialize();
  installLayerHooks();
  struct Count {
    int ends = 0;
    void onEvent(cObjectPtr) { ++ends; }
  } count;
  tEventEmitterRTIClass::HandlerType handler(
      cSessionEndEvent::s_ClassRTI.mEvent,
      Jy::Delegate<void(cObjectPtr)>::create<Count, &Count::onEvent>(count));
  // The hook is taken out, called directly and put back before the count is checked, so a failing
  // expectation still leaves it installed.
  const GameFlow::PlayPeriodEndHook hook = gameFlow.setPlayPeriodEndHook(nullptr);
  ASSERT_NE(hook, nullptr);
  hook();
  gameFlow.setPlayPeriodEndHook(hook);
  EXPECT_EQ(count.ends, 1);
}

TEST(LayerHooks, TheProfileCopyKeepsOnlyTheHudLayoutsFieldsAndNeedsNoDelegate) {
  installLayerHooks();
  const std::int32_t saved = userProfile.tableHudLayout();
  const struct {
    std::int32_t code;
    std::int64_t sent;
  } cases[] = {{0xFFFF, 0x7E1F}, {0x01E0, 0}, {0x7E1F, 0x7E1F}, {0x0003, 3}};
  for (const auto& c : cases) {
    userProfile.setTableHudLayout(c.code);
    sProfileMetricSettings settings;
    readProfileMetricSettings(settings);
    // Streaming the code names the failing case.
    EXPECT_EQ(settings.hudLayout, c.sent) << c.code;
  }
  // Restore the player's layout before checking that the other fields are copied as they are.
  userProfile.setTableHudLayout(saved);
  sProfileMetricSettings settings;
  readProfileMetricSettings(settings);
  EXPECT_EQ(settings.sfxVolume, userProfile.sfxVolume());
  EXPECT_EQ(settings.majorPopupScore, userProfile.majorPopupScore());
  // No application delegate in this program: no token.
  EXPECT_EQ(settings.deviceToken.length, 0);
}

TEST(LayerHooks, TheTableListAnswersTheTelemetryCopiesThroughTheInstalledSource) {
  installLayerHooks();
  cTableMetricSource* tables = cTableMetricSource::Get();
  ASSERT_NE(tables, nullptr);
  EXPECT_EQ(tables->GetTableCount(), gTableInfoHolder.GetTableCount());
  sTableMetricFacts facts;
  // Both ends are rejected: below zero, and an index equal to the count.
  EXPECT_FALSE(tables->GetTableFacts(-1, facts));
  EXPECT_FALSE(tables->GetTableFacts(tables->GetTableCount(), facts));
  // 7 is preset so the test can show that a failed lookup leaves the output untouched.
  std::int32_t pltid = 7;
  EXPECT_FALSE(tables->FindPLTIDByContextID(-12345, pltid));
  EXPECT_EQ(pltid, 7);
}

TEST(LayerHooks, AGUIOrientationChangeRaisesTheOrientationEvent) {
  cClassRTIRegistry::GetInstance()->Initialize();
  installLayerHooks();
  struct Seen {
    std::vector<std::int32_t> orientations;
    void onEvent(cObjectPtr event) {
      orientations.push_back(static_cast<cScreenOrientationChangedEvent*>(event.mObject)->GetOrientation());
    }
  } seen;
  tEventEmitterRTIClass::HandlerType handler(
      cScreenOrientationChangedEvent::s_ClassRTI.mEvent,
      Jy::Delegate<void(cObjectPtr)>::create<Seen, &Seen::onEvent>(seen));
  const std::int32_t saved = Jy::gamepads[0].orientation;
  // A fresh GUI is needed so that Process compares the pad's orientation with its own.
  GUI::gGUI.Initialize(new cLOMGUIParamHolder);
  // Pick the value the GUI doesn't have (1 becomes 2, anything else becomes 1), so Process must
  // see a change.
  Jy::gamepads[0].orientation = GUI::gGUI.GetOrientation() == 1 ? 2 : 1;
  GUI::gGUI.Process(0.01f);
  // Exactly one event, carrying the pad's new orientation.
  EXPECT_EQ(seen.orientations, (std::vector<std::int32_t>{Jy::gamepads[0].orientation}));
  GUI::gGUI.Destroy();
  Jy::gamepads[0].orientation = saved;
}

// The main menu offers this platform's news page and reads the platform's
// byte for the ad display through what the start-up installs.
TEST(LayerHooks, TheMainMenuReachesTheNewsPageAndThePlatformsByte) {
  AppTest::FakePlatformServices services;
  cDefaultNativeViewHost views;
  // The host installed before is returned and restored at the end.
  cNativeViewHost* previousViews = installNativeViewHost(&views);
  resetPromotionPage();
  // Clear the hooks first, so the non-null checks below prove that installLayerHooks set them.
  const cGUIMainMenuObject::sAppHooks before = cGUIMainMenuObject::SetAppHooks({});
  installLayerHooks();
  const cGUIMainMenuObject::sAppHooks& hooks = cGUIMainMenuObject::GetAppHooks();
  ASSERT_NE(hooks.offerPromotion, nullptr);
  ASSERT_NE(hooks.platformDisplayByte, nullptr);
  EXPECT_TRUE(hooks.offerPromotion());
  ASSERT_NE(getPromotionPage(), nullptr);
  // Offering the page presents exactly one native view.
  EXPECT_EQ(views.GetPresented().size(), 1u);
  // Once a run.
  EXPECT_FALSE(hooks.offerPromotion());
  const std::uint8_t savedByte = net.mDisplayByte;
  // The hook reads net.mDisplayByte as it stands: 0 and 1 come back unchanged.
  for (const std::uint8_t byte : {0, 1}) {
    net.mDisplayByte = byte;
    EXPECT_EQ(hooks.platformDisplayByte(), byte);
  }
  net.mDisplayByte = savedByte;
  // Reset the page and restore the previous hooks, so the next run can offer the page again.
  resetPromotionPage();
  cGUIMainMenuObject::SetAppHooks(before);
  installNativeViewHost(previousViews);
}

}  // namespace

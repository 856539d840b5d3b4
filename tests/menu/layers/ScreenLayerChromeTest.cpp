// The screen layer's chrome without graphics: screens made from config
// entries, Back and Home routed to the current screen, the online guard,
// the edition chrome's safe-area table and the sliding panels' state.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gui/ConfigSerializer.h"
#include "gui/input/GUIButtonEvent.h"
#include "jy/core/Config.h"
#include "jy/core/Log.h"
#include "menu/GUIMsgBox.h"
#include "menu/OrientedScreenHandler.h"
#include "menu/layers/LOMScreenLayer.h"
#include "menu/layers/LOMScreenLayerHandler.h"
#include "menu/screens/DelayedActivationScreen.h"
#include "menu/screens/OrientedScreen.h"
#include "online/OnlinePlayer.h"
#include "platformlib/process/ProcessManager.h"
#include "tests/menu/MsgBoxTestPresenter.h"
#include "tests/support/FatalCatcher.h"

namespace {

// Counts the default Back and Home calls it receives; while holdIn or holdOut is set, OnActivate
// or OnDeactivate returns false, which the tests use to keep a screen coming in or going out
// across several frames.
class CountingScreen : public cDelayedActivationScreen {
  RTI_DECLARE_CLASS(CountingScreen)

 public:
  void OnDefaultBack() override { ++backs; }
  void OnDefaultHome() override { ++homes; }
  bool OnActivate(float) override { return !holdIn; }
  bool OnDeactivate(float) override { return !holdOut; }
  int backs = 0;
  bool holdOut = false;
  int homes = 0;
  bool holdIn = false;
};

// Registers the class by name, which lets the config texts in create() name CountingScreen as a
// Handler; InitClass records cDelayedActivationScreen as its RTI parent.
RTI_DEFINE_CLASS(CountingScreen)
void CountingScreen::InitClass(cClassRTIBase* rti, CountingScreen*) {
  RTI_ADD_PARENT(rti, cDelayedActivationScreen);
}

// Stub player the online guard reads: online and internet pick the three cases the guard test
// walks through, and the online name is only stored and returned.
class Player : public cOnlinePlayer {
 public:
  bool IsUserOnline() const override { return online; }
  bool IsOnlineRestricted() const override { return false; }
  const PlatformLib::OnlineID& GetCurrentUser() const override { return id; }
  PlatformLib::OnlineID GetUserOnlineIDForScoreboard(std::int32_t) const override { return id; }
  const Jy::Ucs2& GetUserOnlineName() const override { return name; }
  bool IsInternetAvailable() const override { return internet; }
  void SetUserOnlineName(const Jy::PureUcs2& text) override { name = text; }
  // Both start false: no connection and signed out, the case in which the guard opens a box.
  bool online = false, internet = false;
  PlatformLib::OnlineID id;
  Jy::Ucs2 name;
};

class ScreenLayerChromeTest : public ::testing::Test {
 protected:
  // The registry is initialized before any screen is made, since the config entries are resolved
  // to handler classes through it.
  void SetUp() override {
    cClassRTIRegistry::GetInstance()->Initialize();
    layer = std::make_unique<cLOMScreenLayer>();
    chrome = new cTabletScreenLayerHandler;
    // The fixture keeps a raw pointer to the handler it gave the layer, so tests can call the
    // chrome directly.
    layer->SetHandler(chrome);
  }
  void TearDown() override {
    layer.reset();
    // Tests install a Player that lives on their stack, so it is taken out before that object is
    // gone and the next test starts without one.
    cOnlinePlayer::Install(nullptr);
    closeBoxes();
    for (int i = 0; i < 20; ++i) PlatformLib::gProcessManager.Update();
    // A guard's box process still running opens its box in those updates:
    // it goes too, or the next test finds it held.
    closeBoxes();
  }
  // Screens from a config text, as the layer's serializer hands them over.
  void create(const char* text) {
    // Collects load errors, which become the failure message if the text does not parse.
    Jy::TextFileMessages messages;
    ASSERT_TRUE(config.load(Jy::ConstString(text), messages))
        << std::string(messages.messages.data, static_cast<std::size_t>(messages.messages.length));
    // Each top-level node goes to the chrome, which makes and adds the screen; a node whose
    // handler class is unknown adds nothing.
    for (const Jy::ConfigNode& node : config.nodes) chrome->CreateScreen(node, &serializer);
  }
  CountingScreen* add(const char* name) {
    // The screen gets an empty movie name; the handler is returned so the test can set its hold
    // flags and read its counts.
    auto* handler = new CountingScreen;
    layer->AddScreen(new GUI::cGUIScreen(handler, name, "", layer.get()));
    return handler;
  }
  void start(const char* name) {
    // Every screen is post-initialized before the layer activates one, and one frame then runs the
    // activation.
    for (GUI::cGUIScreen* screen : layer->mScreens) screen->PostInitialize();
    layer->Activate(name, 0);
    frames(1);
  }
  void frames(int count) {
    for (int i = 0; i < count; ++i) layer->Process(1.0f / 60.0f);
  }
  // Only the button is set; the event's other fields keep their defaults, which the chrome takes
  // as a fresh press unless a test changes kind.
  static GUI::sButtonEventData press(std::int32_t button) {
    GUI::sButtonEventData event;
    event.button = button;
    return event;
  }
  // Runs five process updates first, so boxes a guard asked for are opened before the count is
  // read.
  std::int32_t openBoxes() {
    for (int i = 0; i < 5; ++i) PlatformLib::gProcessManager.Update();
    // No layer presents them here: opened boxes wait in their queues.
    return MsgBoxTest::HeldCount();
  }
  // Ends every box the service holds.
  static void closeBoxes() {
    // Only a service that already exists is destroyed, so a test that opened no box does not leave
    // one behind.
    if (cGUIMsgBoxHandler::Peek() != nullptr) cGUIMsgBoxHandler::Destroy();
  }

  Jy::Config config;
  cConfigSerializer serializer;
  std::unique_ptr<cLOMScreenLayer> layer;
  cTabletScreenLayerHandler* chrome = nullptr;
};

// Two forms of entry are read: a bare class name for Handler, or a structure whose Class names the
// class and whose other keys set handler fields.
TEST_F(ScreenLayerChromeTest, ScreensComeFromAClassNameOrAStructureWithTheirFlags) {
  create(
      "ByName = { Handler = CountingScreen  Movie = \"a.cfg\"  Independent = 0  PlayBackgroundAnim = 0 }\n"
      "ByStruct = { Handler = { Class = CountingScreen  LockScreen = 1  BGState = 4 }  Movie = \"b.cfg\" }\n"
      "Unknown = { Handler = NoSuchClass  Movie = \"c.cfg\" }\n");
  // Three entries, one with an unknown class, so two screens.
  ASSERT_EQ(layer->mScreens.count, 2) << "an unknown handler class makes no screen";
  GUI::cGUIScreen* byName = layer->GetScreenByName("ByName");
  ASSERT_NE(byName, nullptr);
  EXPECT_NE(dynamic_cast<CountingScreen*>(byName->GetHandler()), nullptr);
  EXPECT_NE(dynamic_cast<cLOMGUIScreen*>(byName), nullptr) << "a layer that does not turn";
  EXPECT_FALSE(byName->mIndependent);
  EXPECT_FALSE(byName->mPlayBackgroundAnim);
  GUI::cGUIScreen* byStruct = layer->GetScreenByName("ByStruct");
  ASSERT_NE(byStruct, nullptr);
  auto* handler = dynamic_cast<CountingScreen*>(byStruct->GetHandler());
  ASSERT_NE(handler, nullptr);
  EXPECT_TRUE(handler->mLockScreen);
  EXPECT_EQ(handler->mBGState, 4);
  EXPECT_TRUE(byStruct->mIndependent) << "absent: the default stays";

  // With orientation support on, an entry with MovieP becomes an oriented screen whose current
  // movie starts as the landscape one from Movie.
  layer->mSupportOrientationChange = true;
  create("Turning = { Handler = CountingScreen  Movie = \"l.cfg\"  MovieP = \"p.cfg\" }\n");
  auto* turning = dynamic_cast<cOrientedScreen*>(layer->GetScreenByName("Turning"));
  ASSERT_NE(turning, nullptr);
  EXPECT_EQ(turning->GetMovie().get(), turning->GetLandscapeMovie().get());
  EXPECT_NE(turning->GetPortraitMovie().get(), nullptr);
}

TEST_F(ScreenLayerChromeTest, BackKeysReachTheActiveScreenOnlyWhileTheLayerRuns) {
  CountingScreen* screen = add("Main");
  start("Main");
  // Button 12 and button 1 both reach the screen's default Back; a repeated press and button 0 are
  // not taken.
  GUI::sButtonEventData back = press(12);
  EXPECT_TRUE(chrome->OnButtonEvent(back));
  EXPECT_EQ(screen->backs, 1);
  GUI::sButtonEventData one = press(1);
  EXPECT_TRUE(chrome->OnButtonEvent(one));
  EXPECT_EQ(screen->backs, 2);
  GUI::sButtonEventData repeat = press(12);
  repeat.kind = GUI::sButtonEventData::kRepeated;
  EXPECT_FALSE(chrome->OnButtonEvent(repeat));
  GUI::sButtonEventData confirm = press(0);
  EXPECT_FALSE(chrome->OnButtonEvent(confirm));

  // Deactivating for a turn: not taken.
  layer->PrepareForOrientationChange();
  EXPECT_FALSE(chrome->OnButtonEvent(back));
  EXPECT_EQ(screen->backs, 2);
}

TEST_F(ScreenLayerChromeTest, ABackPressWhileTheScreenComesInIsTakenAndDoesNothing) {
  CountingScreen* screen = add("Main");
  // Holding the activation keeps the screen coming in, so the press below is consumed without
  // reaching OnDefaultBack.
  screen->holdIn = true;
  start("Main");
  GUI::sButtonEventData back = press(1);
  EXPECT_TRUE(chrome->OnButtonEvent(back));
  EXPECT_EQ(screen->backs, 0);
  // Home and Back presses of the chrome's own buttons.
  screen->holdIn = false;
  frames(1);
  chrome->OnComponentEvent(0, cTabletScreenLayerHandler::kHomeId);
  chrome->OnComponentEvent(0, cTabletScreenLayerHandler::kBackId);
  // Of the two Back calls, with first argument 0 and 1, only one reaches the screen, so backs ends
  // at 1 beside one Home.
  chrome->OnComponentEvent(1, cTabletScreenLayerHandler::kBackId);
  EXPECT_EQ(screen->homes, 1);
  EXPECT_EQ(screen->backs, 1);
  // A component id the chrome does not know is fatal.
  EXPECT_FATAL(chrome->OnComponentEvent(0, 7));
}

TEST_F(ScreenLayerChromeTest, TheOnlineGuardSendsThePlayerBackOncePerActivation) {
  Player player;
  cOnlinePlayer::Install(&player);
  CountingScreen* entry = add("Entry");
  CountingScreen* online = add("Online");
  online->mOnlineStateRequired = true;
  // Holding the leave keeps the Online screen going out over several frames, so the test sees the
  // guard fire once rather than once per frame.
  online->holdOut = true;
  start("Entry");
  layer->NavForward("Online", 0, 0);
  // The screen leaves over several frames; one box, one trip back.
  frames(6);
  online->holdOut = false;
  frames(2);
  EXPECT_EQ(chrome->GetOnlineGuardCount(), 1);
  // Offline with no connection: the guard opens one box and the layer is back on Entry.
  EXPECT_EQ(openBoxes(), 1);
  EXPECT_EQ(layer->mCurrent->GetHandler(), entry);
  closeBoxes();
  for (int i = 0; i < 5; ++i) PlatformLib::gProcessManager.Update();

  // With a connection but signed out: sent back without a box.
  player.internet = true;
  online->holdOut = true;
  layer->NavForward("Online", 0, 0);
  frames(6);
  online->holdOut = false;
  frames(2);
  EXPECT_EQ(chrome->GetOnlineGuardCount(), 2);
  // The guard still counts this trip but opens no box, since the connection is there.
  EXPECT_EQ(openBoxes(), 0);

  // Signed in: the screen stays.
  player.online = true;
  // Signed in, the guard does not fire: its count stays at 2 and Online remains current.
  layer->NavForward("Online", 0, 0);
  frames(6);
  EXPECT_EQ(chrome->GetOnlineGuardCount(), 2);
  EXPECT_EQ(layer->mCurrent->GetHandler(), online);
}

TEST_F(ScreenLayerChromeTest, AnOnlineScreenAtTheEntryPointOpensOneBoxNotOnePerFrame) {
  Player player;
  cOnlinePlayer::Install(&player);
  CountingScreen* online = add("Online");
  online->mOnlineStateRequired = true;
  start("Online");
  // Ten frames at the entry point still make one guard trip and one box.
  frames(10);
  EXPECT_EQ(chrome->GetOnlineGuardCount(), 1);
  EXPECT_EQ(openBoxes(), 1);
  // Shown again later, it is guarded again.
  layer->mCurrent->Deactivate(0);
  frames(1);
  layer->mCurrent->Activate(0);
  frames(3);
  // The new activation counts as a second guard trip.
  EXPECT_EQ(chrome->GetOnlineGuardCount(), 2);
}

TEST(ScreenLayerChromeKZ, SafeAreaMarkersFollowTheDisplayShape) {
  struct {
    float aspect;
    float left, right, top, bottom;
  } cases[] = {
      {2.0f, -0.8974f, 0.8974f, 1.0f, -1.0f},  {1.8f, -0.8974f, 0.8974f, 1.0f, -1.0f},
      {0.5f, -1.0f, 1.0f, 0.906f, -0.9316f},   {1.0f / 1.8f, -1.0f, 1.0f, 0.906f, -0.9316f},
      {4.0f / 3.0f, -1.0f, 1.0f, 1.0f, -1.0f}, {1.0f, -1.0f, 1.0f, 1.0f, -1.0f},
  };
  // Wide shapes (2 and 1.8) narrow only left and right; tall shapes (0.5 and 1/1.8) narrow only
  // top and bottom, and not evenly; 4/3 and 1 keep the full -1..1 square.
  for (const auto& c : cases) {
    const cTabletKZScreenLayerHandler::sSafeArea area = cTabletKZScreenLayerHandler::SafeAreaFor(c.aspect);
    EXPECT_FLOAT_EQ(area.left, c.left) << c.aspect;
    EXPECT_FLOAT_EQ(area.right, c.right) << c.aspect;
    EXPECT_FLOAT_EQ(area.top, c.top) << c.aspect;
    EXPECT_FLOAT_EQ(area.bottom, c.bottom) << c.aspect;
  }
}

TEST(ScreenLayerChromeWOK, PanelsSlideInOnceAndOutOnce) {
  cTabletWOKScreenLayerHandler chrome;
  // With no movie set, both panels start hidden; a second ShowBackButton leaves the back panel
  // shown, and one HideBackButton hides it.
  chrome.SetMovie(nullptr);
  EXPECT_TRUE(chrome.IsBackHidden());
  chrome.ShowBackButton(nullptr);
  EXPECT_FALSE(chrome.IsBackHidden());
  chrome.ShowBackButton(nullptr);
  EXPECT_FALSE(chrome.IsBackHidden());
  chrome.HideBackButton();
  EXPECT_TRUE(chrome.IsBackHidden());
  EXPECT_TRUE(chrome.IsHomeHidden());
  chrome.ShowHomeButton(nullptr);
  EXPECT_FALSE(chrome.IsHomeHidden());
  // The KZ chrome's title background follows bit 1 of the state.
  chrome.ChangeBGState(2);
  // The chrome's own state and the state it reports are both 2.
  EXPECT_EQ(chrome.GetOwnBGState(), 2);
  EXPECT_EQ(chrome.GetBGState(), 2);
}

// A handler whose orientation the test sets.
class TurningHandler : public cOrientedScreenHandler {
 public:
  std::int32_t GetOrientation() const override { return orientation; }
  // Records the orientation passed on each call, so the test can see which activations switched
  // the movie.
  void OnOrientationChanged(std::int32_t o) override { turns.push_back(o); }
  std::int32_t orientation = 0;
  std::vector<std::int32_t> turns;
};

TEST_F(ScreenLayerChromeTest, AnOrientedScreenShowsTheMovieOfTheOrientationItActivatesIn) {
  auto* handler = new TurningHandler;
  auto* screen = new cOrientedScreen(handler, "Turning", "l.cfg", "p.cfg", layer.get());
  layer->AddScreen(screen);
  screen->Activate(0);
  EXPECT_EQ(screen->GetMovie().get(), screen->GetLandscapeMovie().get());
  EXPECT_TRUE(handler->turns.empty()) << "already the landscape movie";
  screen->Deactivate(0);
  // Odd orientations show the portrait movie: 1 switches to portrait (records 1), 3 stays portrait
  // (no call), 2 switches back (records 2), 0 stays landscape (no call), giving {1, 2}.
  for (const std::int32_t o : {1, 3, 2, 0}) {
    handler->orientation = o;
    screen->Activate(0);
    EXPECT_EQ(screen->GetMovie().get(),
              (o & 1) != 0 ? screen->GetPortraitMovie().get() : screen->GetLandscapeMovie().get())
        << o;
    screen->Deactivate(0);
  }
  EXPECT_EQ(handler->turns, (std::vector<std::int32_t>{1, 2}));
  // Orientation 4 is not accepted: activating then is fatal.
  handler->orientation = 4;
  EXPECT_FATAL(screen->Activate(0));
}

TEST(ScreenLayerChromeJX3, TheThirdEditionChromeAnswersTheNavigatorsBackgroundCalls) {
  cLOMScreenLayer standard;
  standard.SetHandler(new cTabletScreenLayerHandler);
  // The standard tablet chrome supplies no background animation handler, while the third-edition
  // chrome returns itself as one.
  EXPECT_EQ(standard.GetBackgroundAnimationHandler(), nullptr);
  cLOMScreenLayer third;
  auto* chrome = new cTabletJX3ScreenLayerHandler;
  third.SetHandler(chrome);
  EXPECT_EQ(third.GetBackgroundAnimationHandler(), static_cast<GUI::cGUIBackgroundAnimationHandler*>(chrome));
  // Without its "Root.BG" node the calls do nothing.
  chrome->UpdateBackgroundAnimation(false);
  EXPECT_EQ(chrome->GetBGNode().GetNode(), nullptr);
}

}  // namespace

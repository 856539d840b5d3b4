// The main menu host and its game state on the generated GUI packages: the
// screen it opens at start-up and when coming back from a table, the
// start-up-finished event, the ad display held off while it runs, and a
// game state coming back from a table that does not load the default
// layers again.
#include "menu/GUIMainMenuObject.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gui/GUI.h"
#include "content/UserProfile.h"
#include "jy/core/TypeInfo.h"
#include "jy/render/BitmapRepository.h"
#include "jy/render/Graphics.h"
#include "menu/LOMDefaultLayersHolder.h"
#include "menu/PopUpMessageBoxAtStartUpProcess.h"
#include "menu/layers/BasicGUILayer.h"
#include "menu/layers/LOMScreenLayer.h"
#include "menu/layers/TabletKZSkinLayer.h"
#include "menu/screens/DelayedActivationScreen.h"
#include "menu/screens/TutorialLayer.h"
#include "online/ZaruvidAVCHandler.h"
#include "platformlib/process/ProcessManager.h"
#include "shell/Applet.h"
#include "telemetry/AppEvents.h"
#include "tests/jy/render/GlFixture.h"
#include "tests/menu/layers/PackageHolder.h"

namespace {

class GUIMainMenuObjectGl : public MenuTest::PackageGlFixture {
 protected:
  GUIMainMenuObjectGl() : MenuTest::PackageGlFixture(16) {}
  void SetUp() override {
    MenuTest::PackageGlFixture::SetUp();
    avcBase = gAVCHandler.GetDisableCount();
  }

  void load(cGUIMainMenuObject& host, const char* config) { MenuTest::LoadInto(host, *holder, config); }
  static const cDelayedActivationScreen* current(const cGUIMainMenuObject& host) {
    const cLOMScreenLayer* layer = host.GetMainScreenLayer();
    if (layer == nullptr || layer->mCurrent == nullptr) return nullptr;
    return dynamic_cast<const cDelayedActivationScreen*>(layer->mCurrent->GetHandler());
  }

  std::int32_t avcBase = 0;
};

// Counts the start-up ends the game object hears of.
class StartupGame : public cAppletGame {
 public:
  static inline int finished = 0;
  void Init() override {}
  void InitGameConfig() override {}
  void OnGameDataLoaded() override {}
  void OnStartupFinished() override { ++finished; }
};

// The start-up tip processes in the process manager (whether each shows
// the tip, and its state), which are then cancelled.
std::vector<std::pair<bool, std::int32_t>> EndStartUpPopUps() {
  PlatformLib::gProcessManager.Update();
  std::vector<std::pair<bool, std::int32_t>> found;
  for (std::int32_t i = 0; i < PlatformLib::gProcessManager.GetActiveCount(); ++i) {
    if (auto* popUp =
            dynamic_cast<cPopUpMessageBoxAtStartUpProcess*>(PlatformLib::gProcessManager.GetActive(i))) {
      found.emplace_back(popUp->ShowsTip(), popUp->GetPopUpState());
      popUp->Cancel();
    }
  }
  for (int i = 0; i < 5; ++i) PlatformLib::gProcessManager.Update();
  return found;
}

struct OpenCase {
  const char* config;
  bool startup;
  const char* screen;
  std::int32_t flags;
};

TEST_F(GUIMainMenuObjectGl, TheMainScreenLayerOpensTheStartupOrTheCollectionScreen) {
  const OpenCase cases[] = {
      {"main_menu.cfg", true, "StartupScreen", 128},
      {"main_menu_test.cfg", true, "StartupScreen", 128},
      {"main_menu_test.cfg", false, "CollectionScreen", 0},
      // Back from a table the main menu opens on the table collection.
      {"main_menu.cfg", false, "CollectionScreen", 0},
  };
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.config << (c.startup ? " at start-up" : " from a table"));
    // The game object hears of the start-up's end.
    StartupGame::finished = 0;
    cAppletMakers makers;
    makers.game = [] { return std::unique_ptr<cAppletGame>(new StartupGame); };
    gApplet.SetMakers(makers);
    gApplet.Init();
    cGUIMainMenuObject host(c.startup);
    load(host, c.config);
    ASSERT_NE(host.GetMainScreenLayer(), nullptr);
    EXPECT_EQ(host.GetMainScreenLayer()->mCurrent->GetName(), Jy::PureString(c.screen));
    if (std::string(c.config) == "main_menu.cfg") {
      // The controls tutorial is there to be offered, resting.
      ASSERT_NE(cTutorialLayer::Find(), nullptr);
      EXPECT_FALSE(cTutorialLayer::Find()->IsActive());
      // The tablet backdrop's layer is found by name, its two movies
      // loaded; the phone chrome leaves it resting.
      auto* skin = dynamic_cast<cTabletKZSkinLayer*>(cLOMSkinLayerInterface::Find());
      ASSERT_NE(skin, nullptr);
      EXPECT_NE(skin->GetLandscapeMovie().get(), nullptr);
      EXPECT_NE(skin->GetPortraitMovie().get(), nullptr);
      EXPECT_FALSE(skin->IsActive());
    }
    const cDelayedActivationScreen* screen = current(host);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->GetActivationFlags(), c.flags);
    EXPECT_EQ(StartupGame::finished, c.startup ? 1 : 0);
    // One start-up tip process joins the process manager, told whether this
    // is the start-up; no collection is on screen for it yet.
    const std::vector<std::pair<bool, std::int32_t>> popUps = EndStartUpPopUps();
    ASSERT_EQ(popUps.size(), 1u);
    EXPECT_EQ(popUps[0], std::make_pair(c.startup, -1));
    gApplet.SetMakers(cAppletMakers());
    gApplet.Init();
    // One for the main menu while it runs, one for the shown screen that
    // does not handle the ad display itself.
    EXPECT_EQ(gAVCHandler.GetDisableCount(), avcBase + 1 + (screen->mHandleAVC ? 0 : 1));
    EXPECT_TRUE(host.HoldsDisplay());
    host.removeFrom();
    host.destroy();
    EXPECT_EQ(gAVCHandler.GetDisableCount(), avcBase);
    EXPECT_EQ(host.GetMainScreenLayer(), nullptr);
  }
}

// What the application's hooks saw: the news page offers and the byte
// asked for.
struct HookCalls {
  static inline int offers = 0;
  static inline std::uint8_t byte = 0;
  static bool offer() {
    ++offers;
    return true;
  }
  static std::uint8_t platformByte() { return byte; }
};

struct AdFlagCase {
  bool startup;
  bool hooks;
  std::uint32_t profileWord;
  std::uint8_t platformByte;
  bool flagBefore;
  bool flagAfter;
};

// Every entry of the main menu offers the news page through the
// application's hook; at start-up the ad display's flag is made from bit 0
// of the profile's first flag word and the platform's byte, and coming
// back from a table leaves it as it was.
TEST_F(GUIMainMenuObjectGl, EveryEntryOffersTheNewsPageAndTheStartUpSetsTheAdFlag) {
  const AdFlagCase cases[] = {
      {true, true, 0x1, 0, false, true},
      {true, true, 0x3, 1, true, false},
      {true, true, 0x2, 1, false, true},
      {true, true, 0x0, 0, true, false},
      // Without the application's hooks the byte reads 0 and no page shows.
      {true, false, 0x1, 1, false, true},
      {false, true, 0x1, 0, false, false},
      {false, true, 0x0, 1, true, true},
  };
  const std::uint32_t savedWord = userProfile.flags.GetWord(0);
  for (const AdFlagCase& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.startup ? "start-up" : "from a table") << " word " << c.profileWord
                                    << " byte " << int(c.platformByte) << (c.hooks ? "" : " without hooks"));
    cGUIMainMenuObject::sAppHooks hooks;
    if (c.hooks) {
      hooks.offerPromotion = &HookCalls::offer;
      hooks.platformDisplayByte = &HookCalls::platformByte;
    }
    const cGUIMainMenuObject::sAppHooks previous = cGUIMainMenuObject::SetAppHooks(hooks);
    HookCalls::offers = 0;
    HookCalls::byte = c.platformByte;
    userProfile.flags.SetWord(c.profileWord, 0);
    gAVCHandler.Init(c.flagBefore ? 1u : 0u, 0);
    cGUIMainMenuObject host(c.startup);
    load(host, "main_menu_test.cfg");
    EXPECT_EQ(HookCalls::offers, c.hooks ? 1 : 0);
    EXPECT_EQ(gAVCHandler.GetFlag(), c.flagAfter);
    EndStartUpPopUps();
    host.removeFrom();
    host.destroy();
    cGUIMainMenuObject::SetAppHooks(previous);
  }
  userProfile.flags.SetWord(savedWord, 0);
  gAVCHandler.Init(0, 0);
}

TEST_F(GUIMainMenuObjectGl, ComingBackFromATableDoesNotLoadTheDefaultLayersAgain) {
  cLOMDefaultLayersHolder& defaults = holder->GetDefaultLayers();
  {
    cGUIMainMenuGameFlowObject first(nullptr, nullptr, false);
    EXPECT_TRUE(first.LoadsItself());
    EXPECT_EQ(first.GetHolder(), &defaults) << "not posted yet: this one loads them";
    first.addTo(holder->loads);
    Jy::bitmapRepository.loadTextures_(nullptr, false);
    first.initialize(holder->uploads);
    first.upload();
    first.postInitialize();
    EXPECT_EQ(EndStartUpPopUps().size(), 1u);
    EXPECT_TRUE(defaults.IsPosted());
    const std::int32_t layers = defaults.GetLayers().count;
    ASSERT_NE(first.GetHost(), nullptr);
    EXPECT_FALSE(first.GetHost()->IsStartup());
    first.removeFrom();
    first.destroy();
    EXPECT_EQ(first.GetHost(), nullptr);
    // The default layers stay in the GUI root.
    EXPECT_TRUE(defaults.IsPosted());
    EXPECT_EQ(defaults.GetLayers().count, layers);
  }
  cGUIMainMenuGameFlowObject again(nullptr, nullptr, false);
  EXPECT_EQ(again.GetHolder(), nullptr) << "the default layers are posted already";
  cGUIMainMenuObject* loaded = new cGUIMainMenuObject(true);
  cGUIMainMenuGameFlowObject handed(loaded, &defaults, true);
  EXPECT_FALSE(handed.LoadsItself());
  EXPECT_EQ(handed.GetHost(), loaded);
}

}  // namespace

// The screen layer on the generated GUI packages, owned by a menu host as
// the program's are: its backgrounds by orientation, spots, the
// deactivation for a turn, keys and drawing.
#include "menu/layers/LOMScreenLayer.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "gui/ConfigSerializer.h"
#include "gui/GUI.h"
#include "gui/input/GUIButtonEvent.h"
#include "jy/core/Config.h"
#include "jy/core/TypeInfo.h"
#include "jy/load/LoadRepository.h"
#include "jy/load/UploadRepository.h"
#include "jy/render/BitmapRepository.h"
#include "jy/render/Graphics.h"
#include "jy/scene/Camera.h"
#include "jy/scene/Scene.h"
#include "menu/LOMGUIParamHolder.h"
#include "menu/LOMMenuObject.h"
#include "menu/layers/BasicGUILayer.h"
#include "menu/layers/LOMScreenLayerHandler.h"
#include "tests/jy/render/GlFixture.h"
#include "tests/menu/layers/PackageHolder.h"

namespace {

// A screen whose activation can be held back; it takes every button.
class HeldScreen : public GUI::cGUIScreenHandler {
 public:
  // Shared by every HeldScreen in the process, so SetUp resets it before each test.
  static inline bool sHold = false;
  // Returning false keeps the screen in its activation state, which is how the rotation test holds
  // a deactivation back.
  bool OnActivate(float) override { return !sHold; }
  // Records every button code it is given and claims it, so the key test can see which events
  // passed the layer's filtering.
  bool OnButtonEvent(GUI::sButtonEventData& event) override {
    buttons.push_back(event.button);
    return true;
  }
  // Counts draw passes; the flag-word test zeroes this before each case and compares it to the
  // expected pass count.
  void OnRender() override { ++renders; }
  std::vector<std::int32_t> buttons;
  int renders = 0;
};

// The tests' chrome: screens from the entries' "Movie", and a record of
// what the layer asked.
class cTestScreenChrome : public cLOMScreenLayerHandler {
  RTI_DECLARE_CLASS(cTestScreenChrome)

 public:
  // Builds each screen from one configuration entry, with a fresh HeldScreen as its handler. The
  // screen's movie name comes from the entry's "Movie" text, or is empty when the entry has none.
  void CreateScreen(const Jy::ConfigNode& node, cConfigSerializer*) override {
    const Jy::ConfigValue* movie = node.value.structure->findConfigValue("Movie");
    const Jy::PureString name =
        movie != nullptr ? Jy::PureString(movie->textBytes, movie->textLength) : Jy::PureString();
    mLayer->AddScreen(new GUI::cGUIScreen(new HeldScreen, node.name, name, mLayer));
  }
  // The layer hands its current background movie here on activation; the last entry shows which
  // orientation was chosen.
  void SetMovie(cGUIJYMovie* movie) override { movies.push_back(movie); }
  // Stores each activation's flag word in order, e.g. {0, 128} after two activations.
  void Activate(std::uint32_t flags) override { activations.push_back(flags); }
  void Deactivated() override { ++deactivations; }

  std::vector<cGUIJYMovie*> movies;
  std::vector<std::uint32_t> activations;
  int deactivations = 0;
};

RTI_DEFINE_CLASS(cTestScreenChrome)
void cTestScreenChrome::InitClass(cClassRTIBase* rti, cTestScreenChrome*) {
  // Registers the chrome class with cLOMScreenLayerHandler as its parent, so the class registry
  // treats it as a screen-layer handler.
  RTI_ADD_PARENT(rti, cLOMScreenLayerHandler);
}

class LOMScreenLayerTest : public MenuTest::PackageGlFixture {
 protected:
  LOMScreenLayerTest() : MenuTest::PackageGlFixture(16) {}
  void SetUp() override {
    MenuTest::PackageGlFixture::SetUp();
    if (HasFatalFailure()) return;
    // The test configuration gives exactly two screen layers: the first has both a landscape and a
    // portrait movie; the second has no landscape movie of its own.
    host = MenuTest::LoadHost(*holder, "screen_layer_test.cfg");
    ASSERT_EQ(host->GetLayers().count, 2);
    layer = static_cast<cLOMScreenLayer*>(host->GetLayers()[0].get());
    fixed = static_cast<cLOMScreenLayer*>(host->GetLayers()[1].get());
    HeldScreen::sHold = false;
  }
  void TearDown() override {
    // The host owns both layers, so unloading it is the only cleanup they need.
    MenuTest::UnloadHost(host);
    MenuTest::PackageGlFixture::TearDown();
  }

  static cTestScreenChrome& chrome(cLOMScreenLayer& of) {
    // Holds only for layers whose handler the configuration made as cTestScreenChrome.
    return *static_cast<cTestScreenChrome*>(of.GetHandler());
  }
  static HeldScreen& screen(cLOMScreenLayer& of, const char* name) {
    return *static_cast<HeldScreen*>(of.GetScreenByName(name)->GetHandler());
  }
  void frames(cLOMScreenLayer& of, int count) {
    for (int i = 0; i < count; ++i) of.Process(1.0f / 60.0f);
  }
  // Width over height of the camera the layer's scene draws through.
  float cameraAspect() const {
    // Valid only while the layer is active; deactivation clears the scene's explicit camera to
    // null.
    const auto* camera = static_cast<const Jy::Fp::OrthoCamera*>(host->GetScene()->explicitCamera);
    const Jy::Fp::OrthoFrustum& f = camera->orthoFrustum;
    return (f.right - f.left) / (f.top - f.bottom);
  }

  std::unique_ptr<cLOMMenuObject> host;
  cLOMScreenLayer* layer = nullptr;
  cLOMScreenLayer* fixed = nullptr;
};

TEST_F(LOMScreenLayerTest, TheHostsSceneAndTheMainScreenLayerInterface) {
  EXPECT_EQ(layer->mScene, host->GetScene());
  const cObjectPtr found =
      cObjectPtr(layer, layer->GetClass()).GetInterface(&cLOMScreenLayerInterface::s_ClassRTI);
  ASSERT_NE(found.mObject, nullptr);
  auto* view = static_cast<cLOMScreenLayerInterface*>(found.mObject);
  EXPECT_TRUE(view->IsMainScreenLayer());
  EXPECT_EQ(view->GetLandscapeMovie().get(), layer->GetLandscapeMovie().get());
  EXPECT_EQ(view->GetPortraitMovie().get(), layer->GetPortraitMovie().get());
  // The main layer's two orientation movies are distinct objects, which lets the activation test
  // tell from the background which one was picked.
  EXPECT_NE(layer->GetLandscapeMovie().get(), layer->GetPortraitMovie().get());
  EXPECT_EQ(fixed->GetLandscapeMovie().get(), fixed->GetBackgroundMovie().get())
      << "no landscape movie of its own";
  // A bare interface object reports no main layer and no background, the defaults a layer without
  // overrides would give.
  cLOMScreenLayerInterface plain;
  EXPECT_FALSE(plain.IsMainScreenLayer());
  EXPECT_EQ(plain.GetBackgroundMovie().get(), nullptr);
}

TEST_F(LOMScreenLayerTest, ActivationShowsTheOrientationsBackgroundAndFitsTheCamera) {
  // Orientation 3 counts as portrait, as orientation 1 does in the rotation test below.
  holder->orientation = 3;
  layer->Activate("Main", 0);
  EXPECT_EQ(layer->GetActivationState(), cLOMScreenLayer::kRunning);
  EXPECT_EQ(layer->GetBackgroundMovie().get(), layer->GetPortraitMovie().get());
  EXPECT_TRUE(layer->GetPortraitMovie()->IsShown());
  EXPECT_FALSE(layer->GetLandscapeMovie()->IsShown());
  EXPECT_EQ(chrome(*layer).movies.back(), layer->GetPortraitMovie().get());
  EXPECT_EQ(chrome(*layer).activations, (std::vector<std::uint32_t>{0}));
  ASSERT_NE(host->GetScene()->explicitCamera, nullptr);
  // The 64 x 32 display gives a width-to-height ratio of 64 / 32 = 2.
  EXPECT_NEAR(cameraAspect(), 2.0f, 1e-4f) << "fitted to the 64 x 32 display";
  EXPECT_TRUE(layer->IsCursorShown());

  // Out, and in again in landscape.
  layer->Deactivate(0);
  // Deactivation finishes over the frame steps, not in the call; after three frames the camera is
  // cleared and the cursor hidden.
  frames(*layer, 3);
  EXPECT_FALSE(layer->IsActive());
  EXPECT_FALSE(layer->GetPortraitMovie()->IsShown());
  EXPECT_FALSE(layer->IsCursorShown());
  EXPECT_EQ(host->GetScene()->explicitCamera, nullptr);
  holder->orientation = 0;
  // The flag word 128 reaches the chrome unchanged, as the recorded list below shows.
  layer->Activate("Main", 128);
  EXPECT_EQ(layer->GetBackgroundMovie().get(), layer->GetLandscapeMovie().get());
  EXPECT_TRUE(layer->GetLandscapeMovie()->IsShown());
  EXPECT_EQ(chrome(*layer).movies.back(), layer->GetLandscapeMovie().get());
  EXPECT_EQ(chrome(*layer).activations, (std::vector<std::uint32_t>{0, 128}));
  ASSERT_NE(host->GetScene()->explicitCamera, nullptr);
}

TEST_F(LOMScreenLayerTest, WithoutOrientationSupportTheBackgroundMovieAlwaysShows) {
  holder->orientation = 3;
  // The second layer has no portrait movie, yet one is checked below and shown to stay hidden;
  // with orientation 3 its background is still its landscape movie.
  fixed->Activate("Only", 0);
  EXPECT_TRUE(fixed->GetBackgroundMovie()->IsShown());
  EXPECT_FALSE(fixed->GetPortraitMovie()->IsShown());
  EXPECT_EQ(fixed->GetBackgroundMovie().get(), fixed->GetLandscapeMovie().get());
}

TEST_F(LOMScreenLayerTest, SpotsHaveOneHolderAtATime) {
  int a = 0;
  int b = 0;
  using Lock = bool (cLOMScreenLayer::*)(void*);
  using Unlock = void (cLOMScreenLayer::*)(void*);
  using Holder = void* (cLOMScreenLayer::*)() const;
  struct Spot {
    Lock lock;
    Unlock unlock;
    Holder holder;
  };
  const Spot spots[] = {
      {&cLOMScreenLayer::LockRightMenuSpot, &cLOMScreenLayer::UnlockRightMenuSpot,
       &cLOMScreenLayer::GetRightMenuSpotHolder},
      {&cLOMScreenLayer::LockInfoPaneSpot, &cLOMScreenLayer::UnlockInfoPaneSpot,
       &cLOMScreenLayer::GetInfoPaneSpotHolder},
      {&cLOMScreenLayer::LockScreen, &cLOMScreenLayer::UnlockScreen, &cLOMScreenLayer::GetScreenLockHolder},
  };
  for (const Spot& spot : spots) {
    // A holder may lock a spot again; a second holder is refused until the first unlocks.
    EXPECT_TRUE((layer->*spot.lock)(&a));
    EXPECT_TRUE((layer->*spot.lock)(&a)) << "again by its holder";
    EXPECT_FALSE((layer->*spot.lock)(&b));
    (layer->*spot.unlock)(&b);
    EXPECT_EQ((layer->*spot.holder)(), &a) << "another's unlock is ignored";
    (layer->*spot.unlock)(&a);
    EXPECT_EQ((layer->*spot.holder)(), nullptr);
    // Each spot ends this loop held by b, so the call below has something to free.
    EXPECT_TRUE((layer->*spot.lock)(&b));
  }
  // Ready for a turn at once: every spot is free again.
  layer->BeReadyForOrientationChangeNow();
  for (const Spot& spot : spots) EXPECT_EQ((layer->*spot.holder)(), nullptr);
}

TEST_F(LOMScreenLayerTest, ADeactivationForATurnWaitsForAnActivatingScreen) {
  // Main will stay in its activation state until this flag is cleared.
  HeldScreen::sHold = true;
  layer->Activate("Main", 0);
  frames(*layer, 2);
  GUI::cGUIScreen* main = layer->GetScreenByName("Main");
  ASSERT_EQ(main->GetState(), GUI::cGUIScreen::kActivation);
  // A rotation request while a screen is still activating does not cut it short; the layer waits
  // in kDeactivatingForRotation.
  layer->PrepareForOrientationChange();
  frames(*layer, 3);
  EXPECT_EQ(layer->GetActivationState(), cLOMScreenLayer::kDeactivatingForRotation);
  EXPECT_EQ(main->GetState(), GUI::cGUIScreen::kActivation) << "not cut short";
  EXPECT_FALSE(layer->IsReadyForOrientationChange());

  HeldScreen::sHold = false;
  // Once Main can finish activating, the pending deactivation runs and the chrome sees it once.
  frames(*layer, 3);
  EXPECT_EQ(layer->GetActivationState(), cLOMScreenLayer::kDeactivated);
  EXPECT_TRUE(layer->IsReadyForOrientationChange());
  EXPECT_FALSE(main->IsActive());
  // The layer remembers kReactivation as the flag word for the next activation after the turn.
  EXPECT_EQ(layer->GetActivationFlags(), cLOMScreenLayer::kReactivation);
  EXPECT_EQ(chrome(*layer).deactivations, 1);

  // The turn: the portrait background, the same screen again.
  layer->ChangeOrientation(1);
  EXPECT_EQ(layer->GetActivationState(), cLOMScreenLayer::kRunning);
  EXPECT_EQ(layer->GetBackgroundMovie().get(), layer->GetPortraitMovie().get());
  EXPECT_TRUE(main->IsActive());
  EXPECT_EQ(chrome(*layer).activations.back(), cLOMScreenLayer::kReactivation);
}

TEST_F(LOMScreenLayerTest, KeyTwelveReachesTheCurrentScreen) {
  GUI::cGUIKeyboardEventDispatcher& keys = *holder->GetKeyEventHandlersRoot();
  const std::int32_t before = keys.GetHandlerCount();
  layer->Activate("Main", 0);
  frames(*layer, 2);
  ASSERT_EQ(layer->GetScreenByName("Main")->GetState(), GUI::cGUIScreen::kActive);
  // An active screen adds one key handler to the holder's dispatcher, and deactivation removes it.
  EXPECT_EQ(keys.GetHandlerCount(), before + 1);
  GUI::sButtonEventData back;
  back.button = 12;
  GUI::sButtonEventData other;
  other.button = 3;
  EXPECT_TRUE(keys.OnKeyEvent(back));
  // Through the key path only button 12 is passed on; 3 is refused and never reaches the screen.
  EXPECT_FALSE(keys.OnKeyEvent(other));
  EXPECT_EQ(screen(*layer, "Main").buttons, (std::vector<std::int32_t>{12}));
  // Buttons other than keys reach the screen whatever their code.
  EXPECT_TRUE(layer->OnButtonEvent(other));
  EXPECT_EQ(screen(*layer, "Main").buttons, (std::vector<std::int32_t>{12, 3}));

  layer->Deactivate(0);
  frames(*layer, 3);
  EXPECT_EQ(keys.GetHandlerCount(), before) << "the layer's key handler left with it";
}

TEST_F(LOMScreenLayerTest, FlagWordsAndRenderTargetsChooseTheScreenPasses) {
  layer->Activate("Main", 0);
  frames(*layer, 2);
  struct Case {
    std::int32_t flags;
    bool toPrimary;
    bool toSecondary;
    int passes;
  };
  // Traced outcomes: 0x85 draws once to the primary target, but 0x81, which lacks 0x04, does not,
  // and neither does 0x04 alone. 0x109 draws only with the secondary target on. 0x18D carries both
  // words and draws twice, and 0x800 draws nothing.
  const Case cases[] = {
      {0x85, true, false, 1},  {0x81, true, false, 0},  {0x04, true, false, 0}, {0x85, false, false, 0},
      {0x109, false, true, 1}, {0x109, true, false, 0}, {0x18D, true, true, 2}, {0x800, true, true, 0},
  };
  for (const Case& c : cases) {
    // The render targets are public fields, set directly for each case before rendering through
    // the flagged-render interface.
    layer->mRenderToPrimary = c.toPrimary;
    layer->mRenderToSecondary = c.toSecondary;
    HeldScreen& main = screen(*layer, "Main");
    main.renders = 0;
    const cObjectPtr found = cObjectPtr(layer, layer->GetClass())
                                 .GetInterface(&cLOMGUIFlaggedRenderableLayerInterface::s_ClassRTI);
    ASSERT_NE(found.mObject, nullptr);
    static_cast<cLOMGUIFlaggedRenderableLayerInterface*>(found.mObject)->Render(c.flags);
    EXPECT_EQ(main.renders, c.passes) << std::hex << c.flags << " " << c.toPrimary << c.toSecondary;
  }
}

TEST_F(LOMScreenLayerTest, TheHostDrawsTheBackgroundOnceTheLayerIsActive) {
  // The middle pixel of the host's GUI scene drawn over black.
  auto draw = [&] {
    GUI::gGUI.PreRender();
    host->prerender();
    graphics->lock();
    graphics->setViewport(0, 0, 16, 16);
    // Depth writes are turned on in GL and in the context's record together, so glClear also
    // clears depth and the context's state matches GL.
    glDepthMask(GL_TRUE);
    context->depthWritesEnabled = true;
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    host->RenderSceneToPrimary();
    unsigned char rgba[4] = {};
    // Reads the centre pixel of the 16 x 16 viewport and packs it as 0xRRGGBB, with blue in the
    // low byte.
    glReadPixels(8, 8, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return std::uint32_t{rgba[0]} << 16 | std::uint32_t{rgba[1]} << 8 | rgba[2];
  };
  // Before activation no background movie is shown, so the cleared black stays.
  EXPECT_EQ(draw(), 0u) << "nothing shown before the activation";
  layer->Activate("Main", 0);
  frames(*layer, 2);
  const std::uint32_t shown = draw();
  // The panel's blue (30, 40, 140) fills the middle.
  EXPECT_GT(shown & 0xFF, 100u) << std::hex << shown;
  EXPECT_LT(shown >> 16, 80u) << std::hex << shown;
}

}  // namespace

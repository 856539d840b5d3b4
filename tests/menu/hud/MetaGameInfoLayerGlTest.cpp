// The race info layer over the running table: it follows the HUD's shown
// and hidden events, shows its labels only on a large display size class
// while the display shows or a game runs, and counts the time down.

#include "menu/hud/MetaGameInfoLayer.h"

#include <memory>

#include <gtest/gtest.h>

#include "gui/components/Labels.h"
#include "gui/movie/GUIJYMovieNode.h"
#include "jy/render/BitmapRepository.h"
#include "shell/StringTable.h"
#include "table/MetaGame.h"
#include "table/PlayTable.h"
#include "tests/menu/hud/RaceMetaGame.h"
#include "tests/menu/layers/PackageHolder.h"

namespace {

using HudTest::Race;

// Each Process call below advances the layer by one sixtieth of a second.
constexpr float kFrame = 1.0f / 60.0f;

class MetaGameInfoLayerGlTest : public MenuTest::PackageGlFixture {
 protected:
  MetaGameInfoLayerGlTest() : MenuTest::PackageGlFixture(8) {}

  void SetUp() override {
    PackageGlFixture::SetUp();
    // A fatal failure in the base fixture leaves layer null, so TearDown skips Destroy.
    if (HasFatalFailure()) return;
    // The display size class comes from the operator menu's display while
    // a script shows one: a way to set it without a profile.
    host.operatorMenuMode = operatorMenuScriptDisplay;
    // A fractional time checks the rounding of the seconds shown: 125.4 becomes 125 and, later,
    // 64.6 becomes 65.
    race.timeLeft = 125.4f;
    // Size class 3 counts as large (IsLargeDisplay holds for any class above 1), so the labels can
    // show.
    setSize(3);
    layer = new cMetaGameInfoLayer(Jy::PureString("MetaGameLayer1"), 2, &host, &race);
    GUI::gGUI.AddGUILayer(layer);
    layer->Initialize(holder->loads, &GUI::gGUI.GetGraphicsLib());
    // Bitmaps are loaded between the layer's Initialize and PostInitialize, in the order this
    // fixture keeps.
    Jy::bitmapRepository.loadTextures_(nullptr, false);
    layer->PostInitialize();
  }
  void TearDown() override {
    if (layer != nullptr) layer->Destroy();
    layer = nullptr;
    PackageGlFixture::TearDown();
  }

  void setSize(std::int32_t sizeClass) { host.operatorMenuDisplaySize = sizeClass; }
  // Id 0 picks the penalty label and any other id the goal label; a label counts as shown only if
  // its node exists and is both shown and visible.
  bool labelShown(std::int32_t id) const {
    cGUIJYMovieNode* root = layer->GetMovie()->GetRoot();
    const cGUIJYMovieNode* node =
        root != nullptr
            ? root->GetNode(Jy::PureString(id == 0 ? "Root.MultiplayPenalty" : "Root.MultiplayGoal"))
            : nullptr;
    return node != nullptr && node->IsShown() && node->IsVisible();
  }

  PlayTable host{nullptr};
  Race race;
  cMetaGameInfoLayer* layer = nullptr;
};

TEST_F(MetaGameInfoLayerGlTest, TheLayerFollowsTheHudEvents) {
  EXPECT_FALSE(layer->IsActive()) << "inactive until the HUD first shows";
  holder->InGameGUIActivatedEvent.Trigger();
  EXPECT_TRUE(layer->IsActive());
  EXPECT_TRUE(layer->GetMovie()->IsShown());
  holder->InGameGUIDeactivatedEvent.Trigger();
  EXPECT_FALSE(layer->IsActive()) << "the pause menu hides it";
  EXPECT_FALSE(layer->GetMovie()->IsShown());
  holder->InGameGUIActivatedEvent.Trigger();
  EXPECT_TRUE(layer->GetMovie()->IsShown());
  // Once destroyed, activation no longer makes the layer active, while a deactivation still leaves
  // its movie hidden.
  layer->Destroy();
  holder->InGameGUIDeactivatedEvent.Trigger();
  EXPECT_FALSE(layer->GetMovie()->IsShown());
  holder->InGameGUIActivatedEvent.Trigger();
  EXPECT_FALSE(layer->IsActive()) << "destroyed, it hears no more events";
}

TEST_F(MetaGameInfoLayerGlTest, TheLabelsShowOnlyOnALargeDisplayThatShowsOrWhileAGameRuns) {
  struct Case {
    std::int32_t size;
    bool dotMatrixVisible;
    bool gameRunning;
    bool shown;
  };
  // Size 1 hides the labels even with the display and a game on; at size 2 they show while the
  // display shows, and without it only while a game runs.
  const Case cases[] = {
      {1, true, true, false},   {2, true, false, true}, {3, true, true, true},
      {2, false, false, false}, {2, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << " " << c.dotMatrixVisible << " " << c.gameRunning);
    setSize(c.size);
    host.dotMatrixVisible = c.dotMatrixVisible;
    host.gameRunning = c.gameRunning;
    holder->InGameGUIActivatedEvent.Trigger();
    // Three frames give the layer time to apply the new size class and host state before the
    // check.
    for (int i = 0; i < 3; ++i) layer->Process(kFrame);
    EXPECT_EQ(layer->IsShown(), c.shown);
    EXPECT_EQ(labelShown(0), c.shown);
    EXPECT_EQ(labelShown(1), c.shown);
    EXPECT_EQ(layer->IsLargeDisplay(), c.size > 1);
    // Each case ends deactivated, so the next case's activation starts from a hidden layer.
    holder->InGameGUIDeactivatedEvent.Trigger();
  }
}

TEST_F(MetaGameInfoLayerGlTest, ShownLabelsCountTheTimeDownAndComeBackWithFreshTexts) {
  holder->InGameGUIActivatedEvent.Trigger();
  layer->Process(kFrame);
  EXPECT_EQ(layer->GetTexts().GetLastSeconds(), 125);
  race.timeLeft = 64.6f;
  layer->Process(kFrame);
  EXPECT_EQ(layer->GetTexts().GetLastSeconds(), 65);
  setSize(1);
  race.timeLeft = 30.0f;
  // Size class 1 hides the labels, so 30 is not written and the last seconds stay at 65.
  layer->Process(kFrame);
  EXPECT_FALSE(layer->IsShown());
  EXPECT_EQ(layer->GetTexts().GetLastSeconds(), 65) << "hidden labels are not rewritten";
  setSize(2);
  layer->Process(kFrame);
  EXPECT_TRUE(layer->IsShown());
  EXPECT_TRUE(layer->GetTexts().AreTextsSet());
  // The first frame back sets fresh texts; the frame after it writes the current 30 seconds.
  layer->Process(kFrame);
  EXPECT_EQ(layer->GetTexts().GetLastSeconds(), 30) << "rebuilt, then counting again";
}

}  // namespace

// The panes' dials: the option list follows the panes with something to
// show, the default dial slides panes between the dummy spaces and sounds
// only when fast, the movie-driven dial sounds at any speed and colours its
// marks from the colour table.
#include <gtest/gtest.h>

#include <cstring>

#include "gui/input/GUIButtonEvent.h"
#include "gui/movie/GUIJYModelNode.h"
#include "jy/scene/EffectMaterial.h"
#include "jy/scene/Space.h"
#include "tests/menu/MenuSounds.h"
#include "tests/menu/infopane/InfoPaneFixture.h"

namespace InfoPaneTest {
namespace {

// Two layers from one configuration are used: probe runs the default dial and jya the movie-driven
// dial.
class InfoPaneDialTest : public Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    if (HasFatalFailure()) return;
    Load("info_pane_test_layers.cfg");
    probe = Layer("InfoPaneProbe");
    jya = Layer("InfoPaneJYA");
    ASSERT_NE(probe, nullptr);
    ASSERT_NE(jya, nullptr);
  }
  void TearDown() override {
    MenuTest::MenuSounds::Silence();
    Fixture::TearDown();
  }
  // True while either page-turn slot, forward or back, is playing.
  static bool PageTurnPlaying() {
    return gGUISFX.IsSFXPlaying(gGUISFX.GetSlot(cGUISFX::SlotPage)) ||
           gGUISFX.IsSFXPlaying(gGUISFX.GetSlot(cGUISFX::SlotPageBack));
  }
  // Waits, with Until's default bound, until the layer is idle.
  bool Rests(cInfoPaneLayer* layer) {
    return Until([&] { return layer->GetState() == cInfoPaneLayer::kIdle; });
  }
  // Reads the translation from elements 12–14 of the world matrix.
  static Jy::Point3_float Position(Jy::Fp::Transformable* space) {
    const Jy::Matrix_float& m = space->worldMatrix();
    return {m.m[12], m.m[13], m.m[14]};
  }
  // The "color" of a material as red, green, blue bytes.
  static std::uint32_t Color(const cGUIJYMovieNodeOwner& node) {
    Jy::EffectMaterial* material = node.AsMaterial(0);
    if (material == nullptr) return 0xFFFFFFFFu;
    const std::int32_t index = material->findParameterIndexByName(Jy::PureString("color"));
    if (index < 0) return 0xFFFFFFFFu;
    float rgb[3] = {};
    std::memcpy(rgb, material->parameters[index].value, sizeof rgb);
    const auto byte = [](float v) { return static_cast<std::uint32_t>(v * 255.0f + 0.5f); };
    return byte(rgb[0]) << 16 | byte(rgb[1]) << 8 | byte(rgb[2]);
  }

  cInfoPaneLayer* probe = nullptr;
  cInfoPaneLayer* jya = nullptr;
};

TEST_F(InfoPaneDialTest, APaneTurningInvalidLeavesAtTheNextUpdateTheFocusedKeepsItsOption) {
  ASSERT_TRUE(Show(probe));
  cInfoPaneDialSwitchBase* dial = probe->GetDial();
  EXPECT_EQ(dial->GetOptionNum(), 3);
  // Each valid pane sets its own bit in the option mask, so three valid panes give bits 0–2.
  EXPECT_EQ(dial->GetOptionMask(), 0b111u);
  Probe(probe, 2)->valid = false;
  Frames(1);
  EXPECT_EQ(dial->GetOptionNum(), 2);
  EXPECT_EQ(dial->FindOption(probe->GetPanes()[2]), -1);
  EXPECT_EQ(dial->GetOptionMask(), 0b011u);
  // The option centres close up: one width each from the start.
  const float w = dial->GetOptionInfo(0).size;
  ASSERT_GT(w, 0.0f);
  // The first option's centre is half a width from the start, so the second's is at 1.5 widths and
  // two options span two widths.
  EXPECT_FLOAT_EQ(dial->GetOptionInfo(1).centre, 1.5f * w);
  EXPECT_FLOAT_EQ(dial->GetPeriod(), 2.0f * w);
  Probe(probe, 2)->valid = true;
  // Pane 0 drops its icon override while pane 2 returns, yet the focus and the dial position stay
  // on pane 0.
  Probe(probe, 0)->iconOverride = false;
  Frames(1);
  EXPECT_EQ(dial->GetOptionNum(), 3);
  EXPECT_EQ(probe->GetFocusedPane(), probe->GetPanes()[0]);
  EXPECT_FLOAT_EQ(dial->GetPosition(), dial->GetOptionInfo(0).centre) << "the dial stays on the focused pane";
}

TEST_F(InfoPaneDialTest, OneWidthRightStandsAtTheRightDummyOneLeftAtTheLeft) {
  ASSERT_TRUE(Show(probe));
  cInfoPane* pane = Probe(probe, 1);
  GUI::cGUIScreen* screen = probe->GetPanes()[1];
  screen->Activate(cInfoPane::kModeDial);  // placed on the main space, as the dial shows it
  cGUIJYModelNode* root = cGUIJYModelNode::AsModelNode(screen->GetMovie()->GetRoot());
  ASSERT_NE(root, nullptr);
  auto* dial = static_cast<cProbeDefaultDial*>(probe->GetDial());
  const float w = dial->GetOptionInfo(0).size;
  // Describes pane 1 as the visible option at its own centre, and each case moves the dial by the
  // given offset.
  cDialSwitchBaseComponent::sVisibleOption visible;
  visible.index = 1;
  visible.size = w;
  visible.position = dial->GetOptionInfo(1).centre;
  const struct {
    float offset;
    Jy::Fp::Transformable* space;
  } cases[] = {
      {w, probe->GetDummySpaceRight()}, {-w, probe->GetDummySpaceLeft()}, {0.0f, probe->GetDummySpaceMain()}};
  for (const auto& c : cases) {
    ASSERT_NE(c.space, nullptr);
    // The dial position passed is the option's centre minus the offset, so the pane lands one
    // width right, one width left or centred.
    dial->UpdateVisibleOption(visible, c.offset, visible.position - c.offset);
    root->ValidateWorldMatrix();
    const Jy::Point3_float at = Position(root->GetRootSpace());
    const Jy::Point3_float want = Position(c.space);
    EXPECT_NEAR(at.x, want.x, 0.02f) << "offset " << c.offset;
    EXPECT_NEAR(at.y, want.y, 0.02f) << "offset " << c.offset;
  }
  EXPECT_FALSE(pane->UsesJYA());
}

TEST_F(InfoPaneDialTest, TheDefaultDialSoundsOnlyAboveSpeedFifteen) {
  MenuTest::MenuSounds sounds({"lapozas02", "lapozas02r"});
  ASSERT_TRUE(Show(probe));
  auto* dial = static_cast<cProbeDefaultDial*>(probe->GetDial());
  const float w = dial->GetOptionInfo(0).size;
  const struct {
    float speed;
    bool sounds;
  } cases[] = {{10.0f, false}, {-14.9f, false}, {16.0f, true}, {-30.0f, true}};
  std::int32_t target = 1;
  for (const auto& c : cases) {
    MenuTest::MenuSounds::Silence();
    dial->SetSpeed(c.speed);
    dial->SetClickPending(true);
    cDialSwitchBaseComponent::sVisibleOption visible;
    visible.index = target;
    visible.size = w;
    visible.position = dial->GetOptionInfo(target).centre;
    dial->UpdateVisibleOption(visible, 0.0f, visible.position);
    EXPECT_EQ(probe->GetFocusedPane(), probe->GetPanes()[target]) << c.speed;
    EXPECT_EQ(PageTurnPlaying(), c.sounds) << c.speed;
    EXPECT_EQ(dial->IsClickPending(), !c.sounds) << c.speed;
    // The target alternates between panes 1 and 2, so every case really changes the focus.
    target = target == 1 ? 2 : 1;
  }
}

TEST_F(InfoPaneDialTest, TheMovieDialSoundsAtAnySpeedWhileTurning) {
  MenuTest::MenuSounds sounds({"lapozas02", "lapozas02r"});
  ASSERT_TRUE(Show(jya));
  EXPECT_FALSE(PageTurnPlaying());
  GUI::sButtonEventData next;
  next.button = 29;
  // The layer must report the button as handled for the dial to start turning.
  ASSERT_TRUE(jya->OnButtonEvent(next));
  ASSERT_TRUE(Until([&] { return PageTurnPlaying(); }, 120)) << "the focus change sounds";
  ASSERT_TRUE(Rests(jya));
  EXPECT_EQ(jya->GetFocusedPane(), jya->GetPanes()[1]);
}

TEST_F(InfoPaneDialTest, TheMovieDialParksPanesOnItsPagesAndColoursByIndex) {
  // The holder's colour list is rewritten in place through a const_cast, so the dial reads these
  // three colours.
  auto* holderColors = const_cast<Jy::DynamicArray<std::int32_t>*>(&holder->GetColors());
  holderColors->removeAll();
  for (const std::int32_t c : {0xFF0000, 0x00FF00, 0x0000FF}) holderColors->add(c);
  // With pane 0 invalid, pane 1 is focused and there are two options. Colours are chosen modulo
  // min(3, 2) = 2. At rest with index 1, material 0 takes colour (1+0)%2 = 1, which is green, and
  // material 1 takes (1+1)%2 = 0, which is red.
  Probe(jya, 0)->valid = false;
  ASSERT_TRUE(Show(jya));
  auto* dial = static_cast<cInfoPaneJYADialSwitch*>(jya->GetDial());
  EXPECT_EQ(dial->GetPageSpaces().count, 3);
  ASSERT_EQ(dial->GetColorMaterialCount(), 2);
  ASSERT_EQ(jya->GetFocusedPane(), jya->GetPanes()[1]) << "the first valid pane";
  // At rest: by the focused pane's index among all panes (1), modulo the
  // smaller of 3 colours and 2 options.
  EXPECT_EQ(Color(dial->GetColorMaterial(0)), 0x00FF00u);
  EXPECT_EQ(Color(dial->GetColorMaterial(1)), 0xFF0000u);
  // While turning: by the option index of the first visible option (0 for
  // pane 1, which stands first on the dial).
  dial->SetColors(0);
  EXPECT_EQ(Color(dial->GetColorMaterial(0)), 0xFF0000u);
  EXPECT_EQ(Color(dial->GetColorMaterial(1)), 0x00FF00u);
  dial->SetColors(-1);
  // SetColors(-1) gives a remainder of 1, not -1, so material 0 takes colour 1, which is green.
  EXPECT_EQ(Color(dial->GetColorMaterial(0)), 0x00FF00u) << "a non-negative remainder";
  cGUIJYModelNode* root = cGUIJYModelNode::AsModelNode(jya->GetFocusedPane()->GetMovie()->GetRoot());
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->GetPositionDummy(), dial->GetPageSpaces()[0]) << "the focused pane on the first page";
}

TEST_F(InfoPaneDialTest, SetColorsWithoutColoursOrOptionsDoesNothing) {
  auto* holderColors = const_cast<Jy::DynamicArray<std::int32_t>*>(&holder->GetColors());
  // With the colour list emptied, SetColors must leave the materials' colours as they were.
  holderColors->removeAll();
  ASSERT_TRUE(Show(jya));
  auto* dial = static_cast<cInfoPaneJYADialSwitch*>(jya->GetDial());
  ASSERT_EQ(dial->GetColorMaterialCount(), 2);
  const std::uint32_t before = Color(dial->GetColorMaterial(0));
  dial->SetColors(1);
  EXPECT_EQ(Color(dial->GetColorMaterial(0)), before);
}

}  // namespace
}  // namespace InfoPaneTest

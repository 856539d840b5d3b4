// The chrome's shortcut prompts on the menu widgets' movie: sized to their
// caption with or without an icon, shifted for the icon when placed, hit
// only across the caption, laid out again when set up while shown, and
// placed in a row by a linear layout.
#include "menu/widgets/ShortcutButton.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gui/GUI.h"
#include "gui/font/RenderableTextObject.h"
#include "gui/input/GUITouchEvent.h"
#include "gui/layout/GUILayout.h"
#include "gui/movie/GUIJYModelNode.h"
#include "gui/movie/GUIJYMovie.h"
#include "jy/scene/Scene.h"
#include "jy/scene/Space.h"
#include "menu/layers/LayerMovies.h"
#include "shell/StringTable.h"
#include "tests/menu/MenuGlFixture.h"
#include "tests/menu/MenuSounds.h"
#include "tests/menu/widgets/WidgetMovieTest.h"
#include "tools/guipack/GuiMenuKit.h"

namespace {

// Widens each byte to one 16-bit unit, which is right for the ASCII captions used here.
Jy::Ucs2 Wide(const char* text) {
  std::vector<std::uint16_t> wide(text, text + std::strlen(text));
  return Jy::Ucs2(Jy::PureUcs2(wide.data(), static_cast<std::int32_t>(wide.size())));
}

class ShortcutButtonTest : public MenuTest::WidgetMovieTest {
 protected:
  void SetUp() override {
    table.addData(Jy::PureString("MBOK"), Wide("OK"));
    // "OK" and "Cancel all" are far enough apart in width for the factor-of-two check.
    table.addData(Jy::PureString("MBCANCEL"), Wide("Cancel all"));
    table.sort();
    strings = &table;
    WidgetMovieTest::SetUp();
    if (HasFatalFailure()) return;
    // The icon texture is created after the base setup and destroyed in TearDown before the base
    // teardown runs.
    ASSERT_TRUE(icon.Create(Jy::PureString("gui_table_icon.jyt"), true));
    // The root space of the movie's root model serves as the reference frame for every layout
    // placement.
    root = cGUIJYModelNode::AsModelNode(movie->GetRoot())->GetRootSpace();
  }
  void TearDown() override {
    icon.Destroy();
    WidgetMovieTest::TearDown();
  }

  cGUIShortcutButton* add(std::int32_t index) {
    // Index 0 binds to "Root.Prompt1".
    const std::string path = "Root.Prompt" + std::to_string(index + 1);
    return new cGUIShortcutButton(&group, movie, Jy::PureString(path.c_str()), index);
  }
  // A translation to (x, y), written into elements 12 and 13, the same slots Placed reads back.
  static Jy::Matrix_float At(float x, float y) {
    Jy::Matrix_float m = Jy::Matrix_float::identity;
    m.m[12] = x;
    m.m[13] = y;
    return m;
  }
  // The placement is read from the translation of the prompt's root-space world matrix.
  static Jy::Point3_float Placed(const cGUIShortcutButton& button) {
    const Jy::Matrix_float& m =
        cGUIJYModelNode::AsModelNode(button.GetOwner().GetNode())->GetRootSpace()->worldMatrix();
    return Jy::Point3_float(m.m[12], m.m[13], m.m[14]);
  }
  // A finger straight down the camera's axis at (x, y).
  static GUI::sTouchEventData Finger(float x, float y) {
    GUI::sTouchEventData touch;
    touch.touchId = 1;
    touch.flags = GUI::sTouchEventData::kFlagRay;
    touch.rayOrigin[0] = x;
    touch.rayOrigin[1] = y;
    // The ray starts at z 10 and moves -20 in z, so it crosses z 0 at (x, y).
    touch.rayOrigin[2] = 10.0f;
    touch.rayDirection[2] = -20.0f;
    return touch;
  }

  StringTable table;
  cGUIJYTexture icon;
  Jy::Fp::Transformable* root = nullptr;
};

TEST_F(ShortcutButtonTest, ALayersMovieChangeRebindsItsPrompts) {
  cGUIShortcutButton* prompt = add(0);
  start();
  ASSERT_EQ(prompt->GetOwner().GetMovie().get(), movie.get());
  // A second movie from the same config, loaded through the fixture's load parameters, library and
  // scene.
  Jy::SharedPointer<cGUIJYMovie> turned(new cGUIJYMovie("gui_menu_widgets.cfg"));
  turned->Initialize(params->loads, &lib(), &scene);
  finishLoading();
  turned->PostInitialize();
  // Handing the group the new movie rebinds both the prompt's owner and its caption node; handing
  // back the first movie rebinds them again.
  LayerMovies::GiveToFollowers(group, turned);
  EXPECT_EQ(prompt->GetOwner().GetMovie().get(), turned.get());
  ASSERT_TRUE(prompt->GetCaptionNode().IsValid());
  EXPECT_EQ(prompt->GetCaptionNode().GetMovie().get(), turned.get());
  LayerMovies::GiveToFollowers(group, movie);
  EXPECT_EQ(prompt->GetOwner().GetMovie().get(), movie.get());
}

TEST_F(ShortcutButtonTest, APromptWithoutAnIconIsAsWideAsItsCaptionAndPlacedAsTheLayoutSays) {
  cGUIShortcutButton* prompt = add(0);
  start();
  // The group never activates a prompt.
  EXPECT_FALSE(prompt->HasFlags(GUI::cGUIComponent::kFlagActive));
  ASSERT_TRUE(prompt->Setup(nullptr, Jy::PureString("MBCANCEL"), 0.4f, false));
  // Set up while inactive, the prompt keeps a width of 0 until it is activated.
  EXPECT_FLOAT_EQ(prompt->GetWidth(), 0.0f);
  prompt->Activate();
  EXPECT_GT(prompt->GetCaptionWidth(), 0.0f);
  // Without an icon, the width equals the caption width.
  EXPECT_FLOAT_EQ(prompt->GetWidth(), prompt->GetCaptionWidth());
  EXPECT_GT(prompt->GetHeight(), 0.0f);
  EXPECT_FALSE(prompt->GetIconNode().GetNode()->IsVisible());
  const cRenderableTextObject* text = prompt->GetCaptionNode().AsText();
  ASSERT_NE(text, nullptr);
  // The caption box is centred: its offset is minus half its width.
  EXPECT_FLOAT_EQ(text->GetBoxOffsetX(), -text->GetBoxWidth() / 2.0f);
  prompt->SetLayoutPosition(root, At(1.0f, 0.5f));
  const Jy::Point3_float at = Placed(*prompt);
  // With no icon, the prompt sits exactly where the layout puts it.
  EXPECT_NEAR(at.x, 1.0f, 1e-5f);
  EXPECT_NEAR(at.y, 0.5f, 1e-5f);
}

TEST_F(ShortcutButtonTest, AnIconWidensThePromptAndShiftsItsCaptionAndItsPlace) {
  cGUIShortcutButton* prompt = add(0);
  start();
  ASSERT_TRUE(prompt->Setup(&icon, Jy::PureString("MBCANCEL"), 0.4f, false));
  prompt->Activate();
  EXPECT_TRUE(prompt->HasIcon());
  // An icon adds 0.45 to the width.
  EXPECT_NEAR(prompt->GetWidth(), prompt->GetCaptionWidth() + 0.45f, 1e-5f);
  const cRenderableTextObject* text = prompt->GetCaptionNode().AsText();
  ASSERT_NE(text, nullptr);
  // The caption box moves a further 0.15 left of centre, -0.2 plus 0.05.
  EXPECT_NEAR(text->GetBoxOffsetX(), -text->GetBoxWidth() / 2.0f - 0.2f + 0.05f, 1e-5f);
  prompt->SetLayoutPosition(root, At(1.0f, 0.5f));
  const Jy::Point3_float at = Placed(*prompt);
  // Placed at (1.0, 0.5), a prompt with an icon ends up 0.16 to the left, at x 0.84, and at y 0.
  EXPECT_NEAR(at.x, 0.84f, 1e-5f);
  EXPECT_NEAR(at.y, 0.0f, 1e-5f);
}

TEST_F(ShortcutButtonTest, OnlyTheAreaAcrossTheCaptionTakesATouch) {
  cGUIShortcutButton* prompt = add(0);
  start();
  ASSERT_TRUE(prompt->Setup(nullptr, Jy::PureString("MBOK"), 0.0f, true));
  prompt->Activate();
  // Unplaced: the area spans its width around kPromptAreaX; the short
  // caption covers only its left part.
  const float left = GuiPack::kPromptAreaX - GuiPack::kPromptWidth / 2.0f;
  const float caption = prompt->GetCaptionWidth();
  ASSERT_GT(caption, 0.05f);
  ASSERT_LT(caption, 1.0f);
  struct Case {
    float x;
    float y;
    bool hit;
  };
  // Hits just inside the left edge and mid-caption at y 0.1. Misses 0.05 past the caption's end,
  // far to the right, and at y 0.6.
  const Case cases[] = {
      {left + 0.02f, 0.0f, true},
      {left + caption * 0.5f, 0.1f, true},
      {left + caption + 0.05f, 0.0f, false},
      {GuiPack::kPromptAreaX + 1.0f, 0.0f, false},
      {left + 0.02f, 0.6f, false},
  };
  for (const Case& c : cases) EXPECT_EQ(prompt->CheckTouch(Finger(c.x, c.y)), c.hit) << c.x << ", " << c.y;
  // The test holder keeps textures in memory: the icon may be touchable.
  EXPECT_TRUE(prompt->IsIconTouchable());
  // Once the holder frees textures, a fresh Setup leaves the icon untouchable.
  params->freesTextures = true;
  ASSERT_TRUE(prompt->Setup(nullptr, Jy::PureString("MBOK"), 0.0f, true));
  EXPECT_FALSE(prompt->IsIconTouchable());
}

TEST_F(ShortcutButtonTest, SetupOnAShownPromptLaysItOutAtOnceAndHidingZeroesItsSize) {
  cGUIShortcutButton* prompt = add(0);
  start();
  ASSERT_TRUE(prompt->Setup(nullptr, Jy::PureString("MBOK"), 0.0f, false));
  prompt->Activate();
  const float shortWidth = prompt->GetWidth();
  ASSERT_TRUE(prompt->Setup(nullptr, Jy::PureString("MBCANCEL"), 0.0f, false));
  // Set up while shown, the prompt is laid out at once, and the longer caption more than doubles
  // the width.
  EXPECT_GT(prompt->GetWidth(), shortWidth * 2.0f);
  // A key too long for the prompt changes nothing.
  EXPECT_FALSE(prompt->Setup(nullptr, Jy::PureString(std::string(65, 'K').c_str()), 0.0f, false));
  // The refused 65-character key left the previous caption key in place.
  EXPECT_EQ(prompt->GetCaptionKey(), Jy::PureString("MBCANCEL"));
  prompt->Deactivate();
  // Deactivation sets width and height to 0 and hides the root space.
  EXPECT_FLOAT_EQ(prompt->GetWidth(), 0.0f);
  EXPECT_FLOAT_EQ(prompt->GetHeight(), 0.0f);
  const Jy::Fp::Transformable* space =
      cGUIJYModelNode::AsModelNode(prompt->GetOwner().GetNode())->GetRootSpace();
  EXPECT_FALSE(space->visible);
  // Set up while hidden: laid out only when shown again.
  ASSERT_TRUE(prompt->Setup(nullptr, Jy::PureString("MBOK"), 0.0f, false));
  // Set up while hidden, the width stays 0 until activation restores the short caption's width.
  EXPECT_FLOAT_EQ(prompt->GetWidth(), 0.0f);
  prompt->Activate();
  EXPECT_FLOAT_EQ(prompt->GetWidth(), shortWidth);
  EXPECT_TRUE(space->visible);
}

TEST_F(ShortcutButtonTest, ALinearLayoutPlacesARowOfThreePrompts) {
  std::vector<cGUIShortcutButton*> prompts = {add(0), add(1), add(2)};
  start();
  GUI::cGUILayoutLinear row;
  // Orientation 0 lays the three prompts out in a row from its start.
  row.mOrientation = 0;
  // Layout units are a hundredth of a scene unit: a padding of 10 is 0.1, and x -400 is -4.0.
  row.mPadding = 10;
  row.mHAlign = GUI::cGUILayoutLinear::kAlignStart;
  const char* keys[] = {"MBOK", "MBCANCEL", "MBOK"};
  for (std::size_t i = 0; i < prompts.size(); ++i) {
    ASSERT_TRUE(prompts[i]->Setup(i == 1 ? nullptr : &icon, Jy::PureString(keys[i]), 0.4f, false));
    prompts[i]->Activate();
    row.AddChild(&prompts[i]->GetLayoutObject());
  }
  GUI::sGUILayoutMeasureParam spec;
  // Measured within at most 800 by 100 layout units.
  spec.x = {GUI::sGUILayoutMeasureParam::kAtMost, 800};
  spec.y = {GUI::sGUILayoutMeasureParam::kAtMost, 100};
  ASSERT_TRUE(row.OnMeasure(spec));
  GUI::sGUILayoutRefPosition at;
  at.reference = root;
  at.x = -400;
  at.y = 0;
  ASSERT_TRUE(row.OnLayout(at, row.GetMeasuredSize()));
  // Left to right, each after the last one's width and the padding; the
  // prompts with an icon sit 0.16 left of their place, at y 0.
  float expected = -4.0f;
  for (std::size_t i = 0; i < prompts.size(); ++i) {
    SCOPED_TRACE(i);
    const Jy::Point3_float placed = Placed(*prompts[i]);
    // The prompts with an icon show the 0.16 left shift from the earlier test; only they have
    // their y checked.
    const float shift = i == 1 ? 0.0f : -0.16f;
    EXPECT_NEAR(placed.x, expected + shift, 0.011f);
    if (i != 1) {
      EXPECT_NEAR(placed.y, 0.0f, 1e-5f);
    }
    // Each next place adds the width truncated to hundredths plus the 0.1 padding. For example, a
    // width of 1.237 advances by 1.23 plus 0.1, and the 0.011 tolerance covers what truncation
    // drops.
    expected +=
        static_cast<float>(static_cast<std::int32_t>(prompts[i]->GetWidth() * 100.0f)) / 100.0f + 0.1f;
  }
  // The prompts' layout objects are taken off the row before the row goes out of scope.
  row.RemoveAllChildren();
}

}  // namespace

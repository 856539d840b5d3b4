// The flat, back, simple and plane buttons on the menu widgets' movie: the
// tint of enabled and disabled flat buttons, the pointer's focus sound in a
// layout, the back button's icon and instant exit, the simple button's
// silent focus and clicks, and the plane button's textures and highlight.
#include "menu/widgets/FlatButtons.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gui/GUI.h"
#include "gui/GUILog.h"
#include "gui/font/RenderableTextObject.h"
#include "gui/graphics/GameGUIJYAnim.h"
#include "gui/input/GUIButtonEvent.h"
#include "gui/input/GUITouchEvent.h"
#include "gui/movie/GUIJYModelNode.h"
#include "gui/movie/GUIJYMovie.h"
#include "gui/movie/GUIJYSurfaceNodes.h"
#include "gui/screens/GUINavigationLayout.h"
#include "jy/scene/EffectMaterial.h"
#include "jy/scene/Model.h"
#include "jy/scene/Scene.h"
#include "jy/scene/Space.h"
#include "jy/scene/TransformableMesh.h"
#include "menu/GUISFX.h"
#include "tests/menu/MenuGlFixture.h"
#include "tests/menu/MenuSounds.h"
#include "tests/menu/PlaneTexture.h"
#include "tests/menu/widgets/WidgetMovieTest.h"
#include "tests/support/FatalCatcher.h"
#include "tests/support/LogCapture.h"

namespace {

using MenuTest::Events;

struct Rgb {
  float r, g, b;
};

// Returns -1 on every channel when there is no material or no "color" parameter, so such a case
// fails any colour check instead of passing; otherwise the first sizeof(Rgb) bytes of the
// parameter's value are read as r, g, b.
Rgb Colour(const Jy::EffectMaterial* material) {
  Rgb rgb{-1.0f, -1.0f, -1.0f};
  if (material == nullptr) return rgb;
  const std::int32_t index = material->findParameterIndexByName(Jy::PureString("color"));
  if (index >= 0) std::memcpy(&rgb, material->parameters[index].value, sizeof rgb);
  return rgb;
}

// Each channel must be within 1e-6 of the expected value, and a failure is tagged with what, such
// as "icon" or "caption".
void ExpectColour(const Rgb& seen, float r, float g, float b, const char* what) {
  EXPECT_NEAR(seen.r, r, 1e-6f) << what;
  EXPECT_NEAR(seen.g, g, 1e-6f) << what;
  EXPECT_NEAR(seen.b, b, 1e-6f) << what;
}

using MenuTest::ShownTexture;

class FlatButtonsTest : public MenuTest::WidgetMovieTest {
 protected:
  template <class B>
  B* add(const char* path) {
    // The widget is made by its class name and bound to the movie node at path.
    return addByClassName<B>(path);
  }
  // A caption that is not text passes null to Colour, which gives the -1 result.
  static Rgb CaptionColour(const cMETROButtonComponent& button) {
    const cRenderableTextObject* text = button.GetCaption().AsText();
    return Colour(text != nullptr ? text->GetMaterial() : nullptr);
  }
  static Rgb IconColour(const cMETROButtonComponent& button) {
    // Only the icon's first material is read.
    return Colour(button.GetIcon().AsMaterial(0));
  }
  // Every field but the button keeps its default, so this is a plain confirm; a test sets kind to
  // kHeld where it needs a repeat.
  static GUI::sButtonEventData Confirm() {
    GUI::sButtonEventData event;
    event.button = GUI::eButton::confirm;
    return event;
  }
};

class FlatButtonsSoundTest : public FlatButtonsTest {
 protected:
  // The four sounds are loaded so that MenuSounds::Playing can be asked about a slot.
  MenuTest::MenuSounds sounds{"gomb_megnyomas", "gomb_navigalas", "settings_onoff", "popup"};
};

TEST_F(FlatButtonsTest, ADisabledFlatButtonIsTintedGreyAndAnEnabledOneWhite) {
  cMETROButtonComponent* button = add<cMETROButtonComponent>("Root.MetroButton");
  start();
  ExpectColour(IconColour(*button), 1.0f, 1.0f, 1.0f, "icon");
  ExpectColour(CaptionColour(*button), 1.0f, 1.0f, 1.0f, "caption");
  button->Disable();
  // A disabled button tints both icon and caption to 136 of 255 on each channel, about 0.533.
  const float grey = 136.0f / 255.0f;
  ExpectColour(IconColour(*button), grey, grey, grey, "icon");
  ExpectColour(CaptionColour(*button), grey, grey, grey, "caption");
  // Disabling also takes the nav node out of navigation, and Enable puts it back.
  EXPECT_FALSE(button->GetNavNode().IsNavigationActive());
  // A disabled button's touch node forwards nothing.
  EXPECT_FALSE(
      button->HasFlags(GUI::cGUIComponent::kFlagNavigable | GUI::cGUIComponent::kFlagTouchForwarding));
  button->Enable();
  ExpectColour(IconColour(*button), 1.0f, 1.0f, 1.0f, "icon");
  ExpectColour(CaptionColour(*button), 1.0f, 1.0f, 1.0f, "caption");
  EXPECT_TRUE(button->GetNavNode().IsNavigationActive());
}

// SetColor takes ARGB; the top byte is dropped, so 0x00FF0000 and 0xFFFF0000 both give red 1.0,
// and 0x80000080 gives blue 128/255, about 0.502.
TEST_F(FlatButtonsTest, TheTintIgnoresTheTopByte) {
  cMETROButtonComponent* button = add<cMETROButtonComponent>("Root.MetroButton");
  start();
  struct Case {
    std::uint32_t argb;
    float r, g, b;
  };
  const Case cases[] = {
      {0x00FF0000u, 1.0f, 0.0f, 0.0f},
      {0xFFFF0000u, 1.0f, 0.0f, 0.0f},
      {0x1200FF00u, 0.0f, 1.0f, 0.0f},
      {0x80000080u, 0.0f, 0.0f, 128.0f / 255.0f},
  };
  for (const Case& c : cases) {
    // Values above INT32_MAX, such as 0xFFFF0000, become negative ints with the same bits.
    button->SetColor(static_cast<std::int32_t>(c.argb));
    ExpectColour(IconColour(*button), c.r, c.g, c.b, "icon");
    ExpectColour(CaptionColour(*button), c.r, c.g, c.b, "caption");
  }
}

TEST_F(FlatButtonsSoundTest, OnlyThePointerEnteringAnUnfocusedButtonInALayoutPlaysTheStepSound) {
  cMETROButtonComponent* first = add<cMETROButtonComponent>("Root.MetroButton");
  cMETROButtonComponent* second = add<cMETROButtonComponent>("Root.SimpleButton");
  start();
  // First sits above second; first gets the initial focus, and the layout must be activated and
  // enabled before its focus is visible.
  GUI::cGUINavigationLayout layout;
  layout.SetVLink(&first->GetNavNode(), &second->GetNavNode());
  layout.mFirst = &first->GetNavNode();
  layout.OnActivate();
  layout.Enable();
  ASSERT_TRUE(layout.IsFocusVisible());
  struct Case {
    cMETROButtonComponent* button;
    std::int32_t touchId;
    bool sound;
  };
  // The pointer (-2) onto an unfocused button; a finger; the pointer onto
  // the button that has the focus now.
  const Case cases[] = {{second, -2, true}, {first, 1, false}, {first, -2, false}};
  // The cases share state: the pointer moves the focus to second with the step sound, a finger
  // moves it back to first silently, and the pointer then enters an already focused first and
  // plays nothing.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.touchId);
    // Earlier sounds are cleared so each case sees only its own.
    MenuTest::MenuSounds::Silence();
    c.button->OnTouchEnter(c.touchId);
    EXPECT_EQ(MenuTest::MenuSounds::Playing(cGUISFX::SlotStep), c.sound);
    EXPECT_EQ(layout.GetFocused(), &c.button->GetNavNode());
    EXPECT_TRUE(c.button->IsFocused());
  }
  // In a steering layout a touch leaving keeps the focus.
  first->OnTouchLeave(1);
  EXPECT_TRUE(first->IsFocused());
  // Pairs the OnActivate above before the layout goes out of scope.
  layout.OnDeactivate();
}

TEST_F(FlatButtonsSoundTest, AFlatButtonClicksWithThePressSoundAndShowsItsSelectionWhileFocused) {
  cMETROButtonComponent* button = add<cMETROButtonComponent>("Root.MetroButton");
  start();
  // The selection is hidden until the button has the focus.
  EXPECT_FALSE(button->GetSelection().GetNode()->IsVisible());
  button->OnTouchEnter(1);
  EXPECT_TRUE(button->GetSelection().GetNode()->IsVisible());
  GUI::sButtonEventData confirm = Confirm();
  // A confirm press is handled and plays the press sound.
  EXPECT_TRUE(button->OnButtonEvent(confirm));
  EXPECT_TRUE(MenuTest::MenuSounds::Playing(cGUISFX::SlotPress));
  GUI::sButtonEventData held = Confirm();
  held.kind = GUI::sButtonEventData::kHeld;
  // A held confirm is not handled.
  EXPECT_FALSE(button->OnButtonEvent(held));
  button->OnTouchLeave(1);
  EXPECT_FALSE(button->GetSelection().GetNode()->IsVisible());
  // The touch's focus records {1, -1} and the click {0, -1}, the same kinds the back button's
  // focus and the plane button's click record.
  EXPECT_EQ(recorder.events, (Events{{1, -1}, {0, -1}}));
}

TEST_F(FlatButtonsTest, TheBackButtonShowsFocusByItsIconAndGoesAtOnce) {
  cMETROBackButton* back = add<cMETROBackButton>("Root.MetroBack");
  start();
  const cGUIJYPlaneNode* icon = back->GetBackIcon().AsPlane();
  ASSERT_NE(icon, nullptr);
  // Texture state 0 is the unfocused icon and 1 the focused one.
  EXPECT_EQ(icon->GetTextureState(), 0);
  back->OnFocused();
  EXPECT_EQ(icon->GetTextureState(), 1);
  EXPECT_EQ(recorder.events, (Events{{1, -1}}));
  back->OnFocusLost();
  EXPECT_EQ(icon->GetTextureState(), 0);
  back->OnFocused();
  // Deactivated while focused: the owner is hidden and the icon reset at once, with no separate
  // Deactivated call as the simple button needs.
  back->Deactivate();
  EXPECT_FALSE(back->GetOwner().GetNode()->IsVisible());
  EXPECT_EQ(icon->GetTextureState(), 0);
  EXPECT_FALSE(back->HasFlags(GUI::cGUIComponent::kFlagActive));
  // Activated while it holds the focus: the focused icon at once.
  back->Activate();
  // Activation restores the focused icon because the focus was never lost.
  EXPECT_EQ(icon->GetTextureState(), 1);
}

TEST_F(FlatButtonsSoundTest, TheSimpleButtonNeverReportsItsFocusAndClicksSilently) {
  auto* button = add<cSimpleGUIButtonComponent>("Root.SimpleButton");
  start();
  const cGameGUIJYAnim* anim = button->GetFocusAnim().AsAnim();
  ASSERT_NE(anim, nullptr);
  button->OnFocused();
  EXPECT_TRUE(button->IsFocused());
  EXPECT_TRUE(button->GetSelection().GetNode()->IsVisible());
  // Focus plays the "select" clip and losing it plays "default".
  EXPECT_EQ(anim->GetCurrentClip(), anim->FindClip(Jy::PureString("select")));
  button->OnFocusLost();
  EXPECT_FALSE(button->IsFocused());
  EXPECT_FALSE(button->GetSelection().GetNode()->IsVisible());
  EXPECT_EQ(anim->GetCurrentClip(), anim->FindClip(Jy::PureString("default")));
  // Gaining and losing the focus recorded nothing.
  EXPECT_TRUE(recorder.events.empty());
  GUI::sButtonEventData confirm = Confirm();
  EXPECT_TRUE(button->OnButtonEvent(confirm));
  // The click is still recorded, but without the press sound.
  EXPECT_EQ(recorder.events, (Events{{0, -1}}));
  EXPECT_FALSE(MenuTest::MenuSounds::Playing(cGUISFX::SlotPress));
  // Deactivate leaves it shown; Deactivated hides it.
  group.Deactivate();
  EXPECT_TRUE(button->GetOwner().GetNode()->IsVisible());
  group.Deactivated();
  EXPECT_FALSE(button->GetOwner().GetNode()->IsVisible());
}

// ---------------------------------------------------------------- plane button

class PlaneButtonTest : public FlatButtonsTest {
 protected:
  void SetUp() override {
    FlatButtonsTest::SetUp();
    // With a fatal failure in the base setup there is no movie to search.
    if (HasFatalFailure()) return;
    cGUIJYMovieNode* node = movie->GetRoot()->GetNode(Jy::PureString("Root.PlaneButtonModel"));
    model = cGUIJYModelNode::AsModelNode(node)->GetModel();
    ASSERT_NE(model, nullptr);
    // The model must hold spaces named "plane", "highlight" and "touch".
    plane = model->findSpaceByName(Jy::PureString("plane"));
    highlight = model->findSpaceByName(Jy::PureString("highlight"));
    area = model->findSpaceByName(Jy::PureString("touch"));
    ASSERT_NE(plane, nullptr);
    ASSERT_NE(highlight, nullptr);
    ASSERT_NE(area, nullptr);
    // A second texture for ChangeTexture to put on the plane.
    ASSERT_TRUE(other.Create(Jy::PureString("gui_table_icon.jyt"), true));
    // The 3 comes back as the second value of the button's click event.
    button = new cGUIJYPlaneButton(&group, 3);
  }
  void TearDown() override {
    other.Destroy();
    FlatButtonsTest::TearDown();
  }

  Jy::Fp::Model* model = nullptr;
  Jy::Fp::Space* plane = nullptr;
  Jy::Fp::Space* highlight = nullptr;
  Jy::Fp::Space* area = nullptr;
  cGUIJYTexture other;
  cGUIJYPlaneButton* button = nullptr;
};

TEST_F(PlaneButtonTest, ANewTextureWaitsForActivationAndTheOwnOneComesBack) {
  const Jy::Texture* own = ShownTexture(plane);
  ASSERT_NE(own, nullptr);
  button->BindToSpace(plane, highlight, area);
  // Binding hides both spaces until the button is activated.
  EXPECT_FALSE(plane->visible);
  EXPECT_FALSE(highlight->visible);
  button->ChangeTexture(other);
  // A change made while inactive waits, so the plane keeps its own texture.
  EXPECT_EQ(ShownTexture(plane), own);
  start();
  EXPECT_TRUE(plane->visible);
  EXPECT_FALSE(highlight->visible);
  // Activation shows the plane with the stored texture; the highlight stays off until a touch.
  EXPECT_EQ(ShownTexture(plane), other.texture());
  // Changed while active: at once.
  cGUIJYTexture again;
  ASSERT_TRUE(again.Create(Jy::PureString("gui_highlight.jyt"), true));
  button->ChangeTexture(again);
  EXPECT_EQ(ShownTexture(plane), again.texture());
  group.Deactivate();
  EXPECT_FALSE(plane->visible);
  group.Deactivated();
  // Deactivate hides the plane and Deactivated puts back its own texture.
  EXPECT_EQ(ShownTexture(plane), own);
  // The extra texture is destroyed here because the fixture knows nothing of it.
  again.Destroy();
}

TEST_F(PlaneButtonTest, ATouchOverItLightsTheHighlightAndOnlyAnActiveButtonClicks) {
  button->BindToSpace(plane, highlight, area);
  cGUIBasicTouchButton::cGUITouchButtonTarget& target = button->GetTouchInterface();
  // The touch target is enabled only while the button is active.
  EXPECT_FALSE(target.IsEnabled());
  start();
  EXPECT_TRUE(target.IsEnabled());
  target.OnTouchOver(0, 1);
  EXPECT_TRUE(highlight->visible);
  target.OnTouchLeave(0, 1);
  EXPECT_FALSE(highlight->visible);
  target.OnClick(0);
  // The click records kind 0 with the id 3 given at construction.
  EXPECT_EQ(recorder.events, (Events{{0, 3}}));
  group.Deactivate();
  // Deactivate alone already disables the target.
  EXPECT_FALSE(target.IsEnabled());
}

TEST_F(PlaneButtonTest, UsedBeforeItIsBoundItDoesNothingAndSaysSoOnce) {
  // Messages on the GUI log are captured so they can be counted.
  JyTest::LogCapture log(log_gui);
  start();
  // The button is used while still unbound, which starts the warnings.
  button->OnTouchEnter(1);
  group.Deactivate();
  group.Deactivated();
  // Even unbound, the group's deactivation clears the active flag.
  EXPECT_FALSE(button->HasFlags(GUI::cGUIComponent::kFlagActive));
  std::int32_t said = 0;
  for (const std::string& message : log.take())
    said += message.find("before it was bound") != std::string::npos;
  EXPECT_EQ(said, 1);
  // Touches come only through its touch button.
  GUI::sGestureData gesture;
  // A gesture sent straight to the button is a fatal error.
  EXPECT_FATAL(button->OnGesture(gesture));
}

}  // namespace

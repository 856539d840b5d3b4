// Touches on the widget kit in 3-D: engine touches from the view's list go
// through the GUI root's recogniser to a layer that gives them the ray of
// the kit's camera "Cam_GUI" (8 units across the display), then to touch
// buttons and touch areas bound to the kit's nodes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/input/GUITouchArea.h"
#include "gui/input/GUITouchButton.h"
#include "jy/core/EngineClock.h"
#include "jy/input/ViewInput.h"
#include "tests/gui/TouchTestSupport.h"
#include "tests/gui/movie/MovieTestSupport.h"
#include "tests/gui/movie/TouchMovieFixture.h"
#include "tests/support/FatalCatcher.h"

namespace {

using MovieTest::MovieFixture;
using MovieTest::must;

// The fixture gives its layer the camera found through "Camera". The button's Area child is the
// node that touch buttons and areas bind to.
const char* kKit = R"(
Root = {
  Class = cGUIJYModelNode
  File = gui_panel.jym
  Camera = { Class = cGUIDummyLinkNode  DummyName = Cam_GUI }
  Button = {
    Class = cGUIJYModelNode
    File = gui_button.jym
    PosDummy = Dummy01
    Area = { Class = cGUIJYRectangleAreaNode  Rectangle = Area }
  }
  Icon = {
    Class = cGUIJYModelNode  File = gui_icon.jym  PosDummy = Dummy02
    # The button's clips, moving nothing of the icon.
    Anim = { Class = cGUIJYAnimNode  File = gui_button.jya }
  }
}
)";

// The button's centre (-1.5, 1.5) in fractions of the display.
constexpr float kButtonX = (1.0f - 1.5f / 4.0f) / 2.0f;
// With 8 units across, the half-width is 4. x = −1.5 gives (1 − 1.5/4)/2 = 0.3125 from the left. y
// = +1.5 gives the same 0.3125, because display fractions grow downward.
constexpr float kButtonY = (1.0f - 1.5f / 4.0f) / 2.0f;

class TouchMovieTest : public MovieTest::TouchMovieFixture {
 protected:
  // The fixture's SetUp loads this kit, shows it and finds its camera before each test.
  std::string kit() const override { return kKit; }
};

// Records the ids of clicks and counts touch-over and leave calls. It always reports itself as
// enabled.
class Target : public cGUIBasicTouchButton::cGUITouchButtonTarget {
 public:
  void OnClick(std::int32_t id) override { clicks.push_back(id); }
  bool IsEnabled() const override { return true; }
  void OnTouchOver(std::int32_t, std::int32_t) override { ++over; }
  void OnTouchLeave(std::int32_t, std::int32_t) override { ++left; }
  std::vector<std::int32_t> clicks;
  int over = 0;
  int left = 0;
};

TEST_F(TouchMovieTest, ATapOnTheButtonClicksItThroughItsAreaAndATapBesideItDoesNot) {
  // The button binds to Root.Button with id 12 and looks up that node's "Area" child, as the check
  // below confirms.
  cGUITouchButton button(movie, &node(*movie, "Root.Button"), 12, true);
  Target target;
  button.SetTarget(&target);
  button.AddTo(&layer->dispatcher);
  button.Activate();
  EXPECT_EQ(button.GetArea().GetNode(), &node(*movie, "Root.Button.Area"));

  down(kButtonX, kButtonY);
  // The event's ray runs from the camera through the button.
  ASSERT_FALSE(layer->touches.empty());
  const GUI::sTouchEventData& began = layer->touches.front();
  EXPECT_NE(began.flags & GUI::sTouchEventData::kFlagRay, 0);
  // The ray's origin matches the button's position in x and y, within 0.02.
  EXPECT_NEAR(began.rayOrigin[0], -1.5f, 0.02f);
  EXPECT_NEAR(began.rayOrigin[1], 1.5f, 0.02f);
  // Over is counted as soon as the finger goes down on the button.
  EXPECT_EQ(target.over, 1);
  up();
  EXPECT_EQ(target.clicks, (std::vector<std::int32_t>{12}));
  // Lifting the finger both clicks and counts one leave.
  EXPECT_EQ(target.left, 1);

  // (0.9, 0.9) is well off the button, so neither a click nor a new over follows.
  down(0.9f, 0.9f);
  up();
  EXPECT_EQ(target.clicks.size(), 1u);
  EXPECT_EQ(target.over, 1);
}

TEST_F(TouchMovieTest, SpaceButtonsAreHitThroughARectangleOrAMesh) {
  auto& model = node<cGUIJYModelNode>(*movie, "Root.Button");
  for (const char* space : {"Area", "quad"}) {
    cGUIJYSpaceTouchButton button(5, true);
    Target target;
    button.SetTarget(&target);
    button.SetSpace(model.FindSpaceByName(Jy::PureString(space)));
    // A default event has no ray flag, so even a bound space reports no hit.
    ASSERT_TRUE(button.CheckTouch(GUI::sTouchEventData{}) == false) << "no ray, no hit";
    button.AddTo(&layer->dispatcher);
    button.Activate();
    down(kButtonX, kButtonY);
    up();
    // (0.9, 0.1) misses the button, so only the first tap adds id 5.
    down(0.9f, 0.1f);
    up();
    EXPECT_EQ(target.clicks, (std::vector<std::int32_t>{5})) << space;
    button.Deactivate();
    // The button is local to the loop, so it leaves the dispatcher before it goes out of scope.
    layer->dispatcher.RemoveEventHandler(&button);
  }
}

TEST_F(TouchMovieTest, AnAnimatedButtonStartsItsAnimationOverAndFlashesItsHitClip) {
  cGUIAnimatedTouchButton button(movie, &node(*movie, "Root.Button"), 1, false);
  auto& anim = node<cGUIJYAnimNode>(*movie, "Root.Icon.Anim");
  cGameGUIJYAnim& player = anim.GetPlayer();
  // Without an animation bound both do nothing.
  button.Flash();
  EXPECT_FALSE(player.IsPlaying());
  button.SetupAnimation(movie, &anim);
  // Clip 1 runs for 0.2 s so Activate can be seen resetting the time to zero.
  player.ActivateClip(1);
  player.SetPlaying(true);
  player.Update(0.2f);
  ASSERT_GT(player.GetTime(), 0.0f);
  button.Activate();
  EXPECT_EQ(player.GetTime(), 0.0f);
  button.Flash();
  EXPECT_TRUE(player.IsPlaying());
  // Flash switches the player to the clip named "hit", which is index 4 in gui_button.jya.
  EXPECT_EQ(player.GetCurrentClip(), 4) << "the clip named \"hit\"";
  EXPECT_EQ(player.FindClip(Jy::PureString("select")), 2);
  EXPECT_EQ(player.FindClip(Jy::PureString("none")), -1);
}

TEST_F(TouchMovieTest, AButtonNodeWithoutAnAreaStopsNamingTheMovieAndThePath) {
  try {
    // The guard turns a fatal stop into a FatalStopped exception that this test can catch.
    JyTest::ScopedFatalThrow guard;
    // Root.Icon has no "Area" child, so the constructor stops before the failure line is reached.
    cGUITouchButton button(movie, &node(*movie, "Root.Icon"), 1, true);
    ADD_FAILURE() << "no stop";
  } catch (const JyTest::FatalStopped& stop) {
    EXPECT_NE(stop.reason.find("cfg/movie.cfg"), std::string::npos) << stop.reason;
    EXPECT_NE(stop.reason.find("\"Area\""), std::string::npos) << stop.reason;
  }
}

TEST_F(TouchMovieTest, AnAreaThatClaimsTheFingerFollowsADragOffItAndOneThatDoesNotLosesIt) {
  for (const bool claims : {true, false}) {
    cGUITouchArea area;
    area.Init(movie, &node(*movie, "Root.Button.Area"), cGUITouchAreaBase::kFilterHorizontal,
              cGUITouchAreaBase::kTypeOffset);
    area.SetClaimsFinger(claims);
    area.AddTo(&layer->dispatcher);
    area.Activate();
    // The area's width is the kit's widget size, GuiPack::kWidgetSize.
    EXPECT_FLOAT_EQ(area.GetAreaWidth(), GuiPack::kWidgetSize);

    down(kButtonX, kButtonY);
    ASSERT_TRUE(area.IsProcessing()) << claims;
    move(kButtonX + 0.05f, kButtonY);
    EXPECT_TRUE(area.IsDragging()) << claims;
    // 0.05 of the display is 0.4 units.
    EXPECT_NEAR(area.GetValue().x, 0.4f, 0.02f) << claims;
    // Well off the button, still on its plane.
    move(0.8f, kButtonY);
    if (claims) {
      EXPECT_TRUE(area.IsDragging());
      EXPECT_NEAR(area.GetValue().x, (0.8f - kButtonX) * 8.0f, 0.02f);
    } else {
      EXPECT_FALSE(area.IsProcessing());
    }
    up();
    EXPECT_FALSE(area.IsProcessing()) << claims;
    EXPECT_FALSE(area.IsTouchOver(-1)) << claims;
    // After the lift, the touch handler holds no finger, whether or not the area claimed it.
    EXPECT_EQ(GUI::gGUI.GetInput().GetTouchHandler().GetFingerCount(), 0);
    area.Deactivate();
    // The area is local to the loop, so it is removed before the next pass makes another one.
    layer->dispatcher.RemoveEventHandler(&area);
  }
}

}  // namespace

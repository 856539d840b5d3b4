// The HUD's on-screen stick: a finger on its area nudges the first player
// (sideways as the stick goes, forwards only when pushed up), is locked out
// of the controller's own touch mapping while it drives the stick, and the
// stick's rectangle is blank to the game.

#include "menu/hud/InGameStickComponent.h"

#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "gui/components/GUIComponent.h"
#include "table/Controller.h"
#include "tests/gui/movie/TouchMovieFixture.h"

namespace {

// The kit's panel (6 units across, centred, under a camera 8 units across
// the display) is the stick's area; a button's model is its knob.
const char* kStick = R"(
Root = {
  Class = cGUIJYModelNode
  File = gui_panel.jym
  Camera = { Class = cGUIDummyLinkNode  DummyName = Cam_GUI }
  Area = { Class = cGUIJYRectangleAreaNode  Rectangle = Area }
  Stick = { Class = cGUIJYModelNode  File = gui_button.jym  PosDummy = Dummy01 }
}
)";

class StickTest : public MovieTest::TouchMovieFixture {
 protected:
  std::string kit() const override { return kStick; }
  void SetUp() override {
    TouchMovieFixture::SetUp();
    controller.resetIgnorList();
    controller.blankAreas.resize(0);
    controller.nodes[0].clearOutputs();
  }
  void TearDown() override {
    group.reset();
    controller.resetIgnorList();
    controller.blankAreas.resize(0);
    controller.nodes[0].clearOutputs();
    TouchMovieFixture::TearDown();
  }
  cInGameStickComponent* Start() {
    // The movie's scene draws and projects through the kit's camera.
    movie->GetScene()->explicitCamera = const_cast<Jy::Fp::Camera*>(layer->camera);
    auto* stick = new cInGameStickComponent();
    stick->SetNode(movie, Jy::PureString("Root"));
    stick->SetId(7);
    group->AddComponent(stick);
    group->Initialize();
    group->PostInitialize();
    group->Activate();
    stick->AddTo(&layer->dispatcher);
    return stick;
  }
  void Update(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      controller.nodes[0].clearOutputs();
      group->Update(0.033f);
    }
  }

  std::unique_ptr<GUI::cGUIComponentGroup> group = std::make_unique<GUI::cGUIComponentGroup>();
};

TEST_F(StickTest, AFingerOnTheStickNudgesAndIsTheSticksAlone) {
  cInGameStickComponent* stick = Start();
  EXPECT_FLOAT_EQ(stick->GetOuterRadius(), 3.0f);
  // The area's rectangle, 6 of the 8 units across, about the centre.
  ASSERT_EQ(controller.blankAreas.count, 1);
  EXPECT_EQ(controller.blankAreas[0].id, 7);
  EXPECT_NEAR(controller.blankAreas[0].area.x0 + controller.blankAreas[0].area.x1, 1.0f, 1e-3f);
  EXPECT_NEAR(controller.blankAreas[0].area.y0 + controller.blankAreas[0].area.y1, 1.0f, 1e-3f);

  struct Case {
    const char* name;
    float dx, dy;  // from the centre, in fractions of the display, y down
    bool forward;
  };
  for (const Case& c :
       {Case{"up and right", 0.15f, -0.15f, true}, Case{"down and left", -0.15f, 0.15f, false}}) {
    SCOPED_TRACE(c.name);
    down(0.5f + c.dx * 0.9f, 0.5f + c.dy * 0.9f);
    Update();
    move(0.5f + c.dx, 0.5f + c.dy);
    Update(2);
    ASSERT_EQ(stick->GetMode(), cOnScreenStickBaseComponent::kTouchDriven);
    const Jy::Point2_float s = stick->GetStickPosition();
    const Controller::Node& node = controller.nodes[0];
    EXPECT_FLOAT_EQ(node.nudge[0], s.x);
    EXPECT_EQ(node.nudge[0] > 0.0f, c.dx > 0.0f);
    if (c.forward) {
      EXPECT_FLOAT_EQ(node.nudge[1], -s.y) << "pushed up: a forward nudge";
    } else {
      EXPECT_EQ(node.nudge[1], 0.0f) << "pulled down: the controller's own value stands";
    }
    EXPECT_NE(stick->GetTouchId(), -1);
    EXPECT_EQ(controller.lockedTouches.count, 1);
    up();
    Update(2);
    EXPECT_EQ(stick->GetMode(), cOnScreenStickBaseComponent::kIdle);
    EXPECT_EQ(stick->GetTouchId(), -1);
    EXPECT_EQ(controller.lockedTouches.count, 0);
  }
  group->Deactivated();
  EXPECT_EQ(controller.blankAreas.count, 0);
}

}  // namespace

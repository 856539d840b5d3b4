#include "table/Controller.h"

#include <gtest/gtest.h>

#include "jy/input/ViewInput.h"
#include "tests/support/FatalCatcher.h"

namespace {

class ControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Jy::gamepads[0] = Jy::Gamepad();
    eaglTouches = &touches;
    eaglAcceleration = {1.0f, 0.0f, 0.5f};
  }
  void TearDown() override { eaglTouches = nullptr; }

  Jy::EAGLTouchList touches;
  Controller subject;
};

TEST_F(ControllerTest, PlayersStartWithoutPads) {
  EXPECT_EQ(subject.playerPad(Controller::firstPlayer), -1);
  EXPECT_EQ(subject.playerPad(Controller::secondPlayer), -1);
  subject.process(0.01f);
  EXPECT_EQ(subject.input(Controller::firstPlayer).pad, nullptr);
  EXPECT_EQ(subject.input(Controller::secondPlayer).pad, nullptr);
}

TEST_F(ControllerTest, PlayersReadThePadsWhoseIndicesTheyHold) {
  struct Case {
    std::int32_t first;
    std::int32_t second;
    bool firstHasPad;
    bool secondHasPad;
  };
  const Case cases[] = {
      {0, -1, true, false},
      {-1, 0, false, true},
      {0, 0, true, true},
      {1, 0, false, true},  // only one pad exists
      {-3, 2147483647, false, false},
  };
  Jy::viewTouchBegan(touches, 5, 0.5f, 0.5f);
  for (const Case& c : cases) {
    Controller controllerUnderTest;
    controllerUnderTest.setPlayerPad(Controller::firstPlayer, c.first);
    controllerUnderTest.setPlayerPad(Controller::secondPlayer, c.second);
    controllerUnderTest.process(0.01f);
    const Controller::PlayerInput& one = controllerUnderTest.input(Controller::firstPlayer);
    const Controller::PlayerInput& two = controllerUnderTest.input(Controller::secondPlayer);
    EXPECT_EQ(one.pad != nullptr, c.firstHasPad) << c.first;
    EXPECT_EQ(two.pad != nullptr, c.secondHasPad) << c.second;
    if (c.firstHasPad) {
      EXPECT_EQ(one.pad, &Jy::gamepads[0]);
      EXPECT_EQ(one.touchCount, 1);
      EXPECT_FLOAT_EQ(one.acceleration[1], -1.0f);
    } else {
      EXPECT_EQ(one.touchCount, 0);
      EXPECT_EQ(one.acceleration[1], 0.0f);
    }
  }
}

TEST_F(ControllerTest, EachPassUpdatesTheGamepadOnce) {
  subject.setPlayerPad(Controller::firstPlayer, 0);
  Jy::viewTouchBegan(touches, 1, 0.1f, 0.1f);
  subject.process(0.0125f);
  EXPECT_EQ(Jy::gamepads[0].touchCount, 1);
  EXPECT_EQ(Jy::gamepads[0].previousTouchCount, 0);
  Jy::viewTouchEnded(touches, 1);
  subject.process(0.0125f);
  EXPECT_EQ(Jy::gamepads[0].touchCount, 0);
  EXPECT_EQ(Jy::gamepads[0].previousTouchCount, 1);
  EXPECT_EQ(subject.input(Controller::firstPlayer).touchCount, 0);
}

TEST_F(ControllerTest, PlayerIndexOutsideTwoIsFatal) {
  for (std::int32_t player : {-1, 2, 100}) {
    EXPECT_FATAL(subject.setPlayerPad(player, 0));
    EXPECT_FATAL((void)subject.playerPad(player));
    EXPECT_FATAL((void)subject.input(player));
  }
}

TEST_F(ControllerTest, GlobalControllerExists) {
  controller.setPlayerPad(Controller::firstPlayer, 0);
  EXPECT_EQ(controller.playerPad(Controller::firstPlayer), 0);
  controller.setPlayerPad(Controller::firstPlayer, -1);
}

}  // namespace

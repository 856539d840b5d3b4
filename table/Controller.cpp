#include "table/Controller.h"

#include "jy/base/Fatal.h"

Controller controller;

namespace {

void checkPlayer(std::int32_t player) {
  if (player < 0 || player >= Controller::playerCount) JY_FATAL("Controller: player index out of range");
}

}  // namespace

void Controller::setPlayerPad(std::int32_t player, std::int32_t padIndex) {
  checkPlayer(player);
  mPadIndex[player] = padIndex;
}

std::int32_t Controller::playerPad(std::int32_t player) const {
  checkPlayer(player);
  return mPadIndex[player];
}

void Controller::setActivePlayer(std::int32_t player) {
  checkPlayer(player);
  mActivePlayer = player;
}

const Controller::PlayerInput& Controller::input(std::int32_t player) const {
  checkPlayer(player);
  return mInput[player];
}

void Controller::process(float dt) {
  Jy::Gamepad::processAll(dt);
  for (std::int32_t player = 0; player < playerCount; ++player) {
    PlayerInput built;
    const std::int32_t index = mPadIndex[player];
    if (index >= 0 && index < Jy::gamepads.capacity) {
      const Jy::Gamepad& pad = Jy::gamepads[index];
      built.pad = &pad;
      built.buttons = pad.buttons;
      built.pressed = pad.buttons & ~pad.previousButtons;
      built.released = pad.previousButtons & ~pad.buttons;
      for (int axis = 0; axis < 3; ++axis) built.acceleration[axis] = pad.acceleration[axis];
      built.touchCount = pad.touchCount;
      built.gamepadReady = pad.initialized;
    }
    mInput[player] = built;
  }
}

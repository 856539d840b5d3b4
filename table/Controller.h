#pragma once

#include <cstdint>

#include "jy/input/Gamepad.h"

// The input controller: once per simulation pass it updates the gamepads and
// builds the first and second player's input from the pads whose indices it
// holds. A negative index, or one beyond the pads that exist, means that
// player has no pad and reads no input.
//
//     controller.setPlayerPad(Controller::firstPlayer, 0);
//     controller.process(dt);
//     if (controller.input(Controller::firstPlayer).pad != nullptr) ...

class Controller {
 public:
  static constexpr std::int32_t firstPlayer = 0;
  static constexpr std::int32_t secondPlayer = 1;
  static constexpr std::int32_t playerCount = 2;

  // One player's input of the last pass.
  struct PlayerInput {
    // The pad read, or null when the player has none.
    const Jy::Gamepad* pad = nullptr;
    std::uint32_t buttons = 0;
    // Buttons down now and up before; up now and down before.
    std::uint32_t pressed = 0;
    std::uint32_t released = 0;
    float acceleration[3] = {};
    std::int32_t touchCount = 0;
    // Copy of the pad's initialised flag; the scripting host reports it as
    // the player's control method.
    std::uint8_t gamepadReady = 0;
  };

  // The pad index of a player (-1: none). A player index other than 0 or 1
  // is the fatal stop.
  void setPlayerPad(std::int32_t player, std::int32_t padIndex);
  std::int32_t playerPad(std::int32_t player) const;

  // Updates the gamepads with the time step, then rebuilds both players'
  // input.
  void process(float dt);

  const PlayerInput& input(std::int32_t player) const;

  // The player whose input every reader uses (the first unless a second
  // table is being stepped). A player index other than 0 or 1 is the fatal
  // stop.
  void setActivePlayer(std::int32_t player);
  std::int32_t activePlayer() const { return mActivePlayer; }
  const PlayerInput& activeInput() const { return mInput[mActivePlayer]; }
  // The control method of the active input: its gamepad-ready flag.
  std::uint8_t controlMethod() const { return activeInput().gamepadReady; }

 private:
  std::int32_t mActivePlayer = firstPlayer;
  std::int32_t mPadIndex[playerCount] = {-1, -1};
  PlayerInput mInput[playerCount];
};

extern Controller controller;

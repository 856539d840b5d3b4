#pragma once

#include <cstdint>

namespace GUI {

// GUI button ids. The framework gives meaning to the directions (focus
// movement), "next" (focus chains; no gamepad bit makes it) and the one
// button that does not reveal the focus; screens decide the others.
namespace eButton {
constexpr std::int32_t confirm = 0;
constexpr std::int32_t back = 1;
constexpr std::int32_t down = 4;
constexpr std::int32_t right = 5;
constexpr std::int32_t left = 6;
constexpr std::int32_t up = 7;
constexpr std::int32_t next = 8;
constexpr std::int32_t hiddenFocus = 12;
constexpr std::int32_t count = 32;
}  // namespace eButton

// One button event, passed by reference from the GUI root down to layers,
// screens and components; each receiver answers whether it took it.
struct sButtonEventData {
  static constexpr std::int16_t kPressed = 0;
  static constexpr std::int16_t kRepeated = 1;
  static constexpr std::int16_t kHeld = 2;

  std::int16_t kind = kPressed;
  // The gamepad the event came from.
  std::int16_t device = 0;
  std::int32_t button = 0;

  bool IsHeld() const { return (kind & kHeld) != 0; }
};

}  // namespace GUI

#pragma once

#include <cstdint>

class VXEngine;

// The gamepad buttons that work the operator menu, which other screens on
// the display borrow (the initials entry): enter and back are the menu's
// own masks, made as buttons 0 and 1; left and right are buttons 6 and 7,
// 4 and 5, or the first stick crossing the threshold.
class OperatorMenuButtons {
 public:
  static constexpr std::uint32_t kEnterMask = 1;
  static constexpr std::uint32_t kBackMask = 2;
  static constexpr std::uint32_t kLeftMask = 0xc0;
  static constexpr std::uint32_t kRightMask = 0x30;
  static constexpr float kStickThreshold = 0.9f;

  std::uint32_t enterMask = kEnterMask;
  std::uint32_t backMask = kBackMask;

  virtual ~OperatorMenuButtons() = default;

  // The buttons of the table's operator menu (its "OperatorMenu" object),
  // or the masks a menu is made with when the table has none.
  static const OperatorMenuButtons& Of(VXEngine* engine);
};

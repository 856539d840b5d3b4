/*
 * Builds the scroll settings shared by the leaderboard lists. Stepping is animated with damping
 * 4.5 and a stop speed of 0.2, and nothing wraps. A finger drags the list vertically over the
 * given scroll area.
 */
#include "menu/lb/LBListSelector.h"

#include <bit>
#include <cstdint>

cAbstractSelector::sDescriptor LeaderboardListSelector(const cGUIJYMovieNodeOwner* scrollArea) {
  cAbstractSelector::sDescriptor d;
  d.animated.reserved0[0] = 0.1f;
  d.animated.reserved0[1] = 50.0f;
  d.animated.stepFactor = 0.3f;
  d.animated.reserved1[0] = 20.0f;
  d.animated.reserved1[1] = 8.0f;
  d.animated.reserved1[2] = 50.0f;
  d.animated.damping = 4.5f;
  d.animated.stopSpeed = 0.2f;
  d.animated.reserved2 = 10;
  d.animated.wrap = false;
  // The item sizes are replaced by the area's split over the visible rows.
  d.touch.itemWidth = 8.0f;
  d.touch.itemHeight = 0.7f;
  // The touch slot holds an integer, so the float's bit pattern is stored in it unchanged.
  d.touch.reserved[0] = std::bit_cast<std::uint32_t>(0.1f);
  d.touch.area = scrollArea;
  d.touch.filter = cGUITouchAreaBase::kFilterVertical;
  d.touch.wrap = false;
  d.vertical = true;
  return d;
}

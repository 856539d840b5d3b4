#pragma once

#include <cstdint>

// The render-flag word every GUI render pass of a menu host takes, and the
// flagged layers read to decide in which pass they draw.
namespace LOMRenderFlags {

// Draw the GUI into the primary (display) target.
inline constexpr std::int32_t kPrimaryTarget = 0x0001;
// Draw into a secondary target; there is none, so those steps draw nothing.
inline constexpr std::int32_t kSecondaryTarget = 0x0002;
// Menu screens cover the display: the GUI scene and the main screen layer
// draw in the primary pass.
inline constexpr std::int32_t kMenuOnPrimary = 0x0004;
// The same for the secondary pass.
inline constexpr std::int32_t kMenuOnSecondary = 0x0008;
// Primary target only: the secondary pass is skipped.
inline constexpr std::int32_t kPrimaryOnly = 0x0010;
// Set by the host while it draws the primary pass.
inline constexpr std::int32_t kPrimaryPass = 0x0080;
// Set by the host while it draws the secondary pass.
inline constexpr std::int32_t kSecondaryPass = 0x0100;
// The caller has set up the target and applies the post effect itself: the
// host binds no frame buffer, sets no viewport, leaves the glow alone.
inline constexpr std::int32_t kTargetPrepared = 0x0200;
// Set by the host while it draws the pass after the post effect (message
// boxes, popups).
inline constexpr std::int32_t kAfterPostEffect = 0x0800;
// Clear the depth buffer before the primary pass.
inline constexpr std::int32_t kClearDepth = 0x1000;
// A message box is open: with glow on, the depth buffer is cleared before the
// pass after the post effect.
inline constexpr std::int32_t kMessageBoxOpen = 0x2000;

// Whether every bit of `wanted` is set in `flags`.
constexpr bool Has(std::int32_t flags, std::int32_t wanted) { return (flags & wanted) == wanted; }

}  // namespace LOMRenderFlags

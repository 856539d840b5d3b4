#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>

#include "host/Lifecycle.h"

namespace Host {

// The key that quits, as closing the window does.
inline constexpr SDL_Scancode kQuitKey = SDL_SCANCODE_Q;

// The host event an SDL event stands for, if any. Window events of other
// windows than `windowId` are ignored (0 takes any window). A resize carries
// the window's new size in screen units; the frame driver swaps in the
// drawable's pixel size before the mapper sees it.
std::optional<HostEvent> translateSdlEvent(const SDL_Event& event, std::uint32_t windowId);

}  // namespace Host

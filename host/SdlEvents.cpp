#include "host/SdlEvents.h"

namespace Host {

std::optional<HostEvent> translateSdlEvent(const SDL_Event& event, std::uint32_t windowId) {
  using Kind = HostEvent::Kind;
  if (event.type == SDL_QUIT) return HostEvent{Kind::quit};
  // The quit key ends the run as closing the window does.
  if (event.type == SDL_KEYDOWN && event.key.keysym.scancode == kQuitKey && event.key.repeat == 0 &&
      (windowId == 0 || event.key.windowID == windowId)) {
    return HostEvent{Kind::quit};
  }
  if (event.type != SDL_WINDOWEVENT) return std::nullopt;
  if (windowId != 0 && event.window.windowID != windowId) return std::nullopt;
  switch (event.window.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
      return HostEvent{Kind::focusLost};
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      return HostEvent{Kind::focusGained};
    // Hidden (unmapped, another virtual desktop) is as gone as minimised.
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
      return HostEvent{Kind::minimized};
    // A minimised window may come back maximised or merely shown.
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SHOWN:
      return HostEvent{Kind::restored};
    case SDL_WINDOWEVENT_CLOSE:
      return HostEvent{Kind::quit};
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      return HostEvent{Kind::resized, event.window.data1, event.window.data2};
    default:
      return std::nullopt;
  }
}

}  // namespace Host

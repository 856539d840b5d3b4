// Arbitrary window-system input events through the touch feed and the
// gamepad update: the touch list stays bounded and every reading stays a
// fraction of the view.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz/support/FuzzGuard.h"
#include "host/input/InputFeed.h"
#include "jy/input/Gamepad.h"
#include "jy/input/Orientation.h"

namespace {

// Takes bytes from the input, zeros once it runs out.
struct Reader {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  template <class T>
  T take() {
    T value{};
    const std::size_t n = size - at < sizeof(T) ? size - at : sizeof(T);
    std::memcpy(&value, data + at, n);
    at += n;
    return value;
  }
  bool done() const { return at >= size; }
};

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  JyFuzz::guard([&] {
    Host::InputFeed feed;
    feed.attach();
    Jy::gamepads[0] = Jy::Gamepad();
    Reader in{data, size};
    feed.setWindowSize(in.take<std::int16_t>(), in.take<std::int16_t>());
    static const Uint32 kinds[] = {SDL_FINGERDOWN,    SDL_FINGERMOTION, SDL_FINGERUP, SDL_MOUSEBUTTONDOWN,
                                   SDL_MOUSEBUTTONUP, SDL_MOUSEMOTION,  SDL_KEYDOWN,  SDL_WINDOWEVENT};
    while (!in.done()) {
      SDL_Event event{};
      const std::uint8_t kind = in.take<std::uint8_t>();
      event.type = kinds[kind % (sizeof kinds / sizeof kinds[0])];
      if (event.type == SDL_FINGERDOWN || event.type == SDL_FINGERMOTION || event.type == SDL_FINGERUP) {
        event.tfinger.touchId = in.take<std::uint8_t>();
        event.tfinger.fingerId = in.take<std::int8_t>();
        event.tfinger.x = in.take<float>();
        event.tfinger.y = in.take<float>();
      } else if (event.type == SDL_MOUSEMOTION) {
        event.motion.which = in.take<std::uint8_t>() == 0 ? SDL_TOUCH_MOUSEID : 0;
        event.motion.x = in.take<std::int32_t>();
        event.motion.y = in.take<std::int32_t>();
      } else {
        event.button.which = in.take<std::uint8_t>() == 0 ? SDL_TOUCH_MOUSEID : 0;
        event.button.button = in.take<std::uint8_t>() % 4;
        event.button.x = in.take<std::int32_t>();
        event.button.y = in.take<std::int32_t>();
      }
      feed.handle(event);
      if ((kind & 0x80) != 0) {
        iOSOrientation = in.take<std::int8_t>();
        Jy::Gamepad::processAll(static_cast<float>(in.take<std::uint8_t>()) / 256.0f);
      }
      check(feed.touches().count >= 0 && feed.touches().count <= Jy::maxViewTouches);
    }
    Jy::Gamepad::processAll(0.01f);
    const Jy::Gamepad& pad = Jy::gamepads[0];
    check(pad.touchCount >= 0 && pad.touchCount <= Jy::Gamepad::maxTouches);
    for (std::int32_t i = 0; i < pad.touchCount; ++i) {
      check(pad.touches[i].x >= 0.0f && pad.touches[i].x <= 1.0f);
      check(pad.touches[i].y >= 0.0f && pad.touches[i].y <= 1.0f);
    }
  });
  return 0;
}

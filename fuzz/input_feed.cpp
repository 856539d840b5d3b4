// Arbitrary window-system input events through the touch feed, the keyboard,
// a game controller and the gamepad update: the touch list stays bounded,
// every touch and the pointer stay fractions of the view, the wheel's count
// stays bounded, and every button and analog value the gamepad reads is one
// the devices can give.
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

// One game controller SDL makes, kept for the whole run; each input opens
// it through the feed as a controller that was just plugged in.
int virtualController() {
  static const int index = [] {
    if (SDL_Init(SDL_INIT_GAMECONTROLLER) != 0) return -1;
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    const int attached = SDL_JoystickAttachVirtualEx(&desc);
    // Held open for the run: each input's own open and close only count.
    if (attached >= 0) SDL_GameControllerOpen(attached);
    return attached;
  }();
  return index;
}

// Every bit a key or controller can hold: 0 to 7, 10 and 13 to 16.
constexpr std::uint32_t kDeviceBits = 0xFFu | 1u << 10 | 0xFu << 13;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  JyFuzz::guard([&] {
    Host::InputFeed feed;
    feed.attach();
    Jy::gamepads[0] = Jy::Gamepad();
    Reader in{data, size};
    feed.setWindowSize(in.take<std::int16_t>(), in.take<std::int16_t>());
    const int device = virtualController();
    SDL_JoystickID padId = -1;
    if (device >= 0) {
      SDL_Event added{};
      added.type = SDL_CONTROLLERDEVICEADDED;
      added.cdevice.which = device;
      feed.handle(added);
      padId = SDL_JoystickGetDeviceInstanceID(device);
    }
    static const Uint32 kinds[] = {SDL_FINGERDOWN,
                                   SDL_FINGERMOTION,
                                   SDL_FINGERUP,
                                   SDL_MOUSEBUTTONDOWN,
                                   SDL_MOUSEBUTTONUP,
                                   SDL_MOUSEMOTION,
                                   SDL_KEYDOWN,
                                   SDL_WINDOWEVENT,
                                   SDL_KEYUP,
                                   SDL_CONTROLLERBUTTONDOWN,
                                   SDL_CONTROLLERBUTTONUP,
                                   SDL_CONTROLLERAXISMOTION,
                                   SDL_CONTROLLERSENSORUPDATE,
                                   SDL_CONTROLLERDEVICEREMOVED,
                                   SDL_MOUSEWHEEL};
    while (!in.done()) {
      SDL_Event event{};
      const std::uint8_t kind = in.take<std::uint8_t>();
      event.type = kinds[kind % (sizeof kinds / sizeof kinds[0])];
      if (event.type == SDL_FINGERDOWN || event.type == SDL_FINGERMOTION || event.type == SDL_FINGERUP) {
        event.tfinger.touchId = in.take<std::uint8_t>();
        event.tfinger.fingerId = in.take<std::int8_t>();
        event.tfinger.x = in.take<float>();
        event.tfinger.y = in.take<float>();
      } else if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) {
        event.key.keysym.scancode = static_cast<SDL_Scancode>(in.take<std::int16_t>());
        event.key.repeat = in.take<std::uint8_t>() & 1;
      } else if (event.type == SDL_CONTROLLERBUTTONDOWN || event.type == SDL_CONTROLLERBUTTONUP) {
        event.cbutton.which = in.take<std::uint8_t>() == 0 ? padId + 1 : padId;
        event.cbutton.button = in.take<std::uint8_t>();
      } else if (event.type == SDL_CONTROLLERAXISMOTION) {
        event.caxis.which = padId;
        event.caxis.axis = in.take<std::uint8_t>();
        event.caxis.value = in.take<std::int16_t>();
      } else if (event.type == SDL_CONTROLLERSENSORUPDATE) {
        event.csensor.which = padId;
        event.csensor.sensor = in.take<std::uint8_t>() % 3;
        for (float& value : event.csensor.data) value = in.take<float>();
      } else if (event.type == SDL_CONTROLLERDEVICEREMOVED) {
        event.cdevice.which = in.take<std::uint8_t>() == 0 ? padId : padId + 1;
      } else if (event.type == SDL_WINDOWEVENT) {
        event.window.event = in.take<std::uint8_t>();
        event.window.data1 = in.take<std::int16_t>();
        event.window.data2 = in.take<std::int16_t>();
      } else if (event.type == SDL_MOUSEWHEEL) {
        event.wheel.which = in.take<std::uint8_t>() == 0 ? SDL_TOUCH_MOUSEID : 0;
        event.wheel.y = in.take<std::int32_t>();
        event.wheel.direction = in.take<std::uint8_t>() & 1;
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
        const Jy::Gamepad& pad0 = Jy::gamepads[0];
        check((pad0.buttons & ~kDeviceBits) == 0);
        for (float value : pad0.analog) check(value >= -1.0f && value <= 1.0f);
        // The pointer is a place on the view, the wheel a bounded count.
        check(!pad0.pointerPresent || (pad0.pointerX >= 0.0f && pad0.pointerX <= 1.0f &&
                                       pad0.pointerY >= 0.0f && pad0.pointerY <= 1.0f));
        check(pad0.wheelSteps >= -Jy::GamepadFeed::kMaxWheelSteps &&
              pad0.wheelSteps <= Jy::GamepadFeed::kMaxWheelSteps);
        if ((kind & 0x40) != 0) feed.setVibration(in.take<std::uint16_t>(), in.take<std::uint16_t>());
      }
      check(feed.touches().count >= 0 && feed.touches().count <= Jy::maxViewTouches);
    }
    Jy::Gamepad::processAll(0.01f);
    // What SDL queued meanwhile (nothing reads its queue here).
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    const Jy::Gamepad& pad = Jy::gamepads[0];
    check(pad.touchCount >= 0 && pad.touchCount <= Jy::Gamepad::maxTouches);
    for (std::int32_t i = 0; i < pad.touchCount; ++i) {
      check(pad.touches[i].x >= 0.0f && pad.touches[i].x <= 1.0f);
      check(pad.touches[i].y >= 0.0f && pad.touches[i].y <= 1.0f);
    }
  });
  return 0;
}

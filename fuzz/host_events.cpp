// Window-system events: any bytes taken as SDL events must reach the
// life-cycle listener only in the phone's order, with sizes that are sizes.
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/support/FuzzGuard.h"
#include "host/Lifecycle.h"
#include "host/Options.h"
#include "host/SdlEvents.h"

namespace {

struct Checker : Host::LifecycleListener {
  enum class Phase { inactive, active, background, terminated } phase = Phase::inactive;
  void expect(bool ok) {
    if (!ok) __builtin_trap();
  }
  void willResignActive() override {
    expect(phase == Phase::active);
    phase = Phase::inactive;
  }
  void didEnterBackground() override {
    expect(phase == Phase::inactive);
    phase = Phase::background;
  }
  void willEnterForeground() override {
    expect(phase == Phase::background);
    phase = Phase::inactive;
  }
  void didBecomeActive() override {
    expect(phase == Phase::inactive);
    phase = Phase::active;
  }
  void willTerminate() override {
    expect(phase != Phase::terminated);
    phase = Phase::terminated;
  }
  void displayResized(int width, int height, int orientation) override {
    expect(phase != Phase::terminated);
    expect(width > 0 && height > 0 && width <= Host::kMaxSurfaceEdge && height <= Host::kMaxSurfaceEdge);
    expect(orientation == (width > height ? 0 : 1));
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  JyFuzz::guard([&] {
    Checker checker;
    Host::LifecycleMapper mapper(checker, 540, 960);
    // Each record: which window the mapper listens to (1 byte), then an
    // event's bytes; the type is forced into the range that matters so the
    // fuzzer does not spend its time on irrelevant kinds.
    constexpr size_t record = 1 + sizeof(SDL_Event);
    for (size_t at = 0; at + record <= size; at += record) {
      SDL_Event event;
      std::memcpy(&event, data + at + 1, sizeof event);
      const uint8_t selector = data[at];
      event.type = (selector & 0x80) ? SDL_QUIT : SDL_WINDOWEVENT;
      const std::uint32_t windowId = selector & 0x3;
      if (auto hostEvent = Host::translateSdlEvent(event, windowId)) mapper.apply(*hostEvent);
    }
  });
  return 0;
}

// The saved lamp records on hostile bytes: native lamps and a native light
// controller of 1 to 8 lamps restore from the table state, then run; the
// lamp handlers' state arrays and the global lamp handler's State map
// restore from the script state. Levels and values stay usable.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "jy/io/InputStream.h"
#include "light/Light1.h"
#include "light/LightController.h"
#include "rvn/lights/GlobalLampOnOffHandler.h"
#include "vornix/DataBufferIOHandler.h"
#include "vornix/VXArrayPVP.h"
#include "vornix/VXEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // Loaded texts are owned copies: the engine only passes through.
  static VXEngine engine(16, 3, 2);
  const std::int32_t n = 1 + (data[0] & 7);
  const std::size_t limit = size > 4096 ? 4096 : size;

  std::unique_ptr<Light1> lamps[8];
  SimpleLightController controller;
  for (std::int32_t i = 0; i < n; ++i) {
    lamps[i] = std::make_unique<Light1>();
    lamps[i]->riseSpeed = 20.0f;
    controller.addLight(lamps[i].get());
  }
  controller.initialize();
  Jy::MemoryInputStream in(data + 1, static_cast<std::int32_t>(limit - 1));
  for (std::int32_t i = 0; i < n; ++i) {
    if (lamps[i]->loadState(in) && !std::isfinite(lamps[i]->level)) __builtin_trap();
  }
  if (controller.loadState(in)) {
    for (int frame = 0; frame < 16; ++frame) {
      controller.process(0.05f);
      for (std::int32_t i = 0; i < n; ++i) {
        lamps[i]->process(0.05f);
        const float power = lamps[i]->power;
        if (power != 0.0f && power != 1.0f) __builtin_trap();
      }
    }
    (void)controller.isFinished();
    (void)controller.hasControlledLights();
  }

  const std::uint32_t used = static_cast<std::uint32_t>(in.getPosition());
  const std::uint32_t rest = static_cast<std::uint32_t>(limit - 1) - used;
  DataBufferIOHandler cursor = DataBufferIOHandler::ForReading(data + 1 + used, rest);
  Jy::DynamicArray<std::int32_t> states;
  VXIntArrayPVP().LoadTyped(&engine, cursor, states, 0);
  if (states.count > 32767) __builtin_trap();
  VXMap<VXStr, std::int32_t> saved;
  VXStateMapPVP provider;
  provider.LoadTyped(&engine, cursor, saved, 0);
  if (saved.Count() > static_cast<std::int32_t>(rest)) __builtin_trap();
  return 0;
}

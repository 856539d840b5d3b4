// The hook through which the host opens the mixer's output device.
#include <utility>

#include "jy/audio/XAudio.h"

namespace Jy::Xbox360_::XAudio {

namespace {

OutputFactory* gFactory = nullptr;
// Left open at exit unless shut down: the device's thread may still be
// rendering while statics go, and the mixer's state outlives them.
Output* gOutput = nullptr;

}  // namespace

OutputFactory* setOutputFactory(OutputFactory* factory) { return std::exchange(gFactory, factory); }

bool initialize_simple() {
  if (gOutput == nullptr && gFactory != nullptr) gOutput = gFactory->openOutput().release();
  return gOutput != nullptr;
}

bool hasOutput() { return gOutput != nullptr; }

void pump() {
  if (gOutput != nullptr) gOutput->pump();
}

void shutdown() { delete std::exchange(gOutput, nullptr); }

}  // namespace Jy::Xbox360_::XAudio

// Recorded input from outside: any bytes parse or are refused, and what
// parses writes back to a text that reads as the same entries and seed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/input/InputRecording.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 16) return 0;
  Host::InputRecording recording;
  std::string error;
  if (!recording.parse(reinterpret_cast<const char*>(data), size, error)) {
    if (error.empty() || !recording.entries().empty() || recording.seed().has_value()) std::abort();
    return 0;
  }
  const std::string text = recording.text();
  Host::InputRecording back;
  if (!back.parse(text.data(), text.size(), error) || !(back.entries() == recording.entries()) ||
      back.seed() != recording.seed())
    std::abort();
  for (const auto& entry : recording.entries()) {
    if (!(recording.at(entry.frame) == entry.sample)) std::abort();
  }
  return 0;
}

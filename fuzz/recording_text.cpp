// A replayed recording's text from outside: whatever its bytes, the frame
// count it names is within bounds, and the line a parse error names is
// quoted within its length.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/startup/RecordingText.h"
#include "host/input/InputRecording.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 16) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (RecordingText::namedFrames(text) > RecordingText::kMaxNamedFrames) std::abort();
  Host::InputRecording recording;
  std::string error;
  if (!recording.parse(text.data(), text.size(), error)) {
    const std::string found = RecordingText::foundOnLine(text, error);
    // The quote, at most 80 bytes and "...", all printable.
    if (found.size() > 80 + 17) std::abort();
    for (char c : found)
      if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) std::abort();
  }
  // Any error text, with any line number in it, is answered too.
  (void)RecordingText::foundOnLine(text, text);
  return 0;
}

#pragma once

#include <cstdint>
#include <string>

// What the replay reads of a recording's text beside its input lines (the
// lines themselves are Host::InputRecording's). The text is outside data:
// any bytes give an answer.
namespace RecordingText {

// The most frames a "# frames N" line may name.
inline constexpr std::uint64_t kMaxNamedFrames = 1000000000;

// The N of the first "# frames N" line (N from 1 to kMaxNamedFrames,
// followed by the line's end, a space or a colon); 0 when none names one.
std::uint64_t namedFrames(const std::string& text);

// What the text holds on the line a parse error names ("line N: ..."),
// quoted as " (it reads \"...\")" so that the message says what it found
// beside what it expected: at most 80 bytes of it, bytes that are not
// printable as '?'. Empty when the error names no line of the text.
std::string foundOnLine(const std::string& text, const std::string& why);

}  // namespace RecordingText

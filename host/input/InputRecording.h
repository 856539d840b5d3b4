#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Host {

// What a player does in one frame, as a recording keeps it: the flipper
// and launch pressures (0 to 1), the nudge stick (-1 to 1 each way) and the
// start and view buttons; then what gamepad 0 gave the frame's first
// update, which the menus read: its button word, its four stick axes
// (-1 to 1) and its key presses (a word of key codes 0 to 31); then the
// fingers down (the view's touches, at most kMaxTouches), the desktop
// pointer without a button and the wheel's notches of the frame (up
// positive), places as fractions of the view.
struct InputSample {
  static constexpr std::int32_t kMaxTouches = 10;
  static constexpr std::int32_t kMaxWheel = 64;
  struct Touch {
    std::int32_t id = 0;
    float x = 0.0f;
    float y = 0.0f;
    bool operator==(const Touch&) const = default;
  };

  float leftFlipper = 0.0f;
  float rightFlipper = 0.0f;
  float launch = 0.0f;
  float nudgeX = 0.0f;
  float nudgeY = 0.0f;
  bool start = false;
  bool view = false;
  std::uint32_t buttons = 0;
  std::array<float, 4> axes = {};
  std::uint32_t keys = 0;
  // Unused touch slots stay zero.
  std::int32_t touchCount = 0;
  std::array<Touch, kMaxTouches> touches = {};
  bool pointer = false;
  float pointerX = 0.0f;
  float pointerY = 0.0f;
  std::int32_t wheel = 0;

  bool operator==(const InputSample&) const = default;
};

// Per-frame input in a small text format. The first line is
// "pinball-input 2"; every other line is blank, a "#" comment or
//   FRAME LEFT RIGHT LAUNCH NUDGE_X NUDGE_Y START VIEW BUTTONS AXIS0 AXIS1 AXIS2 AXIS3 KEYS [extra]
// separated by spaces or tabs (BUTTONS and KEYS in hexadecimal, up to 8
// digits): the input from that frame on, until the next line. The extras,
// in any order: "T ID X Y" a finger down (ID 0 to 2147483647, each once, at
// most 10), "P X Y" the pointer without a button (once), "W N" the wheel's
// notches (-64 to 64, once), which count for that frame only. Frames rise
// strictly; a run starts at rest until the first line. Recordings of format
// 1 ("pinball-input 1", the first 8 fields) still read, with no gamepad.
// The gamepad word holds the menus' buttons (Jy::GamepadButton): 1
// confirm, 2 back, 10 down, 20 right, 40 left, 80 up, 400 pause.
// A format-2 recording may name, once and before its first frame line, the
// seed of the tables its run starts: "seed N" (N 0 to 4294967295), so that
// a game recorded on its own plays the same after any road through the
// menus.
//
//     Host::InputRecording recording;
//     if (!recording.parse(text.data(), text.size(), error)) report(error);
//     apply(recording.at(frame));
//
// A recording is outside data: every line, count and value is checked, and
// a bad one fails the whole parse with its line number.
class InputRecording {
 public:
  static constexpr const char* kHeader = "pinball-input 2";
  static constexpr const char* kHeaderFormat1 = "pinball-input 1";
  // Larger recordings are refused before they take memory.
  static constexpr std::size_t kMaxEntries = 1u << 20;
  static constexpr std::size_t kMaxLineLength = 640;
  static constexpr std::uint64_t kMaxFrame = 0xFFFFFFFFu;

  struct Entry {
    std::uint64_t frame = 0;
    InputSample sample;
    bool operator==(const Entry&) const = default;
  };

  // Replaces the entries; false with "line N: what" in error, and no
  // entries, for a text that is not a recording.
  bool parse(const char* text, std::size_t size, std::string& error);
  // The sample in force at the frame (the wheel only on its own frame).
  InputSample at(std::uint64_t frame) const;
  // Notes the frame's sample when it differs from the one in force; false
  // for a frame not after the last noted one, past kMaxFrame, or past
  // kMaxEntries.
  bool record(std::uint64_t frame, const InputSample& sample);
  // The recording in its text form; parse reads back the same entries.
  std::string text() const;
  const std::vector<Entry>& entries() const { return entries_; }
  // The tables' seed the recording names, if any.
  std::optional<std::uint32_t> seed() const { return seed_; }
  void setSeed(std::optional<std::uint32_t> seed) { seed_ = seed; }

 private:
  std::vector<Entry> entries_;
  std::optional<std::uint32_t> seed_;
};

}  // namespace Host

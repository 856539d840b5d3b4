#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "host/input/InputRecording.h"
#include "jy/input/Gamepad.h"
#include "jy/input/ViewInput.h"
#include "table/Controller.h"

namespace Host {
struct FrameImage;
}

// The host's recorded play: with --input a recording stands in for the
// devices as the active player's input and as gamepad 0 (whose buttons,
// sticks and key presses the menus read), with --record the player's input
// and what gamepad 0 gave each frame are kept as one, and with --trace each
// frame leaves a line of game state.
//
//     InputReplay replay;
//     if (!replay.open(options, error)) fail(error);
//     replay.beginFrame(frame);        // before the frame's tick
//     ...tick...
//     replay.endFrame(frame, &image);  // after it, with the presented frame
//     replay.finish(error);            // writes the recording
//
// While open with a recording it is installed as the controller's node
// source, and from each beginFrame on as gamepad 0's feed and the view's
// touch list, and the seed it names is the tables'; close (or destruction)
// takes them out.
class InputReplay {
 public:
  InputReplay() = default;
  ~InputReplay();
  InputReplay(const InputReplay&) = delete;
  InputReplay& operator=(const InputReplay&) = delete;

  // Reads the recording and opens the trace the paths name (empty: none);
  // false with the reason when one cannot be read or written.
  bool open(const std::string& inputPath, const std::string& recordPath, const std::string& tracePath,
            std::string& error);
  bool replaying() const { return mReplaying; }
  // The frames the replayed recording needs (0 without one): what its
  // "# frames N" comment names, else one past its last line's frame, so
  // that all of its input plays.
  std::uint64_t runFrames() const { return mRunFrames; }
  // The "# frames N" comment's N in a recording's text (the first such
  // line, N from 1 to RecordingText::kMaxNamedFrames, followed by the line's end, a space
  // or a colon); 0 when it names none.
  static std::uint64_t namedFrames(const std::string& text);
  bool tracing() const { return mTrace != nullptr; }

  // The frame whose input the passes of the next tick read.
  void beginFrame(std::uint64_t frame);
  // After the frame's tick: notes the played input and writes the frame's
  // trace line (the picture may be null when none was kept; a frame that was
  // not rasterised, `drawn` false, has "-" for its picture).
  void endFrame(std::uint64_t frame, const Host::FrameImage* picture, bool drawn = true);
  // Closes the trace and writes the recording; false with the reason when
  // either cannot be written.
  bool finish(std::string& error);

  // A sample's inputs as the node's outputs, as the devices' mapping leaves
  // them: pressures as strengths, a full launch as a button's, the view
  // pressed on its first frame.
  static void applySample(const Host::InputSample& sample, bool viewBefore, Controller::Node& node);
  // What the node's outputs say the player did.
  static Host::InputSample sampleOf(const Controller::Node& node);
  // The trace's first line: its fields, in the order traceLine writes them.
  static constexpr const char* kTraceHeader =
      "# frame game-clock balls(index x y z vx vy vz) score run balls-left player players game-over "
      "{view: m0..m15 x y width height} <game-state | screens | focus> picture\n";
  // The trace line of the played table's state at the frame. Numbers of the
  // game are float bits in hex; the picture is a hash of the presented
  // frame's bytes, or "-" for a frame not rasterised. The view, in braces, is written when the table drew its
  // main view since the line that last wrote one (`viewRenders` counts
  // them): m0..m15 (float bits) are the camera's projection applied after its
  // view in GL's column-major order, so a world point p lands at clip
  // coordinate j = p.x*m[j] + p.y*m[4+j] + p.z*m[8+j] + m[12+j]; x y width
  // height are the viewport in the picture's pixels as GL holds it, y up
  // from the bottom. A point of normalised device coordinates (nx, ny)
  // falls in pixel column x + (nx + 1) / 2 * width and, counted up from the
  // bottom, y + (ny + 1) / 2 * height: the PNG's row is the picture's
  // height - 1 - that (its rows run from the top).
  static std::string traceLine(std::uint64_t frame, const Host::FrameImage* picture, bool drawn,
                               std::uint64_t& viewRenders);
  // The menus in angle brackets: the game-flow object as the run summary
  // names it, the active screens of the active screen collections in
  // drawing order, comma-separated ("-" for none), and the focused
  // component of the topmost current screen ("-" for none); then, while the
  // HUD shows a race's progress, " | race N" with the players' arrows it
  // places, then each shown arrow's place along the line in whole percent
  // (0 the start, 100 the end), in colour order: " | race 2 100 33".
  static std::string menuTrace();

 private:
  static void applyToNode(Controller::Node& node, void* context);
  void close();

  Host::InputRecording mRecording;
  // Gamepad 0 and the view's touches while a recording plays.
  Jy::GamepadFeed mFeed;
  Jy::EAGLTouchList mTouches;
  // What the devices give this frame's first update (for --record).
  std::uint32_t mButtons = 0;
  std::uint32_t mKeys = 0;
  float mAxes[Jy::GamepadAxis::count] = {};
  // The fingers, the pointer and the wheel of the frame (for --record).
  Host::InputSample mDevices;
  bool mReplaying = false;
  std::uint64_t mRunFrames = 0;
  // The recording fixed the tables' seed (taken back on close).
  bool mSeedFixed = false;
  std::string mRecordPath;
  std::FILE* mTrace = nullptr;
  std::string mTracePath;
  Host::InputSample mSample;
  Host::InputSample mPrevious;
  bool mRecordFailed = false;
  std::uint64_t mViewRenders = 0;
};

#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "host/input/InputRecording.h"
#include "table/Controller.h"

namespace Host {
struct FrameImage;
}

// The host's recorded play: with --input a recording stands in for the
// devices as the active player's input, with --record the player's input is
// kept as one, and with --trace each frame leaves a line of game state.
//
//     InputReplay replay;
//     if (!replay.open(options, error)) fail(error);
//     replay.beginFrame(frame);        // before the frame's tick
//     ...tick...
//     replay.endFrame(frame, &image);  // after it, with the presented frame
//     replay.finish(error);            // writes the recording
//
// While open with a recording it is installed as the controller's node
// source; close (or destruction) takes it out.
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
  bool tracing() const { return mTrace != nullptr; }

  // The frame whose input the passes of the next tick read.
  void beginFrame(std::uint64_t frame);
  // After the frame's tick: notes the played input and writes the frame's
  // trace line (the picture may be null when none was kept).
  void endFrame(std::uint64_t frame, const Host::FrameImage* picture);
  // Closes the trace and writes the recording; false with the reason when
  // either cannot be written.
  bool finish(std::string& error);

  // A sample's inputs as the node's outputs, as the devices' mapping leaves
  // them: pressures as strengths, a full launch as a button's, the view
  // pressed on its first frame.
  static void applySample(const Host::InputSample& sample, bool viewBefore, Controller::Node& node);
  // What the node's outputs say the player did.
  static Host::InputSample sampleOf(const Controller::Node& node);
  // The trace line of the played table's state at the frame.
  static std::string traceLine(std::uint64_t frame, const Host::FrameImage* picture);

 private:
  static void applyToNode(Controller::Node& node, void* context);
  void close();

  Host::InputRecording mRecording;
  bool mReplaying = false;
  std::string mRecordPath;
  std::FILE* mTrace = nullptr;
  std::string mTracePath;
  Host::InputSample mSample;
  Host::InputSample mPrevious;
  bool mRecordFailed = false;
};

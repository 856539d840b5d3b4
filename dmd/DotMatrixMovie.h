#pragma once

#include <cstdint>

#include "dmd/DmxProcessable.h"
#include "dmd/DotMatrixImageRepository.h"
#include "jy/load/Loadable.h"

class DotMatrixImage;

namespace Jy {
class OutputStream;
}

// A dot-matrix movie: frame images read from the table's movie file and
// played at a speed in frames per second, optionally looping over a range of
// frames a number of times.
//
// The file: u16 frame count, then that many plain image records
// (DotMatrixImage), in playing order.
//
// The state record (saveState/loadState): a flags byte (bit 0 playing, bit 1
// position, bit 2 speed, bit 3 loop fields present), then the present fields
// big-endian: position and speed as 32-bit floats, loop first, loop last and
// loops left as signed 32-bit integers. Absent fields are 0.
class DotMatrixMovie : public DmxProcessable, public Jy::Loadable {
 public:
  // The playback fields the state record carries.
  struct State {
    float position = 0.0f;
    float speed = 0.0f;
    std::int32_t loopFirst = 0;
    std::int32_t loopLast = 0;
    std::int32_t loopsLeft = 0;
    bool playing = false;

    bool operator==(const State&) const = default;
  };

  // A stopped movie without frames at position 0, in the stopped list.
  // Its frames' pixel blocks go to the store.
  DotMatrixMovie(DmxProcessDump& playing, DmxProcessDump& stopped, float framesPerSecond,
                 DotMatrixImageRepository& store = dotMatrixImageRepository);
  ~DotMatrixMovie() override;

  bool loadableLoad(const Jy::PureString& path, Jy::InputStream& stream, Jy::LoadEvents* events) override;
  // Back to a movie without frames.
  void loadableDestroy() override;

  // Reads a movie file from the stream's position; false, with no frames and
  // `why` saying what was wrong, for a file the stream does not hold whole.
  // Position 0, speed made non-negative; the playing state stays.
  bool read(Jy::InputStream& stream, const char*& why);

  // Plays from the frame (speed made non-negative).
  void playForward(std::int32_t frame);
  // Back to frame 0 (speed made non-negative); the playing state stays.
  void reset();
  // Advances by speed × dt frames and wraps inside the loop while loops are
  // left: a positive count wraps that many times, a negative one for ever. A
  // loop whose first frame is not before its end never wraps (its loops are
  // dropped). Past the last frame the movie stops, keeping its position, so
  // the last frame stays on show.
  void update(float dt) override;

  // Loops are set by the movie's owner.
  void setLoop(std::int32_t first, std::int32_t last, std::int32_t loops);
  void setSpeed(float framesPerSecond) { speed_ = framesPerSecond; }

  void saveState(Jy::OutputStream& stream) const;
  // Reads one state record; false (nothing changed) when it is cut short or
  // holds a position or speed that is no finite number.
  static bool readState(Jy::InputStream& stream, State& state);
  bool loadState(Jy::InputStream& stream);
  State state() const;
  // Takes the fields and moves to the playing or stopped list accordingly.
  void applyState(const State& state);

  std::int32_t frameCount() const { return frameCount_; }
  const DotMatrixImage& frame(std::int32_t index) const;
  // The frame on show: floor(position) within 0..frameCount − 1; -1 for a
  // movie without frames.
  std::int32_t frameOnShow() const;
  // Its image, or null for a movie without frames.
  const DotMatrixImage* imageOnShow() const;
  float position() const { return position_; }
  float speed() const { return speed_; }
  std::int32_t loopFirst() const { return loopFirst_; }
  std::int32_t loopLast() const { return loopLast_; }
  std::int32_t loopsLeft() const { return loopsLeft_; }

 private:
  void destroyFrames();
  void wrap();

  DotMatrixImageRepository& store_;
  DotMatrixImage* frames_ = nullptr;
  std::int32_t frameCount_ = 0;
  float position_ = 0.0f;
  float speed_;
  std::int32_t loopFirst_ = 0;
  std::int32_t loopLast_ = 0;
  std::int32_t loopsLeft_ = 0;
};

#pragma once

#include "dmd/DmxDump.h"

// What the device advances on every step: it sits in the device's playing
// list while it plays and in its stopped list otherwise.
class DmxProcessable : public DmxProcessDump::Node {
 public:
  DmxProcessable(DmxProcessDump& playing, DmxProcessDump& stopped);

  // One step of dt seconds; may stop the object (moving it to the stopped
  // list), which the device's walk allows for.
  virtual void update(float dt) = 0;

  bool isPlaying() const { return playing_; }

 protected:
  // Move between the lists; nothing when already there.
  void startPlaying();
  void stopPlaying();

 private:
  DmxProcessDump& playingList_;
  DmxProcessDump& stoppedList_;
  bool playing_ = false;
};

/*
 * Moves the object between its device's playing and stopped lists, and keeps playing_ matching the
 * list it is in.
 */
#include "dmd/DmxProcessable.h"

DmxProcessable::DmxProcessable(DmxProcessDump& playing, DmxProcessDump& stopped)
    : playingList_(playing), stoppedList_(stopped) {
  // A new object starts out stopped.
  stoppedList_.addNode(this);
}

void DmxProcessable::startPlaying() {
  if (playing_) return;
  stoppedList_.remNode(this);
  playingList_.addNode(this);
  playing_ = true;
}

void DmxProcessable::stopPlaying() {
  if (!playing_) return;
  playingList_.remNode(this);
  stoppedList_.addNode(this);
  playing_ = false;
}

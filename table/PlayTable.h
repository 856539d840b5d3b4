#pragma once

#include "table/Table.h"

// The host table of one running table: the table host with the frame step
// and restart the running table drives. The running table creates it,
// keeps it and deletes it at shutdown.
class PlayTable : public Table {
 public:
  explicit PlayTable(TableInfo* record, Jy::LoadRepository* loads = nullptr) : Table(record, loads) {}

  // The host's share of a restart: the physics world back to its start.
  void restart() override { physicsScene.reset(true); }
  // One frame: the physics step of dt × timeScale unless the hold flag is
  // set. Answers whether the table runs (false while held).
  bool process(float dt, float timeScale) {
    if (physicsHold) return false;
    physicsScene.step(dt * timeScale);
    return true;
  }
};

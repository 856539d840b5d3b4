#pragma once

#include <cstdint>

#include "jy/core/String.h"
#include "table/OnlineConfigValue.h"
#include "table/Table.h"

class VXTarget;

// The host table of one running table: the table host with the frame step
// and restart the running table drives. The running table creates it,
// keeps it and deletes it at shutdown.
class PlayTable : public Table {
 public:
  // No challenge selected.
  static constexpr std::int64_t kNoChallenge = -1;

  explicit PlayTable(TableInfo* record, Jy::LoadRepository* loads = nullptr) : Table(record, loads) {}

  // The host's share of a restart: the physics world back to its start.
  void restart() override { physicsScene.reset(true); }
  // One frame of dt × timeScale unless the hold flag is set: the host's
  // whole frame (animation players and their stopped list, the shake, the
  // physics step). Answers whether the table runs (false while held).
  bool process(float dt, float timeScale) {
    if (physicsHold) return false;
    bool stepped = false;
    bool frozen = false;
    Table::process(dt * timeScale, false, stepped, frozen);
    return true;
  }

  // ---- online side
  // The server-tunable parameter of that name, converted by its kind
  // (booleans as the integers 0 and 1); Unknown when there is none.
  OnlineConfigValue GetOnlineConfigValue(const Jy::PureString& name) const;
  // A plain metric event: "VornixEvent" with exactly the two texts.
  void SendMetricEvent(const Jy::PureString& name, const Jy::PureString& text);
  // A "MetricEventNG" object's event: its EventName with Parameter1 to
  // Parameter4 up to the first one never set. Nothing for another object.
  void SendMetricEvent(VXTarget* target);

  // ---- challenge
  // The challenge the table was started for; the application sets it
  // before the table's files are queued.
  std::int64_t GetSelectedChallenge() const { return mSelectedChallenge; }
  void SetSelectedChallenge(std::int64_t id) { mSelectedChallenge = id; }

 private:
  std::int64_t mSelectedChallenge = kNoChallenge;
};

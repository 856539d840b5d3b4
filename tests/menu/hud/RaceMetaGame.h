#pragma once

// A hot-seat race as the race info reads it: a goal (negative a time limit
// in seconds), a penalty code and the time left, all set by the test.

#include <cstdint>

#include "table/MetaGame.h"

namespace HudTest {

class Race : public cZaruvidMetaGame {
 public:
  cZaruvidMetaGameInterface* CreateInterface() override { return nullptr; }
  bool IsValid() const override { return true; }
  bool IsMultiplayLike() const override { return race; }
  void OnLoadingFinished() override {}
  void OnTableVisible() override {}
  void Restart() override {}
  std::uint32_t GetPlayersPresenceMask() const override { return 3; }
  std::int32_t GetMemberNum() const override { return 2; }
  std::int32_t GetColorOf(int player) const override { return player; }
  std::int64_t GetScoreOf(int) const override { return 0; }
  std::int64_t GetLeaderScore() const override { return 0; }
  float GetElapsedTime() const override { return 0.0f; }
  float GetTimeLeft() const override { return timeLeft; }
  void PostProcess(float, bool) override {}
  std::int64_t GetLimit() const override { return limit; }
  std::int32_t GetPenalty() const override { return penalty; }

  bool race = true;
  float timeLeft = 0.0f;
  std::int64_t limit = -300;
  std::int32_t penalty = 10;
};

}  // namespace HudTest

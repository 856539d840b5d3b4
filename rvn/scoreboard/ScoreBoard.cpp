#include "rvn/scoreboard/ScoreBoard.h"

#include "vornix/VXEngine.h"

void ScoreBoard::DescribeType(VXTypeBuilder<ScoreBoard>& type) {
  using S = ScoreBoard;
  type.Name("ScoreBoard");
  type.Property<&S::Enabled>("Enabled", VX_PROVIDER(VXBoolPVP, true), 3);
  type.Property<&S::BestOneMinute>("BestOneMinute", VX_PROVIDER(VXInt64PVP, 0), 3);
  type.Property<&S::Score>("Score", VX_PROVIDER(VXInt64PVP, 0), 3);
  type.Property<&S::Time>("Time", VX_PROVIDER(VXFloatPVP, 0.0f), 3);
  type.Slot<&S::Onreset>("reset");
}

void ScoreBoard::Reset() {
  Score = 0;
  Enabled = true;
}

void ScoreBoard::StartScoreLog() {
  Time = GetEngine()->GetGameClock();
  BestOneMinute = 0;
}

float ScoreBoard::GetScoreSpeed() const {
  const float elapsed = GetEngine()->GetGameClock() - Time;
  if (elapsed < kMinimumLogTime) return 0.0f;
  return static_cast<float>(Score) / elapsed;
}

void RegisterScoreBoardTypes() { VXRegisterTypes<ScoreBoard>(); }

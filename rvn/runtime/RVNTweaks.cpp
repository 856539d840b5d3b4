/*
 * Writes and reads the game's rule tweaks in the stored-state block and watches for the special
 * game end during play. Process tests ConditionHolds each frame. When it holds, Process either
 * fires the event at once through Reach or tilts the ball in play, leaving the event to
 * OnBalloutFinished after the ball-lost sequence. Save writes its fields in a fixed order that
 * Load and StoredSize must mirror for every data version.
 */
#include "rvn/runtime/RVNTweaks.h"

#include <cstring>

#include "rvn/runtime/ScriptAccess.h"
#include "rvn/runtime/VXTable.h"
#include "vornix/DataBufferIOHandler.h"

namespace {

// Floats of the stored state are four IEEE bytes, least significant first,
// whatever the cursor's order.
void WriteRawFloat(DataBufferIOHandler& out, float value) { out.WriteFloat(value); }
float ReadRawFloat(DataBufferIOHandler& in) { return in.ReadFloat(); }

// Any nonzero byte reads as true.
bool ReadFlag(DataBufferIOHandler& in) { return in.ReadByte() != 0; }

}  // namespace

void RVNBallSaveOverride::Save(DataBufferIOHandler& out) const {
  out.WriteByte(static_cast<std::uint8_t>(mode));
  WriteRawFloat(out, factor);
}

void RVNBallNumberOverride::Save(DataBufferIOHandler& out) const {
  out.WriteByte(static_cast<std::uint8_t>(mode));
  out.WriteByte(static_cast<std::uint8_t>(value));
}

void RVNSpecialGameEnd::Save(DataBufferIOHandler& out) const {
  out.WriteByte(static_cast<std::uint8_t>(type));
  out.se_write<std::int64_t>(limit);
}

bool RVNTweaks::ConditionHolds() const {
  if (owner == nullptr) return false;
  if (specialGameEnd.type == RVNSpecialGameEnd::kByScore) {
    // A negative limit never holds; with a limit of 1000000, the end holds from a score of exactly
    // 1000000.
    return specialGameEnd.limit >= 0 && static_cast<std::uint64_t>(specialGameEnd.limit) <= owner->GetScore();
  }
  if (specialGameEnd.type == RVNSpecialGameEnd::kByTime) {
    const float start = owner->GetGameStartTime();
    // A start below zero counts as no playing time yet. Example: a start of 12.0, a clock of 72.5
    // and a limit of 60 give 60.5, which holds.
    const float time = start < 0.0f ? 0.0f : owner->GetGameClock() - start;
    return time >= static_cast<float>(specialGameEnd.limit);
  }
  return false;
}

void RVNTweaks::Reach() {
  // Both flags are cleared before the event fires, so afterwards Process tests the condition again
  // on later frames.
  specialEndReached = false;
  specialEndTilted = false;
  Trigger();
}

void RVNTweaks::Process() {
  // owner is non-null past this line, since ConditionHolds is false without one.
  if (specialEndReached || !ConditionHolds()) return;
  specialEndReached = true;
  // A ball still waiting in the launcher: the game ends at once.
  if (VXTarget* launcher = owner->GetTypeManager().GetSingleton(VXStr::Ref("LauncherBase"))) {
    if (launcher->GetProperty<std::int32_t>(VXStr::Ref("LaunchSequenceInitiated")) == 2 &&
        !launcher->GetProperty<bool>(VXStr::Ref("AutoLaunch"))) {
      Reach();
      return;
    }
  }
  // Otherwise the ball in play ends by a silent tilt; the event follows the
  // ball-lost sequence.
  TableNudgeHandler* nudge = owner->GetNudgeHandler();
  // The flag is set only when a nudge handler exists and reports the tilt, and OnBalloutStarted
  // acts only on that flag.
  specialEndTilted = nudge != nullptr && nudge->TiltForSpecialEnd();
}

void RVNTweaks::OnBalloutStarted() {
  if (!specialEndTilted || specialGameEnd.type == RVNSpecialGameEnd::kByScore || owner == nullptr) return;
  // The special end's tilt must not silence the score of the ball's end.
  RvnScript::SetProperty(owner->GetTypeManager().GetSingleton(VXStr::Ref("ScoreBoard")), "Enabled", true);
}

void RVNTweaks::OnBalloutFinished() {
  if (ConditionHolds()) Reach();
}

// The block is 1+5+2+1+1+1+1+1+1+9 = 23 bytes, which is what StoredSize gives for version 34 and
// later.
void RVNTweaks::Save(DataBufferIOHandler& out) const {
  out.WriteByte(specialGame ? 1 : 0);
  ballSave.Save(out);
  ballNumber.Save(out);
  out.WriteByte(noExtraBalls ? 1 : 0);
  out.WriteByte(skipEndOfBallSequence ? 1 : 0);
  out.WriteByte(static_cast<std::uint8_t>(extraBallsPerBall));
  out.WriteByte(highScoresAllowed ? 1 : 0);
  out.WriteByte(specialEndReached ? 1 : 0);
  out.WriteByte(specialEndTilted ? 1 : 0);
  specialGameEnd.Save(out);
}

void RVNTweaks::Load(DataBufferIOHandler& in, std::uint32_t version) {
  if (version < 16) return;
  // Versions 16 to 19 hold the ball-number byte, the ball-save factor and the extra balls, 6 bytes
  // in all; both overrides get mode 1.
  if (version < 20) {
    specialGame = false;
    ballNumber = {1, in.ReadByte()};
    ballSave = {1, ReadRawFloat(in)};
    noExtraBalls = false;
    skipEndOfBallSequence = false;
    extraBallsPerBall = in.ReadByte();
    return;
  }
  specialGame = ReadFlag(in);
  ballSave.mode = in.ReadByte();
  ballSave.factor = ReadRawFloat(in);
  ballNumber.mode = in.ReadByte();
  ballNumber.value = in.ReadByte();
  // Blocks from 20 to 33 lack these two flags, and those before 22 lack the five fields below;
  // missing fields keep their current values.
  if (version >= 34) {
    noExtraBalls = ReadFlag(in);
    skipEndOfBallSequence = ReadFlag(in);
  }
  extraBallsPerBall = in.ReadByte();
  if (version >= 22) {
    highScoresAllowed = ReadFlag(in);
    specialEndReached = ReadFlag(in);
    specialEndTilted = ReadFlag(in);
    specialGameEnd.type = in.ReadByte();
    specialGameEnd.limit = in.se_read<std::int64_t>();
  }
}

std::uint32_t RVNTweaks::StoredSize(std::uint32_t version) {
  if (version < 16) return 0;
  if (version < 20) return 6;
  // The base 9 covers specialGame, ballSave, ballNumber and extraBallsPerBall. Version 34 adds 2
  // for its flags, and version 22 adds 12 for three flags, the end type and its 8-byte limit.
  return 9 + (version >= 34 ? 2 : 0) + (version >= 22 ? 12 : 0);
}

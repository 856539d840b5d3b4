/*
 * Gives script commands direct control over a moving toy's animation, and provides the Animation
 * object, which only registers a player. Each command first checks OwnerRuns and calls the toy's
 * MechanicsBase methods. Every command except seek and setSpeed also clears Pos to kNoPos. Onplay
 * and Onstop write the AnimationPlayer fields directly instead. Pause stores the toy's state in
 * SavedState, and Continue restores either the last seek fraction or that state, then the speed.
 * PreInitialize resolves Resource to the toy, refusing the table otherwise, and Initialize and
 * Reset keep the starting speed.
 */
#include "rvn/mechanics/ManualAnimationController.h"

#include "rvn/runtime/AnimationProviders.h"
#include "rvn/runtime/VXTable.h"
#include "table/AnimationPlayer.h"

namespace {

// Saturates rather than truncating, e.g. 5000000000 becomes 2147483647 instead of wrapping. The
// value then stays out of the toy's range and GotoBegin ignores it; a plain cast would turn
// 4294967297 into a valid state 1.
std::int32_t Narrow(std::int64_t s) {
  if (s < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  if (s > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(s);
}

}  // namespace

// Pos defaults to the lowest float, which Continue treats like kNoPos since only values of 0 or
// more count as a seek.
void ManualAnimationController::DescribeType(VXTypeBuilder<ManualAnimationController>& type) {
  type.Name("ManualAnimationController").Sizes(2, 4, 8, 16, 32, 64);
  type.Property<&ManualAnimationController::Resource>("Resource",
                                                      VX_PROVIDER(VXObjectPVPMechanicsBaseBase, nullptr), 0);
  type.Property<&ManualAnimationController::SavedState>("SavedState", VX_PROVIDER(VXInt64PVP, 0));
  type.Property<&ManualAnimationController::Pos>(
      "Pos", VX_PROVIDER(VXFloatPVP, std::numeric_limits<float>::lowest()));
  type.Property<&ManualAnimationController::speed>("speed", VX_PROVIDER(VXFloatPVP, 1.0f));
  type.Property<&ManualAnimationController::blendTime>("blendTime", VX_PROVIDER(VXFloatPVP, 0.0f));
  type.Slot<&ManualAnimationController::Onplay>("play");
  type.Slot<&ManualAnimationController::Onstop>("stop");
  type.Slot<&ManualAnimationController::OnplayClip>("playClip");
  type.Slot<&ManualAnimationController::Onseek>("seek");
  type.Slot<&ManualAnimationController::OnsetSpeed>("setSpeed");
  type.Slot<&ManualAnimationController::OngotoState>("gotoState");
  type.Slot<&ManualAnimationController::OngotoBegin>("gotoBegin");
  type.Slot<&ManualAnimationController::Onrewind>("rewind");
  type.Slot<&ManualAnimationController::Onrewind_withBlend>("rewind_withBlend");
}

// Commands need both a resolved toy and a running owner; without an owner every command is
// dropped.
bool ManualAnimationController::OwnerRuns() {
  return mToy != nullptr && owner != nullptr && owner->IsRunning();
}

// The player runs on through the whole timeline, bound to no clip; the toy's
// state and busy flag stay as they are.
void ManualAnimationController::Onplay() {
  if (!OwnerRuns()) return;
  mToy->SetSpeed(speed);
  AnimationPlayer* player = mToy->GetPlayer();
  if (player == nullptr) return;
  // Clearing finishedClip as well means a later EnterState will not treat the toy as already
  // standing at its clip's end.
  player->clipEnd = -1.0f;
  player->clipStart = -1.0f;
  player->blendProgress = AnimationPlayer::noBlend;
  player->blendRate = 0.0f;
  player->currentClip = -1;
  player->finishedClip = -1;
  player->playing = true;
}

// Only pauses the player; state, Pos and processing stay as they are.
void ManualAnimationController::Onstop() {
  if (!OwnerRuns() || mToy->GetPlayer() == nullptr) return;
  mToy->GetPlayer()->playing = false;
}

// The state is clamped to the toy's states, e.g. 9 on a four-state toy plays state 3 and -2 plays
// state 0, with no blend.
void ManualAnimationController::OnplayClip(const std::int64_t& k) {
  if (!OwnerRuns()) return;
  Pos = kNoPos;
  mToy->SetSpeed(speed);
  mToy->PlayClip(mToy->Clamp(k), 0.0f);
}

void ManualAnimationController::Onseek(const float& x) {
  if (!OwnerRuns()) return;
  // NaN and anything from 1 up give the clip's end.
  Pos = !(x < 1.0f) ? 1.0f : (x < 0.0f ? 0.0f : x);
  // Pos keeps the fraction so Continue can seek back to it; the seek is within the clip of the
  // toy's current state.
  mToy->SeekPercent(Pos);
}

void ManualAnimationController::OnsetSpeed(const float& value) {
  speed = value;
  if (OwnerRuns()) mToy->SetSpeed(speed);
}

// GotoState stops the player on the clamped state's clip and disables the toy's processing.
void ManualAnimationController::OngotoState(const std::int64_t& k) {
  if (!OwnerRuns()) return;
  Pos = kNoPos;
  mToy->GotoState(mToy->Clamp(k));
}

// Not clamped like the other commands: GotoBegin ignores a state outside the toy's states.
void ManualAnimationController::OngotoBegin(const std::int64_t& k) {
  if (!OwnerRuns()) return;
  Pos = kNoPos;
  mToy->GotoBegin(Narrow(k));
}

// Writing state first makes the toy take the state even when it has no clip, where PlayClip alone
// would leave the old state and only call AnimFinished. Onrewind passes blend 0 (none),
// rewind_withBlend passes kDefaultBlend.
void ManualAnimationController::Rewind(std::int64_t k, float blend) {
  if (!OwnerRuns()) return;
  Pos = kNoPos;
  mToy->SetSpeed(speed);
  // Clamped before it is written, so that the toy's state always names one
  // of its states.
  const std::int32_t s = mToy->Clamp(k);
  mToy->state = s;
  mToy->PlayClip(s, blend);
}

// Stores the toy's current state for Continue; the argument is ignored.
void ManualAnimationController::Pause(bool) {
  if (mToy != nullptr) SavedState = mToy->GetState();
}

// A stored seek fraction wins over SavedState, e.g. after seek(0.5) the toy returns halfway
// through its current clip. After any other command Pos is kNoPos and the saved state is restored.
// Speed is applied last in both cases, and the owner's running state is not checked here.
void ManualAnimationController::Continue() {
  if (mToy == nullptr) return;
  if (Pos >= 0.0f) {
    mToy->SeekPercent(Pos);
  } else {
    mToy->GotoState(mToy->Clamp(SavedState));
  }
  mToy->SetSpeed(speed);
}

void ManualAnimationController::PreInitialize() {
  // On failure RequireMoving has already refused the table and mToy stays null, which turns every
  // command into a no-op.
  mToy = MechanicsBase::RequireMoving(this, Resource, "Resource");
  if (mToy != nullptr) InitializeResources();
}

void ManualAnimationController::Initialize() {
  Pos = kNoPos;
  // Remembers the loaded speed so Reset can undo later setSpeed commands.
  mInitialSpeed = speed;
}

// Returns to no seek, the starting speed and saved state 0, and resets processing; the toy itself
// is not moved here.
void ManualAnimationController::Reset() {
  Pos = kNoPos;
  speed = mInitialSpeed;
  SavedState = 0;
  ResetProcess();
}

// Only kSaved properties are written, and none during a hotseat save when the toy has skipHotseat,
// so the controller follows its toy.
bool ManualAnimationController::IsPropertySerializable(const VXPropertyDesc& property) {
  if ((property.flags & VXPropertyDesc::kSaved) == 0) return false;
  return !(mToy != nullptr && mToy->skipHotseat && mToy->HotseatSaveMode());
}

// ---- "Animation" --------------------------------------------------------------

void VXAnimation::DescribeType(VXTypeBuilder<VXAnimation>& type) {
  type.Name("Animation");
  type.Property<&VXAnimation::ball_idx>("ball_idx",
                                        VX_PROVIDER(VXInt64PVP, std::numeric_limits<std::int64_t>::min()));
  type.Property<&VXAnimation::Animation>("Animation", VX_PROVIDER(VXAnimationPVP, ""));
}

void VXAnimation::AddToLoadRepository() {
  // Cleared first so a refused table, or one without a host, leaves GetPlayer null. A negative
  // ball_idx, including the default lowest value, asks for an unbound player.
  mPlayer = nullptr;
  VXTable* table = dynamic_cast<VXTable*>(GetEngine());
  if (table == nullptr || table->GetHost() == nullptr) return;
  Jy::String reason;
  if (ball_idx > MechanicsBase::kLastBall) {
    // No ball of that index can exist: its bit is past the table's masks.
    reason.format("the animation \"%n\" is bound to ball %n, past the last ball", GetName(), ball_idx);
  } else if (Animation.length == 0) {
    reason.format("the animation \"%n\" names no animation", GetName());
  }
  if (reason.length > 0) {
    table->RefuseTable(reason);
    return;
  }
  const Jy::PureString name(Animation.data, Animation.length);
  mPlayer = ball_idx < 0 ? table->AddAnimationPlayer(this, name)
                         : table->AddAnimationBallPlayer(this, name, static_cast<std::int32_t>(ball_idx));
}

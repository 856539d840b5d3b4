/*
 * Implements the animated toy: numbered states, each optionally bound through the clip family to a
 * named clip of its animation. AddToLoadRepository gets an AnimationPlayer from the table.
 * Initialize builds the state-to-clip and clip-to-state tables from the clip names. The request
 * methods EnterState, PlayClip, GotoState, GotoBegin and SeekPercent then drive that player.
 * EnableProcess and AnimFinished form a loop: when the player is idle, AnimFinished either replays
 * the current state's clip or turns processing off. PreLoad, PostLoad and PostPostLoad restore the
 * toy after a hotseat load.
 */
#include "rvn/mechanics/Mechanics.h"

#include "rvn/lights/LampProviders.h"
#include "rvn/mechanics/ManualAnimationController.h"
#include "rvn/mechanics/MechanicsController.h"
#include "rvn/mechanics/Resolver.h"
#include "rvn/runtime/AnimationProviders.h"
#include "rvn/runtime/VXTable.h"
#include "table/AnimationPlayer.h"
#include "table/PlayTable.h"

namespace {

// Blends within this of zero count as none; below minus this, PlayClip falls back to blendTime.
constexpr float kBlendEpsilon = 0.0001f;

Jy::PureString View(const VXStr& text) { return Jy::PureString(text.data, text.length); }

}  // namespace

void MechanicsBase::DescribeType(VXTypeBuilder<MechanicsBase>& type) {
  type.Name("MechanicsBaseX").Sizes(2, 4, 8, 16, 32, 64, 128, 150);
  type.InterfaceName("VXResource").Implements<VXResource>();
  type.Property<&MechanicsBase::originalProcessEnabled>("originalProcessEnabled",
                                                        VX_PROVIDER(VXBoolPVP, false), 3);
  type.Property<&MechanicsBase::processEnabled>("processEnabled", VX_PROVIDER(VXBoolPVP, false));
  type.Property<&MechanicsBase::OrigSpeed>("OrigSpeed", VX_PROVIDER(VXFloatPVP, 1.0f), 3);
  // Writes to Speed go through SetSpeed, which raises SpeedSetted and passes the value to the
  // player.
  type.Property<&MechanicsBase::Speed, &MechanicsBase::SetSpeed>("Speed", VX_PROVIDER(VXFloatPVP, 1.0f), 3);
  type.Property<&MechanicsBase::ball_idx>(
      "ball_idx", VX_PROVIDER(VXInt64PVP, std::numeric_limits<std::int64_t>::min()), 0);
  type.Property<&MechanicsBase::Animation>("Animation", VX_PROVIDER(VXAnimationPVP, ""), 0);
  type.Property<&MechanicsBase::Geometry>("Geometry", VX_PROVIDER(VXGeometryPVPTable, ""), 0);
  type.Property<&MechanicsBase::state>("state",
                                       VX_PROVIDER(VXInt64PVP, std::numeric_limits<std::int64_t>::min()));
  type.Property<&MechanicsBase::blendTime>("blendTime", VX_PROVIDER(VXFloatPVP, 0.0f), 0);
  type.Property<&MechanicsBase::totalManual>("totalManual", VX_PROVIDER(VXBoolPVP, false), 0);
  type.Property<&MechanicsBase::skipHotseat>("skipHotseat", VX_PROVIDER(VXBoolPVP, false), 0);
  type.Property<&MechanicsBase::hotseatRestoreWithAnim>("hotseatRestoreWithAnim",
                                                        VX_PROVIDER(VXBoolPVP, false), 0);
  type.Property<&MechanicsBase::hotseatRestoreWithBlend>("hotseatRestoreWithBlend",
                                                         VX_PROVIDER(VXBoolPVP, false), 0);
  type.PropertyFamily<&MechanicsBase::clip>("clip", 0, VX_PROVIDER(VXClipSelectorPVPAnimation, ""), 0);
  type.Slot<&MechanicsBase::OnEnableProcess>("enableProcess");
  type.Slot<&MechanicsBase::OnDisableProcess>("disableProcess");
  sEnteringState = type.Signal<std::int64_t>("enteringState");
  sAnimFinished = type.Signal<std::int64_t>("AnimFinished");
  sSpeedSetted = type.Signal<float>("SpeedSetted");
  sDebugUnhandled = type.Signal<VXVoid>("debug_unhandled");
}

void MechanicsX::DescribeType(VXTypeBuilder<MechanicsX>& type) {
  type.Name("MechanicsX").Sizes(2, 4, 8, 16, 32, 64, 128, 150);
}
void MechanicsBase8::DescribeType(VXTypeBuilder<MechanicsBase8>& type) {
  type.Name("MechanicsBase").Sizes(8);
}
void Mechanics::DescribeType(VXTypeBuilder<Mechanics>& type) { type.Name("Mechanics").Sizes(8); }

VXTable* MechanicsBase::Table() { return dynamic_cast<VXTable*>(GetEngine()); }

bool MechanicsBase::HotseatSaveMode() {
  VXTable* table = Table();
  return table != nullptr && table->IsHotseatSaveMode();
}

// Returns the named object only if it is a MechanicsBase. A null name or an inert
// MechanicsBaseBase refuses the table, when the engine is a VXTable, and returns null, so callers
// must check.
MechanicsBase* MechanicsBase::RequireMoving(VXTarget* user, MechanicsBaseBase* named, const char* property) {
  auto* toy = dynamic_cast<MechanicsBase*>(named);
  if (toy != nullptr) return toy;
  Jy::String reason;
  if (named == nullptr) {
    reason.format("\"%n\" has no %n", user->GetName(), VXStr::Ref(property));
  } else {
    // An inert state holder has nothing to move.
    reason.format("\"%n\" names \"%n\", which is not a moving mechanics", user->GetName(), named->GetName());
  }
  VXTable* table = dynamic_cast<VXTable*>(user->GetEngine());
  if (table != nullptr) table->RefuseTable(reason);
  return nullptr;
}

// The object's size, capped at kMaxStates, the same bound ClipOf checks before indexing
// mStateToClip.
std::int32_t MechanicsBase::GetStateNum() { return GetSize() < kMaxStates ? GetSize() : kMaxStates; }

// Negative values and a toy with no states give 0, larger values give the last state, e.g. with 4
// states -3 gives 0, 2 gives 2 and 10 gives 3.
std::int32_t MechanicsBase::Clamp(std::int64_t s) {
  const std::int32_t last = GetStateNum() - 1;
  if (s < 0 || last < 0) return 0;
  return s > last ? last : static_cast<std::int32_t>(s);
}

// -1 means no clip: the state is out of range, or its clip name was empty or not found in
// Initialize.
std::int32_t MechanicsBase::ClipOf(std::int64_t s) const {
  if (s < 0 || s >= kMaxStates || s >= GetSize()) return -1;
  return mStateToClip[s];
}

// ---- requests -----------------------------------------------------------------

bool MechanicsBase::EnterState(std::int32_t requested) {
  const std::int32_t s = Clamp(requested);
  if (s == state) return false;
  state = s;
  const std::int32_t c = ClipOf(s);
  // The player already stands at the end of this state's clip.
  if (c >= 0 && mPlayer != nullptr && c == mPlayer->finishedClip) return false;
  c < 0 ? DisableProcess() : EnableProcess();
  return true;
}

void MechanicsBase::EnableProcess() {
  EnableProcessInternal();
  // An idle player is checked at once against the current state's clip, without raising
  // AnimFinished.
  if (mPlayer != nullptr && !mPlayer->playing) AnimFinished(false);
}

// The signal carries the state whose clip finished, looked up through mClipToState, and is raised
// only when that clip belongs to a state and signal is true. With totalManual nothing else
// happens. Below engine version 2, or after any finished clip, processing turns off when the
// current state has no clip or that clip just finished; otherwise the clip is played. From version
// 2 with no finished clip, the clip is started only on an idle player.
void MechanicsBase::AnimFinished(bool signal) {
  const std::int32_t finished = mPlayer != nullptr ? mPlayer->finishedClip : -1;
  const std::int32_t finishedState =
      finished >= 0 && finished < mClipToState.count ? mClipToState[finished] : -1;
  if (finished >= 0 && finishedState >= 0 && signal)
    Raise(sAnimFinished, static_cast<std::int64_t>(finishedState));
  if (totalManual) return;
  const std::int32_t wanted = ClipOf(state);
  if (GetEngine()->GetEngineVersion() < 2 || finished >= 0) {
    if (wanted < 0 || wanted == finished) {
      DisableProcess();
    } else {
      PlayClip(static_cast<std::int32_t>(state), 0.0f);
    }
    return;
  }
  if (mPlayer == nullptr || mPlayer->playing || wanted < 0) return;
  PlayClip(static_cast<std::int32_t>(state), 0.0f);
}

// With no clip or no player, the state stays as it was and AnimFinished runs instead. A blend
// below -kBlendEpsilon means blendTime, e.g. -1 with blendTime 0.3 blends over 0.3. Anything near
// zero plays without a blend. enteringState is raised before the player starts.
void MechanicsBase::PlayClip(std::int32_t requested, float blend) {
  const std::int32_t s = Clamp(requested);
  const std::int32_t c = ClipOf(s);
  if (c < 0 || mPlayer == nullptr) {
    AnimFinished(false);
    return;
  }
  state = s;
  Raise(sEnteringState, static_cast<std::int64_t>(s));
  if (blend < -kBlendEpsilon) blend = blendTime;
  if (blend > kBlendEpsilon) {
    mPlayer->playClip(c, blend);
  } else {
    mPlayer->playClip(c);
  }
  EnableProcess();
}

// A state without a clip has nowhere to jump to: the player stays where it
// stands.
void MechanicsBase::GotoState(std::int32_t requested) {
  const std::int32_t s = Clamp(requested);
  state = s;
  const std::int32_t c = ClipOf(s);
  if (c >= 0 && mPlayer != nullptr) {
    mPlayer->playing = false;
    mPlayer->clipPlayed(c);
  }
  // Processing is disabled even when the state has a clip.
  DisableProcess();
}

void MechanicsBase::GotoBegin(std::int32_t s) {
  // A state outside the toy's states has no entry in the clip table.
  if (s < 0 || s >= GetStateNum()) return;
  state = s;
  const std::int32_t c = ClipOf(s);
  if (c < 0 || mPlayer == nullptr) return;
  // Clearing both clip indices leaves the player at the clip's start, bound to no clip, so a later
  // EnterState into this state is not skipped as already finished.
  mPlayer->currentClip = -1;
  mPlayer->finishedClip = -1;
  mPlayer->updateTimeTo(mPlayer->clipStartTime(c));
}

// Linear in the current state's clip, e.g. a clip from 2.0 to 6.0 with x 0.25 moves to 3.0; a
// state without a clip does nothing.
void MechanicsBase::SeekPercent(float x) {
  const std::int32_t c = ClipOf(state);
  if (c < 0 || mPlayer == nullptr) return;
  const float start = mPlayer->clipStartTime(c);
  mPlayer->currentClip = -1;
  mPlayer->finishedClip = -1;
  mPlayer->updateTimeTo(start + (mPlayer->clipEndTime(c) - start) * x);
}

// Equal values are ignored, so SpeedSetted fires only on a change; the value is stored and
// signalled even with no player.
void MechanicsBase::SetSpeed(const float& speed) {
  if (speed == Speed) return;
  Speed = speed;
  Raise(sSpeedSetted, speed);
  if (mPlayer != nullptr) mPlayer->speed = speed;
}

// ---- life cycle ---------------------------------------------------------------

void MechanicsBase::AddToLoadRepository() {
  // Cleared first so a refused table, or one without a host, leaves the toy without a player,
  // which every request method checks for.
  mPlayer = nullptr;
  VXTable* table = Table();
  if (table == nullptr || table->GetHost() == nullptr) return;
  Jy::String reason;
  if (ball_idx > kLastBall) {
    // No ball of that index can exist: its bit is past the table's masks.
    reason.format("the mechanics \"%n\" is bound to ball %n, past the last ball", GetName(), ball_idx);
  } else if (Animation.length == 0) {
    reason.format("the mechanics \"%n\" has no animation", GetName());
  }
  if (reason.length > 0) {
    table->RefuseTable(reason);
    return;
  }
  mPlayer = ball_idx < 0
                ? table->AddAnimationPlayer(this, View(Animation))
                : table->AddAnimationBallPlayer(this, View(Animation), static_cast<std::int32_t>(ball_idx));
}

// mClipToState gets one -1 entry per clip of the animation, then each state with a clip name is
// looked up. A name that is not found refuses the table and leaves that state without a clip. When
// two states name one clip, the later state wins in mClipToState. OrigSpeed keeps the starting
// speed for Reset.
void MechanicsBase::Initialize() {
  RegisterProcessable();
  SetPostLoadOrder(kPostLoadOrder);
  // The low 32 bits, kept within the states.
  mInitialState = Clamp(static_cast<std::int32_t>(static_cast<std::uint64_t>(state) & 0xFFFFFFFFu));
  OrigSpeed = Speed;
  const Jy::Fp::Animation* animation = mPlayer != nullptr ? mPlayer->animation : nullptr;
  mClipToState.removeAll();
  if (animation != nullptr) {
    for (std::int32_t i = 0; i < animation->clips.count; ++i) mClipToState.add(-1);
  }
  VXTable* table = Table();
  for (std::int32_t k = 0; k < GetStateNum(); ++k) {
    mStateToClip[k] = -1;
    if (clip[k].length == 0 || animation == nullptr) continue;
    const std::int32_t c = animation->findClipIndexByName(View(clip[k]));
    if (c < 0) {
      Jy::String reason;
      reason.format("the mechanics \"%n\" has no clip \"%n\" in its animation", GetName(), clip[k]);
      if (table != nullptr) table->RefuseTable(reason);
      continue;
    }
    mStateToClip[k] = c;
    mClipToState[c] = k;
  }
  // Entered in the table's mechanics list at kNotificationOrder, only when there is a player.
  if (table != nullptr && mPlayer != nullptr) table->GetMechaList().Add({mPlayer, kNotificationOrder}, this);
}

// Speed is written directly rather than through SetSpeed, so no SpeedSetted signal is raised.
void MechanicsBase::Reset() {
  state = mInitialState;
  Speed = OrigSpeed;
  GotoState(mInitialState);
  ResetProcess();
}

// During a hotseat save, a toy with skipHotseat writes none of its properties.
bool MechanicsBase::IsPropertySerializable(const VXPropertyDesc& property) {
  if ((property.flags & VXPropertyDesc::kSaved) == 0) return false;
  return !(skipHotseat && HotseatSaveMode());
}

void MechanicsBase::PreLoad() {
  // Remembers the state from before a hotseat load so PostPostLoad can tell whether the load
  // changed it.
  if (HotseatSaveMode()) mStateBeforeLoad = static_cast<std::int32_t>(state);
}

bool MechanicsBase::PostLoad() {
  // Pushes the loaded Speed straight into the player; the result is true only for a hotseat load
  // of a toy without skipHotseat.
  if (mPlayer != nullptr) mPlayer->speed = Speed;
  return HotseatSaveMode() && !skipHotseat;
}

// Without hotseatRestoreWithAnim the toy jumps to the loaded state. With it, an unchanged state is
// left alone and a changed one plays its clip, blended with kDefaultBlend when
// hotseatRestoreWithBlend is set.
void MechanicsBase::PostPostLoad() {
  if (!hotseatRestoreWithAnim) {
    GotoState(Clamp(state));
    return;
  }
  if (state == mStateBeforeLoad) return;
  PlayClip(Clamp(state), hotseatRestoreWithBlend ? kDefaultBlend : 0.0f);
}

void RegisterMechanicsTypes() {
  VXRegisterTypes<Solution, SpecialSolution, VXAnimation, MechanicsBaseBase, MechanicsBase, MechanicsBase8,
                  MechanicsX, Mechanics, SemiAbstractResolver_, AbstractResolver_, MechanicsControllerBase,
                  MechanicsController, MechanicsController8, MechanicsControllerInterface,
                  ManualAnimationController>();
}

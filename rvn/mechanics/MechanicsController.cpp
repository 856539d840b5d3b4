/*
 * Carries out a table mode's requests on one moving toy and reports back through signals. A
 * request reaches OnenterState or Rewind, which apply the controller's speed and start the toy's
 * clip. The controller's own process flag then marks that it is waiting for that clip's end. The
 * table's mecha list calls AnimFinished after the toy's own handler (order 50 against 10).
 * StateReached then raises the state signals and plays any request queued in Next. Pause and
 * Continue save and replay the pending state, and the load hooks trim the stack and reissue a
 * queued request.
 */
#include "rvn/mechanics/MechanicsController.h"

#include "rvn/runtime/VXTable.h"
#include "table/AnimationPlayer.h"
#include "vornix/VXArrayPVP.h"
#include "vornix/stock/Arrays.h"
#include "vornix/stock/WeightedChoice.h"

void MechanicsController::DescribeType(VXTypeBuilder<MechanicsController>& type) {
  type.Name("MechanicsControllerX").Sizes(2, 4, 8, 16, 32, 64, 128, 150);
  type.Property<&MechanicsController::Stack>(
      "Stack", VX_PROVIDER(VXIntArrayPVP, Jy::DynamicArray<std::int32_t>()), 3, 11);
  type.Property<&MechanicsController::Next>("Next", VX_PROVIDER(VXInt64PVP, kNone), 3);
  type.Property<&MechanicsController::Paused_State>("Paused_State", VX_PROVIDER(VXInt64PVP, kNone), 3);
  type.Property<&MechanicsController::pausedState>("pausedState", VX_PROVIDER(VXInt64PVP, kNone));
  type.Property<&MechanicsController::speed>("speed", VX_PROVIDER(VXFloatPVP, 1.0f));
  type.Property<&MechanicsController::pauseAutoCountinue>("pauseAutoCountinue", VX_PROVIDER(VXBoolPVP, true),
                                                          0);
  type.Property<&MechanicsController::allocateTimeAnimDetection>("allocateTimeAnimDetection",
                                                                 VX_PROVIDER(VXBoolPVP, true), 0);
  type.Property<&MechanicsController::Resource>("Resource",
                                                VX_PROVIDER(VXObjectPVPMechanicsBaseBase, nullptr), 0);
  type.Property<&MechanicsController::customBlend>("customBlend", VX_PROVIDER(VXObjectPVPArrayBase, nullptr),
                                                   0);
  type.Slot<&MechanicsController::OnpushState>("pushState");
  type.Slot<&MechanicsController::OnpopState>("popState");
  type.Slot<&MechanicsController::OnenterState>("enterState");
  type.Slot<&MechanicsController::Onrewind>("rewind");
  type.Slot<&MechanicsController::Onrewind_withBlend>("rewind_withBlend");
  type.Slot<&MechanicsController::OnreportState>("reportState");
  type.Slot<&MechanicsController::OngotoState>("gotoState");
  type.Slot<&MechanicsController::OngetClipTime>("getClipTime");
  type.Slot<&MechanicsController::OnsetSpeed>("setSpeed");
  type.Slot<&MechanicsController::OngetAnimationStatus>("getAnimationStatus");
  // Each port of enterState_ and rewind_ passes its own index as the state, through OnenterStateN
  // and OnrewindN.
  type.SlotFamily<&MechanicsController::OnenterStateN>("enterState_", kMaxPorts, 0);
  type.SlotFamily<&MechanicsController::OnrewindN>("rewind_", kMaxPorts, 0);
  sStateReached = type.Signal<std::int64_t>("stateReached");
  sStateReady = type.Signal<std::int64_t>("stateReady");
  sReportedState = type.Signal<std::int64_t>("reportedState");
  sClipTime = type.Signal<float>("clipTime");
  sIsPlaying = type.Signal<VXVoid>("isPlaying");
  sIsStopped = type.Signal<VXVoid>("isStopped");
  // A stateReached_ port is addressed as sStateReached0 plus the state number in StateReached.
  sStateReached0 = type.SignalFamily<VXVoid>("stateReached_", kMaxPorts, 0);
}

bool MechanicsController::OwnerRuns() { return owner != nullptr && owner->IsRunning(); }

// ---- requests -------------------------------------------------------------------

void MechanicsController::OnenterState(const std::int64_t& requested) {
  // A copy: the request may be `Next` itself, which is cleared below.
  const std::int64_t s = requested;
  // Requests that arrive while the owning mode is absent or not running are dropped, not queued.
  if (mToy == nullptr || !OwnerRuns()) return;
  // While the toy is busy, the request only replaces Next, so the last one wins. Asking for the
  // toy's current state clears a queued one. Processing is enabled so the clip end is awaited.
  if (mToy->Changeing()) {
    if (mToy->state == s) {
      Next = kNone;
    } else {
      Next = s;
      EnableProcess();
    }
    return;
  }
  Next = kNone;
  mToy->SetSpeed(speed);
  // EnterState answers false when no clip starts, so stateReady is raised at once and nothing is
  // awaited.
  if (mToy->EnterState(mToy->Clamp(s))) {
    EnableProcess();
  } else {
    DisableProcess();
    Raise(sStateReady, mToy->state);
  }
}

void MechanicsController::Rewind(std::int64_t k, bool withBlend) {
  if (mToy == nullptr || !OwnerRuns()) return;
  Next = kNone;
  mToy->SetSpeed(speed);
  // Clamped before it is written, so that the toy's state always names one
  // of its states.
  const std::int32_t s = mToy->Clamp(k);
  mToy->state = s;
  // Without blend the clip starts with a zero cross-fade. kDefaultBlend makes PlayClip use the
  // toy's blendTime.
  float blend = 0.0f;
  if (withBlend) {
    blend = MechanicsBase::kDefaultBlend;
    // An array without item k leaves the toy's own cross-fade.
    if (customBlend != nullptr && s < customBlend->ItemCount())
      blend = customBlend->GetItemAsFloat(static_cast<std::uint32_t>(s));
  }
  // Unlike OnenterState, the clip plays even when the toy is busy or already in state s, and any
  // queued request is discarded.
  mToy->PlayClip(s, blend);
  EnableProcess();
}

void MechanicsController::OngotoState(const std::int64_t& s) {
  if (mToy == nullptr || !OwnerRuns()) return;
  // The toy jumps to the clip's end without playing, so no clip end arrives and no state signal is
  // raised.
  mToy->GotoState(mToy->Clamp(s));
  Next = kNone;
  DisableProcess();
}

void MechanicsController::OnsetSpeed(const float& value) {
  // The speed is stored even when the owner is not running, so the next request that applies speed
  // uses it.
  speed = value;
  if (mToy != nullptr && OwnerRuns()) mToy->SetSpeed(speed);
}

void MechanicsController::OnpushState() {
  if (mToy == nullptr) return;
  // The stack holds at most kStackDepth entries, and a full stack loses its oldest. Example: count
  // 10 gives drop = 1, entries 1..9 move to 0..8, and the push brings it back to 10.
  if (Stack.count >= kStackDepth) {
    const std::int32_t drop = Stack.count - (kStackDepth - 1);
    for (std::int32_t i = 0; i < kStackDepth - 1; ++i) Stack[i] = Stack[i + drop];
    Stack.resize(kStackDepth - 1);
  }
  Stack.add(static_cast<std::int32_t>(mToy->state));
}

void MechanicsController::OnpopState() {
  if (Stack.count == 0) return;
  // The top is removed even when OnenterState drops the request because the owner is not running.
  OnenterState(Stack[Stack.count - 1]);
  Stack.resize(Stack.count - 1);
}

// ---- status -----------------------------------------------------------------------

float MechanicsController::ClipTime() const {
  const AnimationPlayer* player = mToy != nullptr ? mToy->GetPlayer() : nullptr;
  if (player == nullptr || player->currentClip < 0) return 0.0f;
  return player->time() - player->clipStartTime(player->currentClip);
}

bool MechanicsController::IsPlaying() const {
  const AnimationPlayer* player = mToy != nullptr ? mToy->GetPlayer() : nullptr;
  // A queued Next counts as playing even when the player has stopped.
  return IsActive() || (player != nullptr && player->playing) || Next != kNone;
}

// ---- clip ends and owner hooks ------------------------------------------------

void MechanicsController::AnimFinished(bool) {
  // The toy may still be busy when this runs. The controller then keeps waiting and reports
  // nothing until the toy rests.
  if (mToy == nullptr || mToy->Changeing()) return;
  DisableProcess();
  StateReached();
}

void MechanicsController::StateReached() {
  const std::int32_t s = mToy->GetState();
  Raise(sStateReached, static_cast<std::int64_t>(s));
  Raise(sStateReady, static_cast<std::int64_t>(s));
  // Port signals stop at the controller's size and at kMaxPorts. With size 8, state 9 raises
  // stateReached and stateReady but no port signal.
  const std::int32_t ports = GetSize() < kMaxPorts ? GetSize() : kMaxPorts;
  if (s >= 0 && s < ports) Raise(sStateReached0 + s);
  // A queued request for the state just reached is cleared instead of replayed.
  if (Next == kNone) return;
  if (Next != mToy->state) {
    OnenterState(Next);
  } else {
    Next = kNone;
  }
}

void MechanicsController::Allocate(VXResource*) {
  // If the toy is already moving when this controller gets the resource, it waits for that clip's
  // end so it can report it.
  if (mToy != nullptr && mToy->Changeing() && allocateTimeAnimDetection) EnableProcess();
}

void MechanicsController::Pause(bool) {
  if (mToy == nullptr) return;
  // The pending target is remembered for Continue: the queued request if there is one, else the
  // toy's state.
  Paused_State = Next != kNone ? Next : mToy->state;
  Next = kNone;
  // When pausedState names a state, the toy is moved there for the pause. kNone is negative and
  // leaves the toy where it is.
  if (pausedState >= 0) mToy->EnterState(mToy->Clamp(pausedState));
}

void MechanicsController::Continue() {
  // A negative remembered state other than none counts as none.
  if (mToy == nullptr || Paused_State < 0 || !pauseAutoCountinue) return;
  OnenterState(Paused_State);
  Paused_State = kNone;
  // The speed is applied after the request, whether that request was played, queued or dropped.
  mToy->SetSpeed(speed);
}

// ---- life cycle -------------------------------------------------------------------

void MechanicsController::PreInitialize() {
  // On refusal mToy stays null, and every request and hook then returns early.
  mToy = MechanicsBase::RequireMoving(this, Resource, "Resource");
  if (mToy != nullptr) InitializeResources();
}

void MechanicsController::Initialize() {
  // The speed loaded with the table is what Reset restores.
  mInitialSpeed = speed;
  Next = kNone;
  Paused_State = kNone;
  SetPostLoadOrder(kPostLoadOrder);
  VXTable* table = dynamic_cast<VXTable*>(GetEngine());
  // Registers for the player's clip-end notifications at order 50, after the toy. Without a
  // player, no AnimFinished reaches the controller.
  if (table != nullptr && mToy != nullptr && mToy->GetPlayer() != nullptr)
    table->GetMechaList().Add({mToy->GetPlayer(), kNotificationOrder}, this);
}

void MechanicsController::Reset() {
  Next = kNone;
  Stack.removeAll();
  speed = mInitialSpeed;
  Paused_State = kNone;
  ResetProcess();
}

bool MechanicsController::IsPropertySerializable(const VXPropertyDesc& property) {
  if ((property.flags & VXPropertyDesc::kSaved) == 0) return false;
  // Nothing is saved during a hot-seat exchange for a toy marked skipHotseat.
  return !(mToy != nullptr && mToy->skipHotseat && mToy->HotseatSaveMode());
}

bool MechanicsController::PostLoad() {
  // A saved stack may be longer than the controller keeps: the most recent
  // entries stay.
  if (Stack.count > kStackDepth) {
    // Example: 13 saved entries give drop = 3, and entries 3..12 become 0..9.
    const std::int32_t drop = Stack.count - kStackDepth;
    for (std::int32_t i = 0; i < kStackDepth; ++i) Stack[i] = Stack[i + drop];
    Stack.resize(kStackDepth);
  }
  return mToy != nullptr && mToy->HotseatSaveMode() && !mToy->skipHotseat;
}

void MechanicsController::PostPostLoad() {
  if (mToy == nullptr) return;
  // A request queued at save time is issued again. Otherwise a stopped player means nothing is
  // awaited.
  if (Next != kNone) {
    OnenterState(Next);
  } else if (mToy->GetPlayer() == nullptr || !mToy->GetPlayer()->playing) {
    DisableProcess();
  }
}

// ---- the interface object -----------------------------------------------------

void MechanicsControllerInterface::DescribeType(VXTypeBuilder<MechanicsControllerInterface>& type) {
  type.Name("MechanicsControllerInterface");
  type.Property<&MechanicsControllerInterface::controller>(
      "controller", VX_PROVIDER(VXObjectPVPMechanicsControllerBase, nullptr), 0);
  type.Slot<&MechanicsControllerInterface::OnenterState>("enterState");
  type.Slot<&MechanicsControllerInterface::Onrewind>("rewind");
  type.Slot<&MechanicsControllerInterface::Onrewind_withBlend>("rewind_withBlend");
  type.Slot<&MechanicsControllerInterface::OngotoState>("gotoState");
  type.Slot<&MechanicsControllerInterface::OngetAnimationStatus>("getAnimationStatus");
  type.Slot<&MechanicsControllerInterface::OnreportState>("reportState");
  type.Slot<&MechanicsControllerInterface::OngetClipTime>("getClipTime");
  sReportedState = type.Signal<std::int64_t>("reportedState");
  sClipTime = type.Signal<float>("clipTime");
  sIsPlaying = type.Signal<VXVoid>("isPlaying");
  sIsStopped = type.Signal<VXVoid>("isStopped");
}

MechanicsController* MechanicsControllerInterface::Served() const {
  auto* served = dynamic_cast<MechanicsController*>(controller);
  // Controllers of other kinds, and ones whose toy was refused, are not served, so requests and
  // queries through the interface are ignored.
  return served != nullptr && served->Toy() != nullptr ? served : nullptr;
}

void MechanicsControllerInterface::OnenterState(const std::int64_t& s) {
  if (MechanicsController* c = Served()) c->OnenterState(s);
}
void MechanicsControllerInterface::Onrewind(const std::int64_t& k) {
  if (MechanicsController* c = Served()) c->Onrewind(k);
}
void MechanicsControllerInterface::Onrewind_withBlend(const std::int64_t& k) {
  if (MechanicsController* c = Served()) c->Onrewind_withBlend(k);
}
void MechanicsControllerInterface::OngotoState(const std::int64_t& s) {
  if (MechanicsController* c = Served()) c->OngotoState(s);
}
void MechanicsControllerInterface::OngetAnimationStatus() {
  MechanicsController* c = Served();
  if (c == nullptr) return;
  // The answer comes through the interface's own signal, so listeners of the interface receive it.
  c->IsPlaying() ? Raise(sIsPlaying) : Raise(sIsStopped);
}
void MechanicsControllerInterface::OnreportState() {
  if (MechanicsController* c = Served()) Raise(sReportedState, c->ToyState());
}
void MechanicsControllerInterface::OngetClipTime() {
  if (MechanicsController* c = Served()) Raise(sClipTime, c->ClipTime());
}

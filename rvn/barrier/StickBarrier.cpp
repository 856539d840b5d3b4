/*
 * Initialize gathers the exempt flipper and collider bodies, the legal sensors and one timer plus
 * two position slots per table ball; Process then runs each frame through aura exits, the legal
 * and contact masks and the smoothed movement test. A ball's table index is its position in every
 * per-ball array and its bit in every mask. Escape, reached from an aura exit or a fired timer,
 * does the reporting and the optional relaunch.
 */
#include "rvn/barrier/StickBarrier.h"

#include "rvn/balls/BallManager.h"
#include "rvn/balls/LauncherBase.h"
#include "rvn/balls/VXBall.h"
#include "rvn/runtime/VXTable.h"
#include "rvn/sensor/VXSensor.h"
#include "table/physics/Ball.h"
#include "table/physics/RigidBody.h"
#include "telemetry/TelemetryHandler.h"
#include "vornix/stock/Timer.h"

namespace {

// The ball's physics ball when its physics is on, else null.
Physics::Ball* LiveBall(const VXBall* ball) {
  Physics::Ball* physics = ball != nullptr ? ball->GetPhysicsBall() : nullptr;
  // A ball whose physics is switched off counts as gone, so the aura test skips it.
  return physics != nullptr && physics->physicsOn ? physics : nullptr;
}

bool Running(const Timer& timer) { return timer.processEnabled; }

}  // namespace

void StickBarrier::DescribeType(VXTypeBuilder<StickBarrier>& type) {
  using M = StickBarrier;
  type.Name("StickBarrier");
  type.Property<&M::autoEscapeHandle>("autoEscapeHandle", VX_PROVIDER(VXBoolPVP, true));
  type.Property<&M::stickTimeOut>("stickTimeOut", VX_PROVIDER(VXFloatPVP, 7.0f));
  type.Property<&M::Aura>("Aura", VX_PROVIDER(VXObjectPVPVXSensor, nullptr));
  type.PropertyFamily<&M::LegalSensor>("LegalSensor_", 1, VX_PROVIDER(VXObjectPVPVXSensor, nullptr));
  type.Slot<&M::OnresetBallStickTimer>("resetBallStickTimer");
  type.Slot<&M::OnsetStickTimeout>("setStickTimeout");
  sEscaped = type.Signal<std::int64_t>("Escaped");
}

void StickBarrier::Initialize() {
  // An engine that is not a table leaves mTable null; the lists are still cleared below, and
  // Process then does nothing.
  mTable = dynamic_cast<VXTable*>(GetEngine());
  mLegalMask = 0;
  mConfiguredTimeOut = stickTimeOut;
  mExempt.removeAll();
  // Only Arm and Collider objects that expose StickExempt with a body are kept; their contacts
  // later shield balls from the timer.
  for (const char* type : {"Arm", "Collider"}) {
    VXTypeManager::VXMultiMapIterator objects = GetEngine()->GetTypeManager().GetIterator(VXStr::Ref(type));
    VXTarget* object = nullptr;
    while (objects.GetNext(object)) {
      StickExempt* exempt = object->GetInterface<StickExempt>();
      if (exempt != nullptr && exempt->GetStickExemptBody() != nullptr) mExempt.add(exempt);
    }
  }
  mLegalSensors.removeAll();
  for (VXSensor* sensor : LegalSensor) {
    if (sensor != nullptr) mLegalSensors.add(sensor);
  }
  mTimers.removeAll();
  mReference.removeAll();
  mSmoothed.removeAll();
  if (mTable == nullptr) return;
  mTable->SetStickBarrier(this);
  // One timer and two position slots are made for every ball index, holes included, so index i
  // lines up across mTimers, mReference and mSmoothed.
  for (std::int32_t i = 0; i < mTable->GetBallCount(); ++i) {
    Jy::String name;
    name.format("%n_BallStickTimer%n", GetName(), i);
    mTimers.add(static_cast<Timer*>(
        GetEngine()->AddObject(Jy::PureString("Timer"), VXStr(), VXStr::Ref(Jy::PureString(name)), true)));
    // Reference and average start at the origin and reach the ball over its first frames; for a
    // ball away from the origin those frames count as moving.
    mReference.add(Jy::Point3_float(0.0f, 0.0f, 0.0f));
    mSmoothed.add(Jy::Point3_float(0.0f, 0.0f, 0.0f));
  }
}

std::uint32_t StickBarrier::ContactMask() const {
  std::uint32_t mask = 0;
  for (StickExempt* exempt : mExempt) {
    const Physics::RigidBodyBase* body = exempt->GetStickExemptBody();
    if (body == nullptr) continue;
    for (const Physics::Contact& contact : body->contacts) {
      for (std::int32_t i = 0; i < mTimers.count; ++i) {
        const VXBall* ball = mTable->GetBall(i);
        // Matching is by physics ball, so bit i is set for each table ball that touches any exempt
        // body; empty slots never match.
        if (ball != nullptr && contact.ball != nullptr && ball->GetPhysicsBall() == contact.ball)
          mask |= 1u << i;
      }
    }
  }
  return mask;
}

void StickBarrier::Process() {
  if (mTable == nullptr) return;
  if (Aura != nullptr) {
    const std::uint32_t left = Aura->Leaved();
    // An empty exit mask skips the loop; otherwise each set bit names the ball index to free.
    for (std::int32_t i = 0; i < mTimers.count && left != 0; ++i) {
      VXBall* ball = mTable->GetBall(i);
      if (((left >> i) & 1u) != 0 && LiveBall(ball) != nullptr) Escape(*ball, i);
    }
  }
  mLegalMask = 0;
  for (VXSensor* sensor : mLegalSensors) {
    const std::uint32_t inside = sensor->Inside();
    // All 32 bits go into the legal mask, even beyond the timer count, while only existing timers
    // are cancelled.
    for (std::int32_t i = 0; i < 32; ++i) {
      if (((inside >> i) & 1u) == 0) continue;
      mLegalMask |= 1u << i;
      if (i < mTimers.count && mTimers[i]->GetAlarmTime() != 0.0f) mTimers[i]->Oncancel();
    }
  }
  const std::uint32_t exempt = mLegalMask | ContactMask();
  for (std::int32_t i = 0; i < mTimers.count; ++i) {
    VXBall* ball = mTable->GetBall(i);
    Physics::Ball* physics = ball != nullptr ? ball->GetPhysicsBall() : nullptr;
    if (physics == nullptr) continue;
    Jy::Point3_float& s = mSmoothed[i];
    Jy::Point3_float& r = mReference[i];
    const Jy::Point3_float& p = physics->position;
    // Exponential average with weight 0.3: a ball resting at x = 0.1 after the average held 0
    // gives 0.03, then 0.051, so jitter below the threshold is damped.
    s = Jy::Point3_float(kSmoothing * p.x + (1.0f - kSmoothing) * s.x,
                         kSmoothing * p.y + (1.0f - kSmoothing) * s.y,
                         kSmoothing * p.z + (1.0f - kSmoothing) * s.z);
    const float dx = s.x - r.x;
    const float dy = s.y - r.y;
    const float dz = s.z - r.z;
    // 0.00001 square metres is a move of about 3.2 mm away from the last reference point.
    const bool moved = dx * dx + dy * dy + dz * dz > kMoveDistanceSq;
    Timer& timer = *mTimers[i];
    // Exempt, captured and physics-off balls leave their timer as it is; they neither start nor
    // fire it.
    if (((exempt >> i) & 1u) == 0 && !ball->Captured && physics->physicsOn) {
      if (moved) {
        if (timer.GetAlarmTime() != 0.0f) timer.Oncancel();
      } else if (timer.alarmed) {
        Escape(*ball, i);
      } else if (!Running(timer)) {
        timer.OnsetAlarmDelta(stickTimeOut);
      }
    }
    // The reference follows every move, exempt or not, so the stillness window always counts from
    // the last move.
    if (moved) r = s;
  }
}

void StickBarrier::Escape(VXBall& ball, std::int64_t index) {
  // The telemetry report and the Escaped signal happen even with autoEscapeHandle off; only hiding
  // and relaunching depend on it.
  if (const Physics::Ball* physics = ball.GetPhysicsBall()) {
    TelemetryHandler::Get()->ballSearch.Trigger(Jy::Vector3_float(physics->position));
  }
  Raise(sEscaped, index);
  if (!autoEscapeHandle) return;
  auto* manager =
      static_cast<BallManager*>(GetEngine()->GetTypeManager().GetSingleton(VXStr::Ref("BallManager")));
  // Without a BallManager singleton nothing is hidden or launched.
  if (manager == nullptr) return;
  manager->Raise(BallManager::sHideBall, index);
  if (LauncherBase* launcher = manager->GetLauncher())
    launcher->TriggerSignal(VXStr::Ref("autoLaunchNeed"), VXVoid());
}

void StickBarrier::OnsetStickTimeout(const float& seconds) {
  stickTimeOut = seconds;
  for (Timer* timer : mTimers) {
    // Idle timers are left alone; they take the new stickTimeOut when Process next starts them.
    if (Running(*timer) || timer->alarmed) timer->OnsetAlarmDelta(seconds);
  }
}

void StickBarrier::ResetBallStickTimer(std::int64_t index) {
  // An index outside the table's balls names no timer.
  if (index < 0 || index >= mTimers.count) return;
  mTimers[static_cast<std::int32_t>(index)]->Oncancel();
}

void RegisterBarrierTypes() { VXRegisterTypes<StickBarrier>(); }

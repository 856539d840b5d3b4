/*
 * Registers the ball vacuum's script type and runs its check each frame. Initialize and Reset read
 * the factor from the online config. InitPorszivo takes the head and tail nodes' world positions
 * and gives the vacuum its index in a counter shared by the process. Each Process call refreshes
 * the cached thresholds through Convert, then scans the table's balls in index order and redirects
 * at most one of them. For a redirected ball it tells the ball tracker and raises corrected with
 * the ball's index.
 */
#include "rvn/balls/Porszivo.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "jy/scene/Space.h"
#include "rvn/balls/VXBall.h"
#include "rvn/runtime/VXTable.h"
#include "table/PlayTable.h"
#include "table/physics/Ball.h"

namespace {

// Numbers the vacuums of every table loaded in this process, in list order.
std::int32_t gNextVacuumIndex = 0;

// Keeps a factor within [0, 1], both from the server and from setFactor.
float Limited(float factor) { return std::clamp(factor, 0.0f, 1.0f); }

float Cosine(float degrees, float factor) { return std::cos(degrees * factor * Porszivo::kPi / 180.0f); }

}  // namespace

void Porszivo::DescribeType(VXTypeBuilder<Porszivo>& type) {
  using P = Porszivo;
  type.Name("Porszivo");
  type.Property<&P::priority>("priority", VX_PROVIDER(VXInt64PVP, 0), 0);
  type.Property<&P::Head>("Head", VX_PROVIDER(VXGeometryPVPTable, ""), 0);
  type.Property<&P::Tail>("Tail", VX_PROVIDER(VXGeometryPVPTable, ""), 0);
  type.Property<&P::HeadAngleThreshold>("HeadAngleThreshold", VX_PROVIDER(VXFloatPVP, 1.75f), 0);
  type.Property<&P::TailAngleThreshold>("TailAngleThreshold", VX_PROVIDER(VXFloatPVP, 2.5f), 0);
  type.Property<&P::TailAngleThreshold2>("TailAngleThreshold2", VX_PROVIDER(VXFloatPVP, 5.0f), 0);
  type.Property<&P::SpeedLimit>("SpeedLimit", VX_PROVIDER(VXFloatPVP, 1.5f), 0);
  type.Property<&P::minDistance>("minDistance", VX_PROVIDER(VXFloatPVP, 10.0f), 0);
  type.Property<&P::maxDistance>("maxDistance", VX_PROVIDER(VXFloatPVP, 200.0f), 0);
  type.Property<&P::Rgb>("Rgb", VX_PROVIDER(VXInt64PVP, 255), 0);
  type.Property<&P::rGb>("rGb", VX_PROVIDER(VXInt64PVP, 0), 0);
  type.Property<&P::rgB>("rgB", VX_PROVIDER(VXInt64PVP, 0), 0);
  type.Property<&P::processEnabled>("processEnabled", VX_PROVIDER(VXBoolPVP, false));
  type.Slot<&P::OnenableProcess>("enableProcess");
  type.Slot<&P::OndisableProcess>("disableProcess");
  type.Slot<&P::OnsetFactor>("setFactor");
  // The signal id is kept in a static for Raise in Process.
  sCorrected = type.Signal<std::int64_t>("corrected");
}

float Porszivo::ServerFactor() const {
  PlayTable* host = mTable != nullptr ? mTable->GetHost() : nullptr;
  if (host == nullptr) return 1.0f;
  const OnlineConfigValue value = host->GetOnlineConfigValue("PorszivoFactor");
  // Any value that is not a float, including a missing one, leaves the cones at full size.
  return value.type == OnlineConfigValue::kFloat ? Limited(value.number) : 1.0f;
}

void Porszivo::Initialize() {
  // Stays null when the engine is not a VXTable; Process then does nothing.
  mTable = dynamic_cast<VXTable*>(GetEngine());
  // Kept so Reset can restore the enabled state the script started with.
  mInitialProcessEnabled = processEnabled;
  // The index stays -1 until InitPorszivo numbers the vacuum.
  mVacuumIndex = -1;
  mFactor = ServerFactor();
}

void Porszivo::Reset() {
  processEnabled = mInitialProcessEnabled;
  mFactor = ServerFactor();
}

void Porszivo::OnsetFactor(const float& factor) { mFactor = Limited(factor); }

void Porszivo::InitPorszivo() {
  const char* what = "ball vacuum";
  if (Jy::Fp::Transformable* head = RequireTableNode(this, Head, what))
    mHead = head->worldMatrix().translation();
  if (Jy::Fp::Transformable* tail = RequireTableNode(this, Tail, what))
    mTail = tail->worldMatrix().translation();
  Convert();
  // The first vacuum to initialize gets 0. Nothing shown resets the counter, so numbers keep
  // climbing across tables.
  mVacuumIndex = gNextVacuumIndex++;
}

void Porszivo::Convert() {
  // The six inputs are snapshotted so a bytewise compare can detect any change, including one made
  // by setFactor.
  const float source[6] = {HeadAngleThreshold, TailAngleThreshold, TailAngleThreshold2,
                           minDistance,        maxDistance,        mFactor};
  // Unchanged inputs skip the cosine work on every frame after the first.
  if (mConverted.valid && std::memcmp(source, mConverted.source, sizeof source) == 0) return;
  mConverted.valid = true;
  std::memcpy(mConverted.source, source, sizeof source);
  // The head cone is not scaled by the factor; only the two tail cones are.
  mConverted.headCos = Cosine(HeadAngleThreshold, 1.0f);
  mConverted.tailCos = Cosine(TailAngleThreshold, mFactor);
  mConverted.tailCos2 = Cosine(TailAngleThreshold2, mFactor);
  // The band compares squared distances using minDistance / 100 and maxDistance / 100. For
  // example, the defaults 10 and 200 give 0.01 and 4.
  mConverted.minDistanceSq = minDistance * minDistance / 10000.0f;
  mConverted.maxDistanceSq = maxDistance * maxDistance / 10000.0f;
}

bool Porszivo::Process() {
  if (mTable == nullptr) return false;
  Convert();
  const Converted& c = mConverted;
  // A ball that qualifies or is already aimed ends the pass, so later balls wait for the next
  // call.
  for (std::int32_t index = 0; index < mTable->GetBallCount(); ++index) {
    Physics::Ball* ball = TablePhysicsBall(mTable, index);
    if (ball == nullptr) continue;
    const Jy::Vector3_float v = ball->velocity;
    const float s = v.length();
    // Written as a negation so a NaN speed is skipped as well.
    if (!(s > SpeedLimit)) continue;
    const Jy::Point3_float p = ball->position;
    const float d = (p - mTail).lengthSquared();
    // The band is strict at both ends and is measured from the tail, not the head.
    if (!(c.minDistanceSq < d && d < c.maxDistanceSq)) continue;
    const Jy::Vector3_float toHead = mHead - p;
    const float headDistance = toHead.length();
    // A ball exactly at the head has no direction to it: it has arrived,
    // which ends the pass as an aimed ball does.
    if (!(headDistance > 0.0f)) return true;
    const Jy::Vector3_float u = v / s;
    const Jy::Vector3_float h = toHead / headDistance;
    const float cH = Jy::dot(u, h);
    // A ball already inside the head cone needs no turn; the pass ends without a change or a
    // signal.
    if (cH >= c.headCos) return true;
    // Outside the first tail cone the ball is not heading for the head closely enough, so the next
    // ball is tried.
    if (cH <= c.tailCos) continue;
    const Jy::Vector3_float axis = mHead - mTail;
    const float axisLength = axis.length();
    // If head and tail coincide there is no axis, so no ball can pass the second cone.
    if (!(axisLength > 0.0f)) continue;
    // The ball must also be moving along the tail-to-head line, within the wider second cone.
    if (!(Jy::dot(u, axis / axisLength) > c.tailCos2)) continue;
    // Only the direction changes: the ball keeps its speed s, now aimed straight at the head.
    ball->velocity = h * s;
    mTable->GetBallTracker().OnPorszivoActivated(mVacuumIndex, index);
    Raise(sCorrected, static_cast<std::int64_t>(index));
    return true;
  }
  return false;
}

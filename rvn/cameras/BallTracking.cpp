/*
 * Keeps the position pair and the orientation pair of one named model node in step with the camera
 * host: attach and detach slots update the pair first and then tell the host, when there is one.
 * Initialize reads the node's starting matrix and smoothing, and Reset detaches both pairs and
 * puts them back. Around a load, PreLoad clears the node's attachments on the host and PostLoad
 * replays the loaded pairs. The camera class selects itself through its manager and answers the
 * multiball question by signal.
 */
#include "rvn/cameras/BallTracking.h"

#include "rvn/cameras/CameraManager.h"
#include "rvn/runtime/VXTable.h"

namespace {
// The host's attach modes.
constexpr std::int32_t kHostPosition = 0;
constexpr std::int32_t kHostVelocity = 1;
constexpr std::int32_t kHostLookAt = 2;
constexpr std::int32_t kHostHorizontalLookAt = 3;
}  // namespace

void BallTracking::DescribeType(VXTypeBuilder<BallTracking>& type) {
  using T = BallTracking;
  type.Name("BallTracking");
  type.Property<&T::AttachedBallPosition>("AttachedBallPosition", VX_PROVIDER(VXInt64PVP, kUnset), 3);
  type.Property<&T::PositionAttachMode>("PositionAttachMode", VX_PROVIDER(VXInt64PVP, kUnset), 3);
  type.Property<&T::AttachedBallOrientation>("AttachedBallOrientation", VX_PROVIDER(VXInt64PVP, kUnset), 3);
  type.Property<&T::OrientationAttachMode>("OrientationAttachMode", VX_PROVIDER(VXInt64PVP, kUnset), 3);
  type.Property<&T::original_smooth_orientation>("original_smooth_orientation", VX_PROVIDER(VXFloatPVP, 0.0f),
                                                 3);
  type.Property<&T::original_smooth_position>("original_smooth_position", VX_PROVIDER(VXFloatPVP, 0.0f), 3);
  type.Property<&T::Matrix>("Matrix", VX_PROVIDER(VXMatrixPVP, Jy::Matrix_float::identity), 3, 4);
  type.Property<&T::dummy>("dummy", VX_PROVIDER(VXStringPVP, ""));
  type.Property<&T::smooth_orientation>("smooth_orientation", VX_PROVIDER(VXFloatPVP, 0.0f));
  type.Property<&T::smooth_position>("smooth_position", VX_PROVIDER(VXFloatPVP, 0.0f));
  type.Property<&T::avoid_reattach>("avoid_reattach", VX_PROVIDER(VXBoolPVP, true));
  type.Slot<&T::OnsetSmoothPosition>("setSmoothPosition");
  type.Slot<&T::OnsetSmoothOrientation>("setSmoothOrientation");
  type.Slot<&T::OnattachPositionToBall>("attachPositionToBall");
  type.Slot<&T::OnattachOrientationToBall_velocity>("attachOrientationToBall_velocity");
  type.Slot<&T::OnattachOrientationToBall_lookAt>("attachOrientationToBall_lookAt");
  type.Slot<&T::OnattachOrientationToBall_horizontalLookAt>("attachOrientationToBall_horizontalLookAt");
  type.Slot<&T::Ondetach_position>("detach_position");
  type.Slot<&T::Ondetach_orientation>("detach_orientation");
  type.Slot<&T::Ondetach_all>("detach_all");
}

// The loaded smoothing values are kept so Reset can undo later setSmooth calls; GetNodeMatrix
// fills Matrix with the node's matrix, which Reset writes back, and without a host Matrix stays
// identity.
void BallTracking::Initialize() {
  original_smooth_orientation = smooth_orientation;
  original_smooth_position = smooth_position;
  TableCameraHost* host = HostOf(*this);
  if (host == nullptr) return;
  if (!host->GetNodeMatrix(Jy::PureString(dummy.data, dummy.length), Matrix)) {
    VXTable* table = TableOf(*this);
    Jy::String reason;
    reason.format("ball tracking \"%n\" follows the node \"%n\", which the table model lacks",
                  Jy::PureString(GetName().data, GetName().length), Jy::PureString(dummy.data, dummy.length));
    // Only a running table with a host has a model to look in.
    if (table != nullptr && table->GetHost() != nullptr) table->RefuseTable(reason);
  }
}

// Detaching first means the host no longer drives the node when its starting matrix is written
// back.
void BallTracking::Reset() {
  Ondetach_all();
  smooth_orientation = original_smooth_orientation;
  smooth_position = original_smooth_position;
  if (TableCameraHost* host = HostOf(*this))
    host->SetNodeMatrix(Jy::PureString(dummy.data, dummy.length), Matrix);
}

// Clears every host attachment of the node but leaves the pairs, which PostLoad reads.
void BallTracking::PreLoad() {
  if (TableCameraHost* host = HostOf(*this))
    host->DetachFromAllBall(Jy::PureString(dummy.data, dummy.length));
}

bool BallTracking::PostLoad() {
  const std::int64_t positionBall = AttachedBallPosition;
  const std::int64_t orientationBall = AttachedBallOrientation;
  // The pairs go to kUnset before replaying: Detach then skips them as negative, and Attach does
  // not take the loaded ball for one already attached.
  AttachedBallPosition = kUnset;
  AttachedBallOrientation = kUnset;
  // 1 is the only attached position mode; -1 or kUnset means nothing to replay.
  if (PositionAttachMode == 1) OnattachPositionToBall(positionBall);
  if (OrientationAttachMode >= kLookAt && OrientationAttachMode <= kVelocity)
    AttachOrientation(orientationBall, OrientationAttachMode);
  return false;
}

void BallTracking::Attach(std::int64_t& pairBall, std::int64_t& pairMode, std::int64_t ball,
                          std::int64_t modeValue, std::int32_t hostMode, float smoothing) {
  const auto b = static_cast<std::int32_t>(ball);
  // Only the ball is compared, so with avoid_reattach set a new orientation kind on the same ball
  // is ignored too.
  if (pairBall == b && avoid_reattach) return;
  // The pair is updated even without a host, so it can still be replayed after a load.
  Detach(pairBall, pairMode);
  pairBall = b;
  pairMode = modeValue;
  if (TableCameraHost* host = HostOf(*this))
    host->AttachToBall(b, Jy::PureString(dummy.data, dummy.length), hostMode, smoothing);
}

void BallTracking::Detach(std::int64_t& pairBall, std::int64_t& pairMode) {
  // Negative (-1 or kUnset) means nothing attached; the mode is then left as it is.
  if (pairBall < 0) return;
  if (TableCameraHost* host = HostOf(*this))
    host->DetachFromBall(static_cast<std::int32_t>(pairBall), Jy::PureString(dummy.data, dummy.length));
  pairBall = -1;
  pairMode = -1;
}

void BallTracking::OnattachPositionToBall(const std::int64_t& ball) {
  Attach(AttachedBallPosition, PositionAttachMode, ball, 1, kHostPosition, smooth_position);
}

void BallTracking::AttachOrientation(std::int64_t ball, std::int64_t kind) {
  // kVelocity maps to host mode 1, kLookAt to 2, and any other kind to 3: kind 2 gives
  // kHostHorizontalLookAt.
  const std::int32_t hostMode =
      kind == kVelocity ? kHostVelocity : (kind == kLookAt ? kHostLookAt : kHostHorizontalLookAt);
  Attach(AttachedBallOrientation, OrientationAttachMode, ball, kind, hostMode, smooth_orientation);
}

void BallTracking::Ondetach_all() {
  Ondetach_position();
  Ondetach_orientation();
}

void BallTracking::OnsetSmoothPosition(const float& smoothing) {
  smooth_position = smoothing;
  // The host takes smoothing only when attaching, so an attached position is detached and attached
  // again; Detach clears the pair first, so avoid_reattach does not stop it.
  if (AttachedBallPosition < 0) return;
  const std::int64_t ball = AttachedBallPosition;
  Ondetach_position();
  OnattachPositionToBall(ball);
}

void BallTracking::OnsetSmoothOrientation(const float& smoothing) {
  smooth_orientation = smoothing;
  if (AttachedBallOrientation < 0) return;
  const std::int64_t ball = AttachedBallOrientation;
  // Kept before Detach, which sets the mode to -1.
  const std::int64_t kind = OrientationAttachMode;
  Ondetach_orientation();
  // Only the three kinds of orientation can be attached again.
  if (kind >= kLookAt && kind <= kVelocity) AttachOrientation(ball, kind);
}

// ---------------------------------------------------------------- camera

void BallTrackingCamera::DescribeType(VXTypeBuilder<BallTrackingCamera>& type) {
  type.Name("BallTrackingCamera");
  type.Slot<&BallTrackingCamera::OngetMultiballCamera>("getMultiballCamera");
  sMultiBallCamera = type.Signal<VXVoid>("multiBallCamera");
  sSingleBallCamera = type.Signal<VXVoid>("singleBallCamera");
}

void BallTrackingCamera::Onactivate() {
  // A camera no manager listed selects nothing.
  if (manager != nullptr && index >= 0) manager->Select(static_cast<std::uint32_t>(index));
}

void BallTrackingCamera::OngetMultiballCamera() {
  // InitializeCameras(false) on the manager lists only cameras whose flag this sets.
  mMultiballAsked = true;
  Raise(MultiballCamera ? sMultiBallCamera : sSingleBallCamera);
}

// The table's frame: the step of animations, lamps, the playfield shake,
// gravity, the physics substeps, the display, the floating scores and the
// nodes that follow balls; and the small per-frame services the script
// calls.

#include <cmath>
#include "table/NodeCasts.h"

#include "jy/base/Fatal.h"
#include "jy/scene/Processable.h"
#include "jy/scene/Space.h"
#include "shell/GameFlow.h"
#include "shell/Processable.h"
#include "table/Bigyo.h"
#include "table/Controller.h"
#include "table/Table.h"
#include "table/physics/BallSpline.h"
#include "table/physics/PhysicsLog.h"

namespace {

// Runs one frame of the table. preProcess eases the camera towards calculateCamera's target and
// smooths the device tilt. process advances only a trophy animation while one plays, and otherwise
// runs the animations, processables, nudge shake, gravity, physics step, display, floating scores
// and ball attachments; postProcess then runs the gadgets and sound. The remaining methods are
// script services for nudges, node and guide attachments to balls, and music requests. The shake
// ends once its phase passes twoPi, one full swing.
constexpr float twoPi = 6.2831855f;
// Radians per second of the playfield shake.
constexpr float shakeRate = 50.0f;

}  // namespace

void Table::preProcess(float dt) {
  physicsScene.preSfx();
  // The camera keeps this share of its old placement (about e^(-5 dt)).
  const float k = std::pow(0.00671845f, dt);
  Jy::Matrix_float target;
  float fov = 0.0f;
  float nearZ = 0.0f;
  float farZ = 0.0f;
  calculateCamera(target, fov, nearZ, farZ);
  // At dt = 1/60, k is about 0.92: the camera keeps 92% of its old value and moves 8% towards the
  // target.
  cameraFov = k * cameraFov + (1.0f - k) * fov;
  cameraNear = k * cameraNear + (1.0f - k) * nearZ;
  cameraFar = k * cameraFar + (1.0f - k) * farZ;
  // The weight k goes to the current matrix, so the target is approached rather than jumped to.
  // Re-orthonormalizing keeps repeated blending from shearing or scaling the rotation.
  cameraMatrix.loadInterpolated_acute_noscale(target, cameraMatrix, k);
  cameraMatrix.orthonormalize3x3();

  const Controller::Node& input = *controller.activeNode;
  const float* a = input.acceleration;
  Jy::Vector3_float turned;
  // Turns the accelerometer's x and y into screen axes for the orientation and keeps z. For
  // example, orientation 1 maps (ax, ay) to (-ay, ax).
  switch (input.orientation) {
    case 1:
      turned = Jy::Vector3_float(-a[1], a[0], a[2]);
      break;
    case 2:
      turned = Jy::Vector3_float(-a[0], -a[1], a[2]);
      break;
    case 3:
      turned = Jy::Vector3_float(a[1], -a[0], a[2]);
      break;
    default:
      turned = Jy::Vector3_float(a[0], a[1], a[2]);
      break;
  }
  // q = 0.05^dt, so after one second of frames the old tilt keeps 5% of its weight.
  const float q = std::pow(0.05f, dt);
  smoothedTilt = Jy::Vector3_float(q * smoothedTilt + (1.0f - q) * turned);
}

std::int32_t Table::substeps(float dt, float& step) const {
  step = maximumStep;
  // Takes maximumStep when it is at least minimumStep. A smaller positive value is raised to
  // minimumStep, and zero, a negative value or NaN (which fails the test) falls back to the
  // physics default.
  if (!(step >= minimumStep)) step = step > 0.0f ? minimumStep : Physics::defaultMaximumStep;
  if (step > maximumStepLimit) step = maximumStepLimit;
  // Just under the cap, so that rounding never makes it one more.
  const float longest = dt / (static_cast<float>(maxSubsteps) - 0.5f);
  if (step < longest) step = longest;
  return Physics::substepCount(dt, step);
}

void Table::process(float dt, bool hold, bool& stepped, bool& frozen) {
  stepped = false;
  // While a trophy plays, only its animation advances, by dt on each unheld frame. It ends, hiding
  // its node, when its time reaches length / rate; that length is 0 for a non-positive rate, which
  // ends it at once. Physics does not run.
  if (activeTrophy >= 0) {
    if (!hold) {
      ++pictureRevision;
      trophyIterator.setToAndApply(trophyIterator.time() + dt);
      const float length = trophyInstance.rate > 0.0f ? trophyInstance.length / trophyInstance.rate : 0.0f;
      if (trophyIterator.time() >= length) {
        trophyNodes[activeTrophy]->setVisible(false);
        activeTrophy = -1;
      }
    }
    frozen = true;
    return;
  }
  // A hold, a dt of 1e-30 or less, or physicsHold freezes the frame: nothing advances and stepped
  // stays false.
  if (hold || dt <= 1e-30f || physicsHold) {
    frozen = true;
    return;
  }
  ++pictureRevision;

  // finishedPlayers lists only the players that stopped during this frame's process call.
  finishedPlayers.removeAll();
  for (std::int32_t i = 0; i < animationPlayers.count; ++i) {
    AnimationPlayer& player = animationPlayers[i].player;
    const bool wasPlaying = player.playing;
    player.process(dt);
    if (wasPlaying && !player.playing) finishedPlayers.add(&player);
  }
  for (Processable* processable : processables) processable->process(dt);
  for (Jy::Fp::Processable* processable : tableModel.processables) processable->process(dt);
  for (Jy::Fp::Model* model : ballModels) {
    for (Jy::Fp::Processable* processable : model->processables) processable->process(dt);
  }

  // The shake: the table swings out and back once along the nudge.
  Jy::Vector3_float offset(0.0f, 0.0f, 0.0f);
  Jy::Vector3_float shakeVelocity(0.0f, 0.0f, 0.0f);
  // A negative phase means no shake. The phase runs at 50 rad/s, so one swing lasts 2π/50, about
  // 0.126 s. The offset (1 - cos)/2 * amplitude peaks at the full amplitude at phase π, and
  // shakeVelocity is its time derivative.
  if (nudgeShakePhase >= 0.0f) {
    nudgeShakePhase += shakeRate * dt;
    if (nudgeShakePhase < twoPi) {
      const Jy::Vector3_float amplitude(nudgeAmplitudeX, 0.0f, nudgeAmplitudeZ);
      offset = Jy::Vector3_float((1.0f - std::cos(nudgeShakePhase)) * 0.5f * amplitude);
      shakeVelocity = Jy::Vector3_float(std::sin(nudgeShakePhase) * shakeRate * 0.5f * amplitude);
    } else {
      nudgeShakePhase = -1.0f;
    }
  }
  if (gravityNode != nullptr) physicsScene.setGravity(gravityNode->worldMatrix().axisX());
  physicsScene.setAdditionalVelocity(shakeVelocity);
  physicsScene.setAdditionalPosition(offset);
  // The root's local matrix is rebuilt every frame as identity plus the shake offset in x and z,
  // so any other transform set on the root is overwritten.
  if (Jy::Fp::Transformable* root = asTransformable(tableModel.root)) {
    root->localMatrix = Jy::Matrix_float::identity;
    root->localMatrix.m[12] = offset.x;
    root->localMatrix.m[14] = offset.z;
    root->setDirty(Jy::Fp::Space::dirtyTransform);
  }

  float step = 0.0f;
  substeps(dt, step);
  physicsScene.maximumStep = step;
  physicsScene.step(dt);
  stepped = true;

  dotMatrixDevice.process(dt);

  std::int32_t kept = 0;
  // Ages each floating score, big ones by 0.5 per second (they last 2 s) and the others by 0.8
  // (1.25 s). The survivors are compacted to the front in their original order.
  for (std::int32_t i = 0; i < scores.count; ++i) {
    Score3dNode& score = scores[i];
    score.age += dt * (score.big ? 0.5f : 0.8f);
    if (score.age > 1.0f) continue;
    if (kept != i) scores[kept] = score;
    ++kept;
  }
  scores.resize(kept);

  for (std::int32_t i = 0; i < attachmentCount; ++i) handleBallAttach(i, dt);
  // frozen reports physicsHold as it stands after the step and the attachments.
  frozen = physicsHold;
}

// Sound post-processing is skipped while the game flow is changing.
void Table::postProcess(bool processGadgets, float dt) {
  if (processGadgets) {
    for (Bigyo* gadget : gadgets) gadget->process(dt);
  }
  if (!gameFlow.flowManager().isChanging()) physicsScene.postSfx();
}

void Table::nudge(float x, float z) {
  // A nudge during a running shake is dropped; otherwise it restarts the phase at 0 with the new
  // amplitudes.
  if (nudgeShakePhase >= 0.0f) return;
  nudgeShakePhase = 0.0f;
  nudgeAmplitudeX = x;
  nudgeAmplitudeZ = z;
}

// An out-of-range index is logged and gives null, so callers drop the request.
Physics::Ball* Table::scriptBall(std::int32_t index, const char* what) const {
  if (index >= 0 && index < physicsScene.balls.count) return physicsScene.balls[index];
  JY_LOG(Physics::log_physics, Jy::logError, "%n names ball %n of %n; ignored", what, index,
         physicsScene.balls.count);
  return nullptr;
}

bool Table::attachToBall(std::int32_t ball, const Jy::PureString& name, AttachMode mode, float smoothing) {
  // A full table, an unknown ball or an unknown mode is ignored and still returns true. Only a
  // missing node returns false, and a node that is not a transform node returns refuse's result.
  if (attachmentCount >= maxAttachments) return true;
  if (scriptBall(ball, "an attachment") == nullptr) return true;
  if (mode < attachPosition || mode > attachFaceBallFlat) {
    JY_LOG(Physics::log_physics, Jy::logError, "attachment mode %n does not exist; ignored",
           static_cast<std::int32_t>(mode));
    return true;
  }
  Jy::Fp::Space* found = requireNode(tableModel, name);
  if (found == nullptr) return false;
  Jy::Fp::Transformable* node = asTransformable(found);
  if (node == nullptr) return refuse("an attached node is not a transform node");
  Attachment& attachment = attachments[attachmentCount];
  attachment.mode = mode;
  attachment.ball = ball;
  attachment.node = node;
  // The starting direction is the node's world z axis, normalised, or +x when that axis is close
  // to zero length. The new attachment is applied at once with dt 0.
  const Jy::Vector3_float z = node->worldMatrix().axisZ();
  const float length = z.length();
  attachment.direction = length < 1e-6f ? Jy::Vector3_float(1.0f, 0.0f, 0.0f) : Jy::Vector3_float(z / length);
  attachment.smoothing = smoothing;
  handleBallAttach(attachmentCount++, 0.0f);
  return true;
}

void Table::handleBallAttach(std::int32_t index, float dt) {
  Attachment& attachment = attachments[index];
  // The ball can have left the world since (a restart with fewer balls).
  if (attachment.ball >= physicsScene.balls.count) return;
  const Physics::Ball& ball = *physicsScene.balls[attachment.ball];
  const float s = attachment.smoothing;
  // w is the share of the old state that is kept, smoothing^(20 dt); smoothing 0.5 at dt = 1/60
  // keeps about 79%. Smoothing under 1e-5 gives 0, which snaps to the ball. A dt of 0 or less
  // gives 1, so the position stays and the facing takes the stored direction.
  const float w = s < 1e-5f ? 0.0f : dt <= 0.0f ? 1.0f : std::pow(s, 20.0f * dt);
  Jy::Fp::Transformable& node = *attachment.node;
  const Jy::Point3_float at = node.worldMatrix().translation();
  const Jy::Matrix_float& parent =
      node.parent != nullptr ? node.parent->worldMatrix() : Jy::Matrix_float::identity;

  if (attachment.mode == attachPosition) {
    // Blends the world positions, then writes the local translation as the offset from the
    // parent's origin projected on the parent's axes.
    const Jy::Tuple3_float p = w * at + (1.0f - w) * ball.position;
    node.setDirty(Jy::Fp::Space::dirtyTransform);
    const Jy::Tuple3_float d = p - parent.translation();
    node.localMatrix.m[12] = Jy::dot(d, parent.axisX());
    node.localMatrix.m[13] = Jy::dot(d, parent.axisY());
    node.localMatrix.m[14] = Jy::dot(d, parent.axisZ());
    return;
  }
  Jy::Tuple3_float d;
  // Velocity mode faces along the ball's motion. Any other mode faces from the node to the ball,
  // and the flat mode drops the height difference.
  if (attachment.mode == attachVelocity) {
    d = ball.velocity;
  } else {
    d = ball.position - at;
    if (attachment.mode == attachFaceBallFlat) d.y = 0.0f;
  }
  // A zero direction, such as a ball at rest in velocity mode or a ball at the node, leaves the
  // node untouched.
  if (d.lengthSquared() <= 1e-8f) return;
  d.normalize();
  Jy::Tuple3_float n = (1.0f - w) * d + w * attachment.direction;
  // Opposite directions blended half and half cancel out. The stored direction is then zeroed, so
  // the next frame takes the ball's direction alone.
  if (n.lengthSquared() <= 1e-8f) {
    attachment.direction = Jy::Vector3_float(0.0f, 0.0f, 0.0f);
    return;
  }
  n.normalize();
  attachment.direction = Jy::Vector3_float(n);
  const Jy::Vector3_float up(0.0f, 1.0f, 0.0f);
  // Straight up or down has no sideways axis: the node keeps its turn.
  if (Jy::cross(up, n).lengthSquared() <= 1e-12f) return;
  Jy::Matrix_float look;
  look.loadCamera(Jy::Point3_float(0.0f, 0.0f, 0.0f), Jy::Vector3_float(n), up);
  Jy::Matrix_float inverse;
  parent.getCuteInverse(inverse);
  // The look rotation is carried into the parent's space, and only the first 12 entries are
  // copied, so the node keeps its translation.
  Jy::Matrix_float local;
  Jy::multiply(&local, &inverse, &look);
  node.setDirty(Jy::Fp::Space::dirtyTransform);
  for (int i = 0; i < 12; ++i) node.localMatrix.m[i] = local.m[i];
}

bool Table::detachFromBall(std::int32_t ball, const Jy::PureString& name) {
  Jy::Fp::Space* node = requireNode(tableModel, name);
  if (node == nullptr) return false;
  // Removes every entry for this node and ball, duplicates included, keeping the remaining entries
  // in order.
  std::int32_t kept = 0;
  for (std::int32_t i = 0; i < attachmentCount; ++i) {
    if (attachments[i].node == node && attachments[i].ball == ball) continue;
    attachments[kept++] = attachments[i];
  }
  attachmentCount = kept;
  return true;
}

bool Table::detachFromAllBall(const Jy::PureString& name) {
  Jy::Fp::Space* node = requireNode(tableModel, name);
  if (node == nullptr) return false;
  std::int32_t kept = 0;
  for (std::int32_t i = 0; i < attachmentCount; ++i) {
    if (attachments[i].node == node) continue;
    attachments[kept++] = attachments[i];
  }
  attachmentCount = kept;
  return true;
}

bool Table::attachBallToSpline(std::int32_t ball, const Jy::PureString& name) {
  Physics::BallSpline* found = nullptr;
  // Takes the first guide whose name matches. An unknown guide is refused, while an unknown ball
  // is only logged.
  for (Physics::BallSpline* spline : ballSplines) {
    if (spline->name.view() == name) {
      found = spline;
      break;
    }
  }
  if (found == nullptr) return refuse("a ball guide the script names does not exist");
  if (Physics::Ball* target = scriptBall(ball, "a ball guide")) target->setSpline(found);
  return true;
}

void Table::detachBallFromSpline(std::int32_t ball) {
  if (Physics::Ball* target = scriptBall(ball, "a ball guide")) target->setSpline(nullptr);
}

void Table::changeMusic(Sfx sfx) {
  // A later call replaces the earlier request and its frame number.
  musicRequest = sfx;
  musicRequestFrame = frameCounter;
}

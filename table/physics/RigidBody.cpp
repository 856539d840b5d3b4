/*
 * Gives every non-ball collider its tie to a shape and a scene node, its motion derived from the
 * node, its triangle contact search and its saved state. Once per frame an update…Velocities call
 * compares the node's world matrix bit for bit with the pose, then sets the moving and rotating
 * flags and the velocities that close the gap in dt. Each substep then advances the pose along
 * those velocities. actualize puts the pose plus additionalPosition on the node only while
 * writePoseToNode is set.
 */
#include "table/physics/RigidBody.h"

#include <cmath>
#include <cstring>

#include "jy/scene/Space.h"
#include "table/physics/Ball.h"
#include "table/physics/Collidable.h"
#include "table/physics/Scene.h"
#include "table/physics/StateStream.h"

namespace Physics {

namespace {

// Bytes of one saved body contact: two indexes, three vectors, two floats, the material.
constexpr std::int32_t savedContactSize = 4 + 4 + 12 + 12 + 12 + 4 + 4 + 4;

// Compares raw bits, so only a node that has not moved at all counts as still; 0 and −0 differ.
bool sameBits(const float* a, const float* b, std::size_t n) {
  return std::memcmp(a, b, n * sizeof(float)) == 0;
}

}  // namespace

RigidBodyBase::RigidBodyBase() = default;
RigidBodyBase::~RigidBodyBase() = default;

void RigidBodyBase::setCollidable(Collidable& collidable) {
  shape = &collidable;
  contactRadiusSq = collidable.contactRadiusSq;
  nearRadiusSq = collidable.nearRadiusSq;
  // Only a non-sphere is taken as a Mesh; a sphere gets an empty MeshGrid, whose lookup finds no
  // cell.
  const Mesh* m = collidable.isSphere() ? nullptr : static_cast<const Mesh*>(&collidable);
  mesh = m != nullptr ? m->grid : MeshGrid();
}

void RigidBodyBase::setTransformable(Jy::Fp::Transformable& transformable) {
  node = &transformable;
  pose.set(transformable.worldMatrix());
  motionFlags |= writePoseToNode;
  velocity = Jy::Vector3_float(0.0f, 0.0f, 0.0f);
  angularVelocity = Jy::Vector3_float(0.0f, 0.0f, 0.0f);
}

void RigidBodyBase::updateVelocitiesAccordingToTransformable_(float dt) {
  if (!followsNode || node == nullptr) return;
  const Jy::Matrix_float& W = node->worldMatrix();
  // The pose holds the place without the shake, so additionalPosition is taken off here and added
  // back in worldPose.
  const Jy::Point3_float target = W.translation() - additionalPosition;
  // The node matrix's three axes (entries 0–2, 4–6, 8–10) in the pose's layout: X at 0–2, Y at
  // 3–5, Z at 6–8, translation at 9–11.
  const float targetAxes[9] = {W.m[0], W.m[1], W.m[2], W.m[4], W.m[5], W.m[6], W.m[8], W.m[9], W.m[10]};
  const bool sameRotation = sameBits(targetAxes, pose.c, 9);
  const bool samePosition = sameBits(&target.x, &pose.c[9], 3);
  if (sameRotation && samePosition) {
    velocity = angularVelocity = Jy::Vector3_float(0.0f, 0.0f, 0.0f);
    motionFlags &= static_cast<std::uint8_t>(~(moving | rotating));
    return;
  }
  if (sameRotation) {
    angularVelocity = Jy::Vector3_float(0.0f, 0.0f, 0.0f);
    // The velocity that closes the gap in dt: a target 0.02 m away with dt 0.01 s gives 2 m/s.
    velocity = (target - translation()) / dt;
    motionFlags = static_cast<std::uint8_t>((motionFlags & ~rotating) | moving);
    return;
  }
  // The world-frame turn from the pose to the node: target · poseᵀ, whose
  // axis image j is Σk poseAxis_k[j] · targetAxis_k.
  Jy::Matrix3x4c_float turn = Jy::Matrix3x4c_float::identity;
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) {
      turn.c[3 * j + i] =
          pose.c[j] * targetAxes[i] + pose.c[3 + j] * targetAxes[3 + i] + pose.c[6 + j] * targetAxes[6 + i];
    }
  }
  Jy::Quaternion_float q;
  turn.get3x3(q);
  // q and −q are the same turn; w ≥ 0 picks the one of at most half a revolution.
  if (q.w < 0.0f) q = {-q.x, -q.y, -q.z, -q.w};
  if (q.w <= 0.99f) {
    // Clamping keeps acos inside its domain when rounding takes w past ±1.
    const float angle = q.w >= 1.0f ? 0.0f : q.w <= -1.0f ? 2.0f * 3.14159265358979f : 2.0f * std::acos(q.w);
    angularVelocity = q.axis(1.0e-16f) * (angle / dt);
  } else {
    // Near no turn acos loses precision. For a turn θ the vector part is sin(θ/2)·axis and 0.5w +
    // 0.5 is cos²(θ/4), so this is 4·tan(θ/4)·axis, close to θ·axis: θ = 0.1 gives 0.10002.
    angularVelocity = Jy::Vector3_float(q.x, q.y, q.z) * 2.0f / ((0.5f * q.w + 0.5f) * dt);
  }
  if (samePosition) {
    velocity = Jy::Vector3_float(0.0f, 0.0f, 0.0f);
    motionFlags = static_cast<std::uint8_t>((motionFlags & ~moving) | rotating);
  } else {
    velocity = (target - translation()) / dt;
    motionFlags |= moving | rotating;
  }
}

void RigidBodyBase::updateVelocityAccordingToTransformable_(float dt) {
  if (!followsNode || node == nullptr) return;
  const Jy::Point3_float target = node->worldMatrix().translation() - additionalPosition;
  if (sameBits(&target.x, &pose.c[9], 3)) {
    velocity = Jy::Vector3_float(0.0f, 0.0f, 0.0f);
    motionFlags &= static_cast<std::uint8_t>(~moving);
  } else {
    velocity = (target - translation()) / dt;
    motionFlags |= moving;
  }
}

void RigidBodyBase::updateMatrixAccordingToTransformable_(float h) {
  if ((motionFlags & (moving | rotating)) == 0) return;
  if ((motionFlags & rotating) != 0) {
    Jy::Quaternion_float q;
    pose.get3x3(q);
    pose.set3x3(rotate(q, angularVelocity, h));
  }
  setTranslation(translation() + velocity * h);
}

void RigidBodyBase::updatePositionAccordingToTransformable_(float h) {
  if ((motionFlags & moving) != 0) setTranslation(translation() + velocity * h);
}

void RigidBodyBase::setPositionAccordingToTransformable_() {
  if (node == nullptr) return;
  setTranslation(node->worldMatrix().translation() - additionalPosition);
}

void RigidBodyBase::setMatrixAccordingToTransformable_() {
  if (node == nullptr) return;
  pose.set(node->worldMatrix());
  setTranslation(translation() - additionalPosition);
}

void RigidBodyBase::actualize() {
  if ((motionFlags & writePoseToNode) == 0 || node == nullptr) return;
  motionFlags &= static_cast<std::uint8_t>(~writePoseToNode);
  node->setWorldMatrix(worldPose());
}

Jy::Matrix_float RigidBodyBase::worldPose() const {
  const Jy::Point3_float t = translation() + additionalPosition;
  const float* c = pose.c;
  return Jy::Matrix_float{
      {c[0], c[1], c[2], 0.0f, c[3], c[4], c[5], 0.0f, c[6], c[7], c[8], 0.0f, t.x, t.y, t.z, 1.0f}};
}

Jy::Vector3_float RigidBodyBase::nodeLocalTranslation() const {
  if (node == nullptr) return {0.0f, 0.0f, 0.0f};
  node->calculateMatrix();
  return node->localMatrix.translation();
}

void RigidBodyBase::setNodeLocalTranslation(const Jy::Vector3_float& t) {
  if (node == nullptr) return;
  node->setDirty(Jy::Fp::Space::dirtyAll);
  node->localMatrix.m[12] = t.x;
  node->localMatrix.m[13] = t.y;
  node->localMatrix.m[14] = t.z;
}

namespace {

// Where the centre's path from S to P went through the triangle's face, P
// and S lying sideP and sideS off its plane: both strictly on opposite
// sides, the crossing within the triangle.
bool crossesFace(const Triangle& t, const Jy::Point3_float& S, const Jy::Point3_float& P, float sideS,
                 float sideP, Jy::Point3_float& at) {
  // A centre on the plane, or one not changing sides, crosses nothing; opposite signs also keep
  // sideS − sideP away from zero.
  if (!((sideS > 0.0f && sideP < 0.0f) || (sideS < 0.0f && sideP > 0.0f))) return false;
  // Linear interpolation to the plane: sideS 0.3 and sideP −0.1 put the crossing 0.75 of the way
  // from S to P.
  at = S + (P - S) * (sideS / (sideS - sideP));
  const Jy::Vector3_float q = at - t.p0;
  const float u = Jy::dot(q, t.U);
  const float v = Jy::dot(q, t.V);
  return u >= 0.0f && v >= 0.0f && u + v <= 1.0f;
}

}  // namespace

void RigidBodyBase::getContact(Contact& c, const Jy::Point3_float& P, const Jy::Vector3_float& moved,
                               const std::uint16_t* list) {
  const Ball& ball = *c.ball;
  const float r = ball.radius;
  const Jy::Vector3_float X = axisX(), Y = axisY(), Z = axisZ();
  // Only a plane the centre lies nearer to than it moved can have been
  // crossed (in the body's axes, which its node may scale).
  const Jy::Vector3_float step(Jy::dot(moved, X), Jy::dot(moved, Y), Jy::dot(moved, Z));
  const float movedSq = step.lengthSquared();
  const Jy::Point3_float S = P - step;
  const std::uint16_t k = list[0];
  for (std::uint16_t j = 1; j <= k; ++j) {
    const Triangle& t = mesh.triangles[list[j]];
    const float sideP = Jy::dot(t.n, P) - t.d;
    // Cheap rejections first: farther than r from the plane, then outside the triangle's bounding
    // reach.
    if (std::fabs(sideP) > r) continue;
    if ((P - t.centre).lengthSquared() > t.reachSq) continue;
    float sideS = 0.0f;
    Jy::Point3_float Q;
    bool crossed = false;
    // Compared squared, so a plane 0.003 away is checked for a crossing only if the centre moved
    // more than 0.003.
    if (sideP * sideP < movedSq) {
      sideS = Jy::dot(t.n, S) - t.d;
      crossed = crossesFace(t, S, P, sideS, sideP, Q);
    }
    if (!crossed) Q = t.nearestPoint(P);
    // A crossing counts as distance 0, so it beats every touching contact.
    const float distanceSq = crossed ? 0.0f : (Q - P).lengthSquared();
    // Only a strictly nearer point replaces what c holds, so on a tie the earlier triangle stays;
    // NaN is rejected too.
    if (!(distanceSq < c.distanceSq)) continue;
    const Jy::Vector3_float lever = X * Q.x + Y * Q.y + Z * Q.z;
    // lever is Q's offset from the body's origin in world axes; W adds the translation and
    // additionalPosition to give the world contact point.
    const Jy::Point3_float W = lever + translation() + additionalPosition;
    const Jy::Vector3_float ballSurface = ball.velocity + Jy::cross(ball.angularVelocity, W - ball.position);
    const Jy::Vector3_float bodySurface = velocity + additionalVelocity + Jy::cross(angularVelocity, lever);
    // u is the ball's surface velocity at W relative to the body's, with both spins and
    // additionalVelocity included.
    const Jy::Vector3_float u = ballSurface - bodySurface;
    // Through the face: into it from the side the ball came from.
    Jy::Vector3_float d = Q - P;
    if (crossed) d = sideS > 0.0f ? Jy::Vector3_float(-t.n) : t.n;
    Jy::Vector3_float m = X * d.x + Y * d.y + Z * d.z;
    if (m.lengthSquared() == 0.0f) {
      // The centre lies on the triangle: the normal side the ball comes from.
      m = X * t.n.x + Y * t.n.y + Z * t.n.z;
      if (Jy::dot(m, u) < 0.0f) m = -m;
      // A body squashed flat by its node has no direction to push along.
      if (m.lengthSquared() == 0.0f) continue;
    }
    // Kept only when the ball approaches or slides along the contact; a receding ball leaves c
    // unchanged.
    if (Jy::dot(m, u) >= 0.0f) {
      c.body = this;
      c.point = W;
      c.normal = m;
      c.relativeVelocity = u;
      c.distanceSq = distanceSq;
      c.material = static_cast<std::int32_t>(t.material);
    }
  }
}

void RigidBodyBase::saveState(const Scene& world, StateWriter& out) const {
  // The write order here is the read order of loadState and must stay so.
  out.matrix3x4(pose);
  if (shape != nullptr) shape->saveState(out);
  out.vector(velocity);
  out.vector(angularVelocity);
  out.f32(reportThreshold);
  out.u8(enabled ? 1 : 0);
  out.s32(contacts.count);
  for (const Contact& c : contacts) {
    out.s32(world.ballIndex(c.ball));
    out.s32(world.bodyIndex(c.body));
    out.vector(c.point);
    out.vector(c.normal);
    out.vector(c.relativeVelocity);
    out.f32(c.normalSpeed);
    out.f32(c.distanceSq);
    out.s32(c.material);
  }
}

bool RigidBodyBase::loadState(Scene& world, StateReader& in) {
  const Jy::Matrix3x4c_float newPose = in.matrix3x4();
  if (shape != nullptr && !shape->loadState(in)) return false;
  const Jy::Vector3_float newVelocity = in.vector();
  const Jy::Vector3_float newAngularVelocity = in.vector();
  const float newThreshold = in.f32();
  const bool newEnabled = in.u8() != 0;
  // The count is read together with the 56-byte size of one saved contact.
  const std::int32_t contactCount = in.count(savedContactSize);
  // All header values are read before anything of the body changes, so a failure here leaves pose,
  // velocities and contacts as they were.
  if (!in.ok()) return false;
  contacts.removeAll();
  for (std::int32_t i = 0; i < contactCount; ++i) {
    Contact c;
    const std::int32_t ballIndex =
        in.index(world.balls.count, "a body contact names a ball the world does not have");
    const std::int32_t bodyIndex =
        in.index(world.allBodies.count, "a body contact names a body the world does not have");
    if (in.ok()) {
      c.ball = world.balls[ballIndex];
      c.body = world.allBodies[bodyIndex];
    }
    c.point = in.vector();
    c.normal = in.vector();
    c.relativeVelocity = in.vector();
    c.normalSpeed = in.f32();
    c.distanceSq = in.f32();
    c.material = in.index(materialCount, "a body contact names a material beyond the table");
    if (!in.ok()) {
      // A failure inside a contact drops every contact read so far but leaves pose, velocities,
      // threshold and flags unchanged.
      contacts.removeAll();
      return false;
    }
    contacts.add(c);
  }
  pose = newPose;
  velocity = newVelocity;
  angularVelocity = newAngularVelocity;
  reportThreshold = newThreshold;
  enabled = newEnabled;
  // All flags set: writePoseToNode makes the actualize below put the restored pose on the node,
  // and moving and rotating let the next substep advance it.
  motionFlags = 0xff;
  actualize();
  return true;
}

}  // namespace Physics

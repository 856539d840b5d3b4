// The three iterated passes of a substep: each iteration finds every
// checked ball's single deepest approaching contact (another ball, or a
// triangle of a near body) and resolves that one.

#include <algorithm>
#include <cmath>

#include "table/physics/Scene.h"

namespace Physics {

namespace {

// Below this squared distance two ball centres coincide and the line
// between them has no direction.
constexpr float coincidentCentresSq = 1.0e-24f;

// A ball material outside 0–3 counts as 0.
std::int32_t materialRow(std::int32_t m) { return m >= 0 && m < ballMaterialCount ? m : 0; }

// The ball-pair entry of two balls.
const BallPairProperties& pairOf(const Scene& world, const Ball& a, const Ball& b) {
  return world.ballPairs[materialRow(a.material) + ballMaterialCount * materialRow(b.material)];
}

// The volume of a hit at approach speed vn, above the minimum speed.
float hitVolume(float vn, float minVelocity, float rangeReciprocal, float minVolume) {
  return std::min((vn - minVelocity) * rangeReciprocal + minVolume, 1.0f);
}

// A random one of the n sounds, n ≥ 1.
Sfx pickSound(Scene& world, const Sfx* sounds, std::int32_t n) {
  return sounds[world.random.getU16(static_cast<std::uint16_t>(n - 1))];
}

// The hit sound of a body contact; only the collision pass sounds.
void requestHitSound(Scene& world, Ball& A, const MaterialProperties& m, const Jy::Point3_float& at, float vn,
                     float e) {
  if (!(vn > m.SfxMinVelocity) || e == 0.0f || m.contactSoundCount <= 0) return;
  const float volume = hitVolume(vn, m.SfxMinVelocity, m.sfxRangeReciprocal, m.SfxMinVolume);
  if (!(volume > A.collisionRequest.volume)) return;
  const std::int32_t n = std::min(m.contactSoundCount, maxContactSounds);
  A.collisionRequest = {pickSound(world, m.contactSounds, n), volume, at};
}

// The rolling request of a contact under the ball that does not push into
// the surface much; the contact pressing hardest wins.
void requestRollingSound(Ball& A, const MaterialProperties& m, const Jy::Vector3_float& n, float vn) {
  if (m.RollingSfx == noSfx || !(vn < m.RollingSfxVelocityDotNormalMax) ||
      !(n.y < m.RollingSfxContactNormalYMax)) {
    return;
  }
  const Jy::Vector3_float& v = A.velocity;
  const float pressure = Jy::dot(n, v);
  const float sliding = (v - n * pressure).length();
  if (!(sliding > m.RollingSfxMinVelocity)) return;
  A.rollingHoldCounter = m.RollingSfxDecayCounter;
  if (!(pressure > A.rollingRequest.pressure)) return;
  A.rollingRequest.sound = m.RollingSfx;
  A.rollingRequest.pressure = pressure;
  A.rollingRequest.volume =
      std::min((sliding - m.RollingSfxMinVelocity) * m.RollingSfxVolumeDelta, m.RollingSfxMaxVolume);
  A.rollingRequest.pitch = std::min(sliding * m.RollingSfxPitchMultiplier + m.RollingSfxPitchOffset, 0.0f);
}

// An effect's world frame at `at` looking along the unit direction d, its up
// vector d × a with a the axis of d's smallest component.
Jy::Matrix_float effectFrame(const Jy::Point3_float& at, const Jy::Vector3_float& d) {
  const float ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
  Jy::Vector3_float a(0.0f, 0.0f, 1.0f);
  if (ax < ay && ax < az) {
    a = Jy::Vector3_float(1.0f, 0.0f, 0.0f);
  } else if (ay < az && ay <= ax) {
    a = Jy::Vector3_float(0.0f, 1.0f, 0.0f);
  }
  Jy::Matrix_float frame = Jy::Matrix_float::identity;
  frame.loadCamera(at, d, Jy::cross(d, a));
  return frame;
}

// Emits a slot's effect for dt at the point along u when |u| passes the threshold.
void emitAlong(const Ball::EffectSlot& slot, const Jy::Point3_float& at, const Jy::Vector3_float& u,
               float dt) {
  if (slot.emitter == nullptr) return;
  const float speed = u.length();
  if (!(speed > slot.threshold)) return;
  slot.emitter->emitAt(dt, effectFrame(at, u / speed));
}

void playContactEffect(Ball& A, const Contact& c, float h) {
  emitAlong(A.materialFxSlots[c.material], c.point, c.relativeVelocity, h);
}

// The wall and landing effects when a contact took much of the ball's speed:
// the landing one when the ball was falling nearly along gravity.
void playImpactEffects(const Scene& world, Ball& A, const Contact& c, const Jy::Vector3_float& before,
                       float speedBefore) {
  if (A.wallFx.emitter == nullptr && A.landingFx.emitter == nullptr) return;
  const float gravitySq = world.gravity.lengthSquared();
  if (!(speedBefore > 0.0f) || !(gravitySq > 0.0f)) return;
  const Jy::Vector3_float d = before / speedBefore;
  const float along = Jy::dot(d, world.gravity) / std::sqrt(gravitySq);
  const float speedAfter = A.velocity.length();
  const bool landing = along > 0.8f;
  const Ball::EffectSlot& slot = landing ? A.landingFx : A.wallFx;
  if (slot.emitter == nullptr || !(speedAfter < speedBefore - slot.threshold) ||
      slot.emitter->liveParticleCount() != 0) {
    return;
  }
  if (landing) {
    Jy::Matrix_float local = slot.emitter->localMatrix();
    const Jy::Point3_float at = c.point - c.normal * 0.002f;
    local.m[12] = at.x;
    local.m[13] = at.y;
    local.m[14] = at.z;
    slot.emitter->restartAt(local);
  } else {
    slot.emitter->restartAt(effectFrame(c.point, d));
  }
}

// The hit sound and effects of two balls; u the relative surface velocity.
void ballHitSoundAndEffects(Scene& world, Ball& a, Ball& b, const BallContact& bc, float e) {
  const BallPairProperties& p = pairOf(world, a, b);
  const float vn = bc.normalSpeed;
  if (vn > p.SfxMinVelocity && e != 0.0f && p.soundCount > 0) {
    const float volume = hitVolume(vn, p.SfxMinVelocity, p.rangeReciprocal(), p.SfxMinVolume);
    Ball& X = a.collisionRequest.volume < b.collisionRequest.volume ? a : b;
    if (volume > X.collisionRequest.volume) {
      X.collisionRequest = {pickSound(world, p.sounds, std::min(p.soundCount, maxContactSounds)), volume,
                            X.position};
    }
  }
  const Ball::EffectSlot* slotA = &a.ballFxSlots[materialRow(b.material)];
  const Ball::EffectSlot* slotB = &b.ballFxSlots[materialRow(a.material)];
  if (slotA->emitter == nullptr && slotB->emitter == nullptr) return;
  const Jy::Point3_float at = a.position + bc.normal * a.radius;
  const Jy::Vector3_float u = a.velocity + Jy::cross(a.angularVelocity, at - a.position) - b.velocity -
                              Jy::cross(b.angularVelocity, at - b.position);
  // A ball-ball hit's effect shows for a tenth of a second.
  emitAlong(*slotA, at, u, 0.1f);
  emitAlong(*slotB, at, u, 0.1f);
}

// Keeps the hit in the ball's list: a second hit of the same ball replaces
// the first only when it approached faster.
void recordHit(Ball& ball, const BallContact& hit) {
  for (BallContact& known : ball.ballContacts) {
    if (known.other != hit.other) continue;
    if (hit.normalSpeed > known.normalSpeed) known = hit;
    return;
  }
  ball.ballContacts.add(hit);
}

void resolveBallContact(Scene& world, Ball& a, const BallContact& bc, float h, float e) {
  Ball& b = *bc.other;
  ballHitSoundAndEffects(world, a, b, bc, e);
  const float inverseMasses = a.inverseMass + b.inverseMass;
  if (inverseMasses > 0.0f) {
    const float J = bc.normalSpeed * (1.0f + pairOf(world, a, b).restitution * e) / inverseMasses;
    a.velocity -= bc.normal * (J * a.inverseMass);
    b.velocity += bc.normal * (J * b.inverseMass);
  }
  a.position = a.previousPosition + a.stepVelocity() * h;
  b.position = b.previousPosition + b.stepVelocity() * h;
  a.needsCheck = true;
  b.needsCheck = true;
  recordHit(a, bc);
  BallContact mirrored = bc;
  mirrored.other = &a;
  recordHit(b, mirrored);
}

}  // namespace

void mulSInv(Jy::Vector3_float& out, const float s[6], const Jy::Vector3_float& v) {
  const float a = s[0], b = s[1], c = s[2], d = s[3], e = s[4], f = s[5];
  const float c11 = d * f - e * e;
  const float c12 = c * e - b * f;
  const float c13 = b * e - c * d;
  const float c22 = a * f - c * c;
  const float c23 = b * c - a * e;
  const float c33 = a * d - b * b;
  const float inverseDet = 1.0f / (a * c11 + b * c12 + c * c13);
  out = Jy::Vector3_float((c11 * v.x + c12 * v.y + c13 * v.z) * inverseDet,
                          (c12 * v.x + c22 * v.y + c23 * v.z) * inverseDet,
                          (c13 * v.x + c23 * v.y + c33 * v.z) * inverseDet);
}

void Scene::getDeepestContact(std::int32_t i, BallContact& bc, Contact& c) {
  Ball& A = *balls[i];
  float best = A.radius * A.radius;
  bc.other = nullptr;
  bc.distanceSq = best;
  for (std::int32_t j = i + 1; j < balls.count; ++j) {
    Ball& B = *balls[j];
    if (!B.physicsOn) continue;
    const Jy::Vector3_float d = B.position - A.position;
    const float dSq = d.lengthSquared();
    const float reach = A.radius + B.radius;
    if (!(dSq < reach * reach)) continue;
    const float distance = std::sqrt(dSq);
    const float gap = distance - B.radius;
    const float q = gap * gap;
    if (!(q < best)) continue;
    const Jy::Vector3_float relative = A.velocity - B.velocity;
    Jy::Vector3_float n;
    if (dSq > coincidentCentresSq) {
      n = d / distance;
    } else {
      // One centre: part along the way they move, if they move apart at all.
      const float relativeSq = relative.lengthSquared();
      if (!(relativeSq > 1.0e-20f)) continue;
      n = relative / std::sqrt(relativeSq);
    }
    const float vn = Jy::dot(n, relative);
    if (vn > 0.0f) {
      bc = BallContact{&B, n, q, vn};
      best = q;
    }
  }

  c.ball = &A;
  c.body = nullptr;
  c.distanceSq = best;
  const Jy::Point3_float centre = A.position - additionalPosition;
  const Jy::Vector3_float moved = A.position - A.previousPosition;
  for (std::int32_t k = 0; k < A.nearBodies.count; ++k) {
    RigidBodyBase& body = *A.nearBodies[k];
    const Jy::Vector3_float p = centre - body.translation();
    if (!(p.lengthSquared() < body.contactRadiusSq)) continue;
    const Jy::Point3_float local(Jy::dot(p, body.axisX()), Jy::dot(p, body.axisY()),
                                 Jy::dot(p, body.axisZ()));
    const std::uint16_t* list = body.mesh.lookup(local);
    if (list != nullptr) body.getContact(c, local, moved, list);
  }
  if (c.body != nullptr) {
    c.normal = c.normal / c.normal.length();
    c.normalSpeed = Jy::dot(c.relativeVelocity, c.normal);
  }
}

bool Scene::doIteration(float h, float e) {
  bool resolved = false;
  for (std::int32_t i = 0; i < balls.count; ++i) {
    Ball& ball = *balls[i];
    if (!ball.needsCheck) continue;
    for (Processable* processable : processables) processable->processCollision(h, i, ball, e);
    BallContact bc;
    Contact c;
    getDeepestContact(i, bc, c);
    if (c.body != nullptr) {
      RigidBodyBase& body = *c.body;
      // Whichever way the body answers, the ball felt this contact.
      ball.maxContactSpeed = std::max(ball.maxContactSpeed, c.normalSpeed);
      body.contactResponse(body, *this, c, h, e);
      if (c.normalSpeed > body.reportThreshold) body.contacts.add(c);
      resolved = true;
    } else if (bc.other != nullptr) {
      resolveBallContact(*this, ball, bc, h, e);
      resolved = true;
    } else {
      ball.needsCheck = false;
    }
  }
  return resolved;
}

void resolveStaticContact(RigidBodyBase&, Scene& world, Contact& c, float h, float e) {
  Ball& A = *c.ball;
  const MaterialProperties& m = world.materials[c.material];
  A.maxContactSpeed = std::max(A.maxContactSpeed, c.normalSpeed);
  const float restitution = m.RestitutionCoefficient * e * A.restitutionMultiplier;
  const Jy::Vector3_float r = c.point - A.position;
  const float k = A.inverseInertia;
  const float K[6] = {1.0f + k * (r.y * r.y + r.z * r.z), -k * r.x * r.y, -k * r.x * r.z,
                      1.0f + k * (r.x * r.x + r.z * r.z), -k * r.y * r.z, 1.0f + k * (r.x * r.x + r.y * r.y)};
  const float vn = c.normalSpeed;
  const Jy::Vector3_float& n = c.normal;
  const Jy::Vector3_float& u = c.relativeVelocity;
  requestHitSound(world, A, m, c.point, vn, e);
  requestRollingSound(A, m, n, vn);
  const float speedBefore = A.velocity.length();
  const Jy::Vector3_float velocityBefore = A.velocity;
  // The velocity change that leaves the contact point moving away at ε·vn
  // without sliding; outside the friction cone the ball slides instead.
  Jy::Vector3_float P;
  mulSInv(P, K, n * (-restitution * vn) - u);
  const float Pn = Jy::dot(P, n);
  const Jy::Vector3_float Pt = P - n * Pn;
  if (Pt.length() > -m.StaticFriction * Pn) {
    Jy::Vector3_float t = u - n * vn;
    const float tSq = t.lengthSquared();
    if (tSq > 1.0e-20f) t = t / std::sqrt(tSq);
    P = (n + t * m.KineticFriction) * (-vn * (1.0f + restitution));
  }
  A.velocity += P;
  A.angularVelocity += Jy::cross(r, P) * k;
  // In the contact pass gravity is not applied again.
  A.integrate_(h, world.gravity * e);
  playContactEffect(A, c, h);
  playImpactEffects(world, A, c, velocityBefore, speedBefore);
}

bool Scene::doSeparationIteration() {
  bool moved = false;
  for (std::int32_t i = 0; i < balls.count; ++i) {
    Ball& A = *balls[i];
    if (!A.needsCheck) continue;
    BallContact bc;
    Contact c;
    getDeepestContact(i, bc, c);
    if (c.body != nullptr) {
      A.position -= c.normal * (A.radius - std::sqrt(c.distanceSq));
      moved = true;
    } else if (bc.other != nullptr) {
      Ball& B = *bc.other;
      const float inverseMasses = A.inverseMass + B.inverseMass;
      if (inverseMasses > 0.0f) {
        const float depth = (A.radius - std::sqrt(bc.distanceSq)) / inverseMasses;
        A.position -= bc.normal * (depth * A.inverseMass);
        B.position += bc.normal * (depth * B.inverseMass);
      }
      A.needsCheck = true;
      B.needsCheck = true;
      moved = true;
    } else {
      A.needsCheck = false;
    }
  }
  return moved;
}

}  // namespace Physics

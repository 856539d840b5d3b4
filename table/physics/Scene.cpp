/*
 * Runs a table's physics world over objects the host registers and keeps. Registration fills the
 * typed lists and sets dirty bits. makeClean then sizes the derived lists from the bits:
 * allBodies, the sensor spheres, the free and active ball lists and each ball's own candidate
 * lists. Each step resets the frame's state, gathers per-ball candidate bodies and sensors once
 * over the whole frame time, then runs the eleven passes per substep in a fixed order and finally
 * writes results back to the nodes. Bodies that are not enabled are skipped throughout, and balls
 * with physics off take no part in collisions or sensing.
 */
#include "table/physics/Scene.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "jy/scene/Space.h"
#include "table/physics/Collidable.h"
#include "table/physics/PhysicsLog.h"

namespace Physics {

// Log channel for this world's messages, used here to report refused balls.
Jy::Log log_physics(Jy::log_jy, "physics", Jy::logNotice);

namespace {

// A frame is never cut finer than this, whatever time it is handed.
constexpr std::int32_t maxSubsteps = 10000;

// Linear scan over the first list.count items, comparing pointers; returns the first matching
// position or -1, including for an empty list.
template <class List>
std::int32_t indexIn(const List& list, const void* item) {
  for (std::int32_t i = 0; i < list.count; ++i) {
    if (list.items[i] == item) return i;
  }
  return -1;
}

}  // namespace

// Both tests are written negated so that a NaN or non-positive input gives 0 substeps. Example: dt
// 0.016 with maximumStep 0.0012 gives a ratio of 13.33, so 14 substeps; a ratio of 10000 or more,
// including infinity, is capped at maxSubsteps before the float is converted to an integer.
std::int32_t substepCount(float dt, float maximumStep) {
  if (!(dt > 0.0f) || !(maximumStep > 0.0f)) return 0;
  const float ratio = dt / maximumStep;
  if (!(ratio < static_cast<float>(maxSubsteps))) return maxSubsteps;
  return static_cast<std::int32_t>(std::ceil(ratio));
}

// Every material learns its own index. The no-physics and sensor materials get restitution -1, and
// the sensor material also loses both frictions.
Scene::Scene() {
  for (std::int32_t i = 0; i < materialCount; ++i) materials[i].index = i;
  materials[materialNoPhysics].RestitutionCoefficient = -1.0f;
  materials[materialSensor].RestitutionCoefficient = -1.0f;
  materials[materialSensor].StaticFriction = 0.0f;
  materials[materialSensor].KineticFriction = 0.0f;
}

// ---------------------------------------------------------------- registration

bool Scene::add(Ball& ball) {
  if (balls.count >= maxBalls) {
    JY_LOG(log_physics, Jy::logError, "a table registers more than %n balls; ball %n is left out", maxBalls,
           balls.count + 1);
    return false;
  }
  // The mask bit is the ball's registration order, so the third ball gets mask 4. The count check
  // above keeps the shift below 32.
  ball.mask = 1u << balls.count;
  balls.add(&ball);
  dirty |= dirtyBalls;
  return true;
}

// Shared by the three rigid-body adds: a body with no shape or with a no-physics or sensor
// material is refused before any list or field changes. The ball bit is set too, because each
// ball's body lists are sized from allBodies.
bool Scene::addBody(RigidBodyBase& body) {
  if (body.shape == nullptr || body.shape->hasNoPhysicsOrSensorMaterial()) return false;
  body.additionalPosition = additionalPosition;
  body.additionalVelocity = additionalVelocity;
  dirty |= dirtyBodies | dirtyBalls;
  return true;
}

bool Scene::add(RigidBody& body) {
  if (!addBody(body)) return false;
  rigidBodies.add(&body);
  return true;
}

bool Scene::add(ProcessableRigidBody& body) {
  if (!addBody(body)) return false;
  processableRigidBodies.add(&body);
  return true;
}

bool Scene::add(ResponsiveRigidBody& body) {
  if (!addBody(body)) return false;
  responsiveRigidBodies.add(&body);
  // Only responsive bodies carry gravity themselves; setGravity later updates them all.
  body.setGravity(gravity);
  return true;
}

// Unlike bodies, effectors are never refused, whatever their shape.
void Scene::add(Effector& effector) {
  effectors.add(&effector);
  effector.additionalPosition = additionalPosition;
  effector.additionalVelocity = additionalVelocity;
  dirty |= dirtyBodies | dirtyBalls;
}

void Scene::add(Processable& processable) { processables.add(&processable); }
void Scene::add(PointMagnet& magnet) { pointMagnets.add(&magnet); }
void Scene::add(BallSpline& spline) { ballSplines.add(&spline); }

void Scene::add(Sensor& sensor) {
  // A sensor without a shape goes to the mesh list; its bounding sphere later gets radius -1, so
  // the broad phase skips it.
  if (sensor.shape != nullptr && sensor.shape->isSphere()) {
    sphereSensors.add(&sensor);
  } else {
    meshSensors.add(&sensor);
  }
  sensor.previousMask = sensor.currentMask = 0;
  dirty |= dirtySensors;
}

// No dirty bit is set: wire sensors own no derived list, and processA tests them against
// activeBalls directly.
void Scene::add(WireSensor& wire) {
  wireSensors.add(&wire);
  wire.previousMask = wire.currentMask = 0;
  wire.step = 0;
  wire.additionalPosition = additionalPosition;
}

void Scene::postInitialize() {
  for (ProcessableRigidBody* body : processableRigidBodies) body->postInitialize();
}

// ---------------------------------------------------------------- shake and gravity

void Scene::setGravity(const Jy::Vector3_float& g) {
  // An unchanged gravity leaves the responsive bodies untouched.
  if (g == gravity) return;
  gravity = g;
  for (ResponsiveRigidBody* body : responsiveRigidBodies) body->setGravity(g);
}

void Scene::setAdditionalPosition(const Jy::Vector3_float& p) {
  additionalPosition = p;
  for (RigidBody* body : rigidBodies) body->additionalPosition = p;
  for (ProcessableRigidBody* body : processableRigidBodies) body->additionalPosition = p;
  for (ResponsiveRigidBody* body : responsiveRigidBodies) body->additionalPosition = p;
  for (Effector* body : effectors) body->additionalPosition = p;
  for (WireSensor* wire : wireSensors) wire->additionalPosition = p;
}

void Scene::setAdditionalVelocity(const Jy::Vector3_float& v) {
  additionalVelocity = v;
  for (RigidBody* body : rigidBodies) body->additionalVelocity = v;
  for (ProcessableRigidBody* body : processableRigidBodies) body->additionalVelocity = v;
  for (ResponsiveRigidBody* body : responsiveRigidBodies) body->additionalVelocity = v;
  for (Effector* body : effectors) body->additionalVelocity = v;
}

// ---------------------------------------------------------------- bookkeeping

void Scene::sizeBallLists(Ball& ball) {
  // Each list is sized to the most it can hold: every body or every sensor of a kind, so filling
  // it in a frame never allocates.
  ball.nearBodies.allocate(allBodies.count);
  ball.candidateBodies.allocate(allBodies.count);
  ball.sphereSensorCandidates.allocate(sphereSensors.count);
  ball.meshSensorCandidates.allocate(meshSensors.count);
  // A ball hits each other ball at most once per frame in its list.
  ball.ballContacts.reserve(balls.count);
}

void Scene::makeClean() {
  if ((dirty & dirtyBodies) != 0) {
    // Rebuilt in a fixed order (rigid, processable, responsive, effectors); bodyIndex answers
    // positions in this order.
    allBodies.allocate(rigidBodies.count + processableRigidBodies.count + responsiveRigidBodies.count +
                       effectors.count);
    for (RigidBody* body : rigidBodies) allBodies.add(body);
    for (ProcessableRigidBody* body : processableRigidBodies) allBodies.add(body);
    for (ResponsiveRigidBody* body : responsiveRigidBodies) allBodies.add(body);
    for (Effector* body : effectors) allBodies.add(body);
  }
  if ((dirty & dirtyBalls) != 0) {
    freeBalls.allocate(balls.count);
    activeBalls.allocate(balls.count);
  }
  if ((dirty & dirtySensors) != 0) {
    sphereSensorSpheres.allocate(sphereSensors.count);
    meshSensorSpheres.allocate(meshSensors.count);
  }
  // Every ball list must hold every body and sensor, whichever changed.
  if (dirty != 0) {
    // Any change resizes all lists of all balls, since a new ball needs all four and a new body or
    // sensor grows everyone's.
    for (Ball* ball : balls) sizeBallLists(*ball);
  }
  dirty = 0;
}

// step calls this with full false every frame. The full flag additionally stops rigid bodies and
// effectors, resets every particle emitter of every ball, takes balls off their splines, restores
// gravity multipliers and restarts responsive bodies.
void Scene::reset(bool full) {
  if (full) {
    for (RigidBody* body : rigidBodies) {
      if (body->enabled) body->velocity = body->angularVelocity = Jy::Vector3_float(0.0f, 0.0f, 0.0f);
    }
    for (Effector* body : effectors) {
      if (body->enabled) body->velocity = body->angularVelocity = Jy::Vector3_float(0.0f, 0.0f, 0.0f);
    }
    for (Ball* ball : balls) {
      for (Ball::ParticleSlot& slot : ball->particleSlots) {
        if (slot.emitter != nullptr) slot.emitter->reset();
      }
      ball->setSpline(nullptr);
      ball->gravityMultiplier = 1.0f;
    }
  }
  for (Ball* ball : balls) {
    ball->maxContactSpeed = 0.0f;
    ball->ballContacts.removeAll();
  }
  for (RigidBody* body : rigidBodies) {
    if (body->enabled) body->contacts.removeAll();
  }
  for (Effector* body : effectors) {
    if (body->enabled) body->contacts.removeAll();
  }
  for (ProcessableRigidBody* body : processableRigidBodies) {
    if (!body->enabled) continue;
    body->contacts.removeAll();
    body->reset();
  }
  for (ResponsiveRigidBody* body : responsiveRigidBodies) {
    if (!body->enabled) continue;
    body->contacts.removeAll();
    body->reset();
    if (full) body->restart();
  }
  for (Processable* processable : processables) processable->reset();
  const auto resetSensor = [full](SensorBase& sensor) {
    // A normal frame keeps last frame's hits as previousMask so changes can be seen; a full reset
    // forgets them.
    sensor.previousMask = full ? 0 : sensor.currentMask;
    sensor.currentMask = 0;
  };
  for (Sensor* sensor : sphereSensors) resetSensor(*sensor);
  for (Sensor* sensor : meshSensors) resetSensor(*sensor);
  for (WireSensor* wire : wireSensors) {
    resetSensor(*wire);
    wire->step = 0;
  }
  for (Effector* body : effectors) {
    if (body->enabled) body->reset();
  }
  // Cleaning must come before the sphere arrays below are written, since registrations since the
  // last frame may have outgrown them.
  if (dirty != 0) makeClean();

  // Radius -1 marks a sensor without shape or node; the broad phase skips it.
  const auto placeSphere = [](const Sensor& sensor, Jy::BoundingSphere_float& sphere) {
    sphere.centre =
        sensor.node != nullptr ? sensor.node->worldMatrix().translation() : Jy::Point3_float(0, 0, 0);
    // A sensor without a shape or node senses nothing.
    sphere.radius = sensor.shape != nullptr && sensor.node != nullptr ? sensor.shape->boundingRadius : -1.0f;
  };
  for (std::int32_t i = 0; i < sphereSensors.count; ++i)
    placeSphere(*sphereSensors[i], sphereSensorSpheres[i]);
  for (std::int32_t i = 0; i < meshSensors.count; ++i) placeSphere(*meshSensors[i], meshSensorSpheres[i]);

  activeBalls.removeAll();
  freeBalls.removeAll();
  // Rebuilt from scratch each frame: active balls have physics on, free balls are active balls
  // without a spline.
  for (Ball* ball : balls) {
    if (!ball->physicsOn) continue;
    activeBalls.add(ball);
    if (ball->spline == nullptr) freeBalls.add(ball);
  }
}

// ---------------------------------------------------------------- broad phase

void Scene::coarseProcess(float dt) {
  // Candidate lists cover the whole frame, so the test distance is padded by 4 * dt beyond the two
  // radii; dt 0.016 pads by 0.064. Bodies are compared at their translation shifted by
  // additionalPosition.
  const float reach = 4.0f * dt;
  for (std::int32_t b = 0; b < freeBalls.count; ++b) freeBalls[b]->candidateBodies.removeAll();
  for (std::int32_t k = 0; k < allBodies.count; ++k) {
    RigidBodyBase* body = allBodies[k];
    if (!body->enabled || body->shape == nullptr) continue;
    const Jy::Point3_float at = body->translation() + additionalPosition;
    for (std::int32_t b = 0; b < freeBalls.count; ++b) {
      Ball& ball = *freeBalls[b];
      const float limit = reach + body->shape->boundingRadius + ball.radius;
      if ((at - ball.position).lengthSquared() < limit * limit) ball.candidateBodies.add(body);
    }
  }

  for (std::int32_t b = 0; b < activeBalls.count; ++b) {
    activeBalls[b]->sphereSensorCandidates.removeAll();
    activeBalls[b]->meshSensorCandidates.removeAll();
  }
  for (std::int32_t i = 0; i < sphereSensors.count; ++i) {
    const Jy::BoundingSphere_float& sphere = sphereSensorSpheres[i];
    if (sphere.radius < 0.0f) continue;
    for (std::int32_t b = 0; b < activeBalls.count; ++b) {
      Ball& ball = *activeBalls[b];
      const float limit = reach + sphere.radius + ball.radius;
      if ((sphere.centre - ball.position).lengthSquared() >= limit * limit) continue;
      const float inside = sphere.radius + ball.radius;
      // The candidate keeps the squared sum of radii for the exact test in detectSensors, and a
      // pointer to the sensor's currentMask that the hit bit is ORed into.
      ball.sphereSensorCandidates.add({sphere.centre, inside * inside, &sphereSensors[i]->currentMask});
    }
  }
  for (std::int32_t i = 0; i < meshSensors.count; ++i) {
    const Jy::BoundingSphere_float& sphere = meshSensorSpheres[i];
    if (sphere.radius < 0.0f) continue;
    Sensor& sensor = *meshSensors[i];
    Jy::Matrix3x4c_float matrix;
    matrix.set(sensor.node->worldMatrix());
    // Only sensors with a shape and node reach here, because radius -1 was skipped above; the
    // world matrix and grid are copied into each candidate.
    const MeshGrid grid = static_cast<const Mesh*>(sensor.shape)->grid;
    for (std::int32_t b = 0; b < activeBalls.count; ++b) {
      Ball& ball = *activeBalls[b];
      const float limit = reach + sphere.radius + ball.radius;
      if ((sphere.centre - ball.position).lengthSquared() >= limit * limit) continue;
      const float inside = sphere.radius + ball.radius;
      ball.meshSensorCandidates.add({sphere.centre, inside * inside, &sensor.currentMask, matrix, grid});
    }
  }
}

// ---------------------------------------------------------------- substep passes

void Scene::process0(float h) {
  for (RigidBody* body : rigidBodies) {
    if (body->enabled) body->updateMatrixAccordingToTransformable_(h);
  }
}

void Scene::process1(float h) {
  for (Effector* body : effectors) {
    if (body->enabled) body->updateMatrixAccordingToTransformable_(h);
  }
}

void Scene::process2(float h) {
  for (ResponsiveRigidBody* body : responsiveRigidBodies) {
    if (body->enabled) body->process(h);
  }
}

void Scene::process3(float h) {
  for (ProcessableRigidBody* body : processableRigidBodies) {
    if (body->enabled) body->process(h);
  }
}

void Scene::process4(float h) {
  for (Ball* ball : balls) {
    if (ball->physicsOn) {
      ball->process(h, gravity, additionalPosition, materials);
    } else {
      ball->needsCheck = false;
    }
  }
}

// Narrows the frame's candidates to bodies within each body's nearRadiusSq. The ball is shifted
// back by additionalPosition, which matches the shifted body positions in coarseProcess.
void Scene::process5(float) {
  for (std::int32_t b = 0; b < freeBalls.count; ++b) {
    Ball& ball = *freeBalls[b];
    const Jy::Point3_float centre = ball.position - additionalPosition;
    for (std::int32_t k = 0; k < ball.candidateBodies.count; ++k) {
      RigidBodyBase* body = ball.candidateBodies[k];
      if ((body->translation() - centre).lengthSquared() < body->nearRadiusSq) ball.nearBodies.add(body);
    }
  }
}

void Scene::process6(float h) {
  // The count is an upper bound: the loop stops at the first iteration that resolves nothing. e 1
  // makes this the bouncing pass.
  for (std::int32_t i = 0; i < collisionIterations; ++i) {
    if (!doIteration(h, 1.0f)) break;
  }
}

void Scene::process7(float h) {
  for (Ball* ball : balls) {
    if (!ball->physicsOn) continue;
    // A magnet acts only on balls whose bit is in its ballMask.
    for (PointMagnet* magnet : pointMagnets) {
      if ((magnet->ballMask & ball->mask) != 0) magnet->update(h, *ball);
    }
    // Gravity enters after the collision pass and before the contact pass, so the contact pass can
    // remove the approach gravity adds.
    ball->velocity += gravity * (h * ball->gravityMultiplier);
    ball->needsCheck = true;
  }
}

void Scene::process8(float h) {
  for (std::int32_t i = 0; i < contactIterations; ++i) {
    // e 0 removes approaching velocity without bounce; the loop stops early on an iteration with
    // nothing to resolve.
    if (!doIteration(h, 0.0f)) break;
  }
}

void Scene::process9(float) {
  for (std::int32_t i = 0; i < separationIterations; ++i) {
    if (!doSeparationIteration()) break;
  }
}

// ORs the ball's bit into each sensor whose test it passes. Sphere sensors need only the squared
// distance; mesh sensors are skipped once the bit is set, because their test is costlier.
void Scene::detectSensors(Ball& ball) {
  for (std::int32_t k = 0; k < ball.sphereSensorCandidates.count; ++k) {
    const Ball::SphereSensor& s = ball.sphereSensorCandidates[k];
    if ((ball.position - s.centre).lengthSquared() < s.radiusSq) *s.mask |= ball.mask;
  }
  for (std::int32_t k = 0; k < ball.meshSensorCandidates.count; ++k) {
    const Ball::MeshSensor& s = ball.meshSensorCandidates[k];
    if ((*s.mask & ball.mask) != 0) continue;
    if (!((ball.position - s.centre).lengthSquared() < s.radiusSq)) continue;
    // The offset from the matrix translation (c[9..11]) is multiplied by the nine coefficients
    // c[0..8], giving the point in the frame the sensor's grid is looked up in.
    const Jy::Vector3_float rel =
        ball.position - Jy::Point3_float(s.matrix.c[9], s.matrix.c[10], s.matrix.c[11]);
    const Jy::Point3_float local(rel.x * s.matrix.c[0] + rel.y * s.matrix.c[1] + rel.z * s.matrix.c[2],
                                 rel.x * s.matrix.c[3] + rel.y * s.matrix.c[4] + rel.z * s.matrix.c[5],
                                 rel.x * s.matrix.c[6] + rel.y * s.matrix.c[7] + rel.z * s.matrix.c[8]);
    const std::uint16_t* list = s.grid.lookup(local);
    if (list == nullptr) continue;
    // The grid cell lists its count in list[0] and triangle indices in list[1..count]; the first
    // triangle touching the ball within its radius is enough.
    for (std::uint16_t j = 1; j <= list[0]; ++j) {
      if (s.grid.triangles[list[j]].hasContact(local, ball.radius)) {
        *s.mask |= ball.mask;
        break;
      }
    }
  }
}

void Scene::processA(float h) {
  for (Ball* ball : balls) {
    if (!ball->physicsOn) {
      ball->rollingHoldCounter = 0;
      continue;
    }
    // The rolling hold only counts down in frames with no rolling sound requested; postSfx stops
    // the rolling voice once it reaches 0.
    if (ball->rollingRequest.sound == noSfx && ball->rollingHoldCounter > 0) --ball->rollingHoldCounter;
    if (ball->spline != nullptr) ball->applySpline_(additionalPosition, materials);
    ball->applyConstraints();
    detectSensors(*ball);
  }
  for (Processable* processable : processables) processable->process(h, gravity);
  for (WireSensor* wire : wireSensors) {
    for (std::int32_t b = 0; b < activeBalls.count; ++b) {
      Ball& ball = *activeBalls[b];
      // A wire is asked about a ball only until that ball's bit is set in the current frame.
      if ((wire->currentMask & ball.mask) == 0 && wire->update(ball)) wire->currentMask |= ball.mask;
    }
  }
}

// ---------------------------------------------------------------- frame

void Scene::updateRigidBodyVelocitiesAccordingToTransformables(float dt) {
  for (RigidBody* body : rigidBodies) {
    if (body->enabled) body->updateVelocitiesAccordingToTransformable_(dt);
  }
  for (Effector* body : effectors) {
    if (body->enabled) body->updateVelocitiesAccordingToTransformable_(dt);
  }
  for (ResponsiveRigidBody* body : responsiveRigidBodies) {
    if (body->enabled) body->updateVelocitiesAccordingToTransformable(dt);
  }
}

void Scene::updateRigidBodiesAccordingToTransformables() {
  for (RigidBody* body : rigidBodies) {
    if (body->enabled) body->setMatrixAccordingToTransformable_();
  }
  for (Effector* body : effectors) {
    if (body->enabled) body->setMatrixAccordingToTransformable_();
  }
  for (ResponsiveRigidBody* body : responsiveRigidBodies) {
    if (body->enabled) body->setMatrixAccordingToTransformable();
  }
}

void Scene::actualize() {
  for (Ball* ball : balls) ball->actualize();
  for (ProcessableRigidBody* body : processableRigidBodies) {
    if (body->enabled) body->actualize();
  }
  for (ResponsiveRigidBody* body : responsiveRigidBodies) {
    if (body->enabled) body->RigidBodyBase::actualize();
  }
  for (Processable* processable : processables) processable->actualize();
  for (WireSensor* wire : wireSensors) wire->actualize();
}

// The order matters: velocities from the nodes use the whole dt before reset clears contacts, the
// contact lists are reserved before any substep records into them, and the broad phase runs once
// before the substeps. Example: dt 0.016 gives n 14 and h about 0.00114. A frame with no substeps
// returns 0 and changes nothing.
std::int32_t Scene::step(float dt) {
  const std::int32_t n = substepCount(dt, maximumStep);
  if (n == 0) return 0;
  const float h = dt / static_cast<float>(n);
  updateRigidBodyVelocitiesAccordingToTransformables(dt);
  reset(false);
  reserveReportedContacts(n);
  coarseProcess(dt);
  for (std::int32_t i = 0; i < n; ++i) {
    process0(h);
    process1(h);
    process2(h);
    process3(h);
    process4(h);
    process5(h);
    process6(h);
    process7(h);
    process8(h);
    process9(h);
    processA(h);
  }
  updateRigidBodiesAccordingToTransformables();
  actualize();
  return n;
}

void Scene::reserveReportedContacts(std::int32_t substeps) {
  // A body records at most one contact per ball and iteration; a frame cut
  // absurdly fine may still grow the list beyond the cap.
  constexpr std::int64_t cap = 16384;
  // The product is taken in 64 bits so it cannot overflow; 14 substeps, 3 plus 3 iterations and 4
  // balls give 336, which is under the cap of 16384.
  const std::int64_t most = std::min<std::int64_t>(
      cap, std::int64_t{substeps} * (collisionIterations + contactIterations) * balls.count);
  for (std::int32_t k = 0; k < allBodies.count; ++k) {
    RigidBodyBase& body = *allBodies[k];
    // A body whose threshold is the float maximum reports nothing and gets no reservation.
    if (body.reportThreshold < std::numeric_limits<float>::max()) {
      body.contacts.reserve(static_cast<std::int32_t>(most));
    }
  }
}

// ---------------------------------------------------------------- lookups

std::int32_t Scene::ballIndex(const Ball* ball) const { return indexIn(balls, ball); }
// Positions follow the allBodies order set by makeClean, so this answers -1 for a body added since
// the last clean.
std::int32_t Scene::bodyIndex(const RigidBodyBase* body) const { return indexIn(allBodies, body); }
std::int32_t Scene::splineIndex(const BallSpline* spline) const { return indexIn(ballSplines, spline); }

}  // namespace Physics

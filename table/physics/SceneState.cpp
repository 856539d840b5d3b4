// The world's saved state: every registered object's record in list order,
// then gravity and the shake. The records carry no counts of their own
// objects, so a world reads only the state of a world registered alike.

#include "jy/containers/Array.h"
#include "jy/core/Format.h"
#include "jy/io/InputStream.h"
#include "table/physics/PhysicsLog.h"
#include "table/physics/Scene.h"
#include "table/physics/StateStream.h"

namespace Physics {

void Scene::saveStateRecords(Jy::OutputStream& stream) {
  StateWriter out(stream);
  for (Ball* ball : balls) ball->saveState(*this, out);
  for (std::int32_t k = 0; k < allBodies.count; ++k) allBodies[k]->saveState(*this, out);
  for (Processable* processable : processables) processable->saveState(out);
  for (Sensor* sensor : sphereSensors) sensor->saveState(out);
  for (Sensor* sensor : meshSensors) sensor->saveState(out);
  for (WireSensor* wire : wireSensors) wire->saveState(out);
  for (PointMagnet* magnet : pointMagnets) {
    out.f32(magnet->strength);
    out.u32(magnet->ballMask);
  }
  out.vector(gravity);
  out.vector(additionalPosition);
  out.vector(additionalVelocity);
}

bool Scene::loadStateRecords(Jy::InputStream& stream) {
  StateReader in(stream);
  for (std::int32_t i = 0; i < balls.count && in.ok(); ++i) balls[i]->loadState(*this, in);
  for (std::int32_t k = 0; k < allBodies.count && in.ok(); ++k) allBodies[k]->loadState(*this, in);
  for (std::int32_t i = 0; i < processables.count && in.ok(); ++i) processables[i]->loadState(in);
  for (std::int32_t i = 0; i < sphereSensors.count && in.ok(); ++i) sphereSensors[i]->loadState(in);
  for (std::int32_t i = 0; i < meshSensors.count && in.ok(); ++i) meshSensors[i]->loadState(in);
  for (std::int32_t i = 0; i < wireSensors.count && in.ok(); ++i) wireSensors[i]->loadState(in);
  for (std::int32_t i = 0; i < pointMagnets.count && in.ok(); ++i) {
    const float strength = in.f32();
    const std::uint32_t mask = in.u32();
    if (!in.ok()) break;
    pointMagnets[i]->strength = strength;
    pointMagnets[i]->ballMask = mask;
  }
  const Jy::Vector3_float newGravity = in.vector();
  const Jy::Vector3_float newPosition = in.vector();
  const Jy::Vector3_float newVelocity = in.vector();
  if (!in.ok()) {
    JY_LOG(log_physics, Jy::logWarning, "physics state not loaded: %n", in.error());
    return false;
  }
  setGravity(newGravity);
  setAdditionalPosition(newPosition);
  setAdditionalVelocity(newVelocity);
  // The bodies put their poses on their nodes as they were read, with the
  // shake offset the world had before: again with the record's.
  for (std::int32_t k = 0; k < allBodies.count; ++k) {
    allBodies[k]->motionFlags |= RigidBodyBase::writePoseToNode;
    allBodies[k]->actualize();
  }
  return true;
}

void Scene::saveState(Jy::OutputStream& out) {
  makeClean();
  saveStateRecords(out);
}

bool Scene::loadState(Jy::InputStream& in) {
  makeClean();
  // Records are applied as they are read; a failure part-way puts back the
  // world as it was before.
  Jy::TextOutputStream before;
  saveStateRecords(before);
  if (loadStateRecords(in)) return true;
  Jy::Array<char> bytes;
  bytes.allocate(before.array.count());
  before.array.copyTo(bytes.items);
  Jy::MemoryInputStream restore(bytes.items, bytes.count);
  loadStateRecords(restore);
  return false;
}

}  // namespace Physics

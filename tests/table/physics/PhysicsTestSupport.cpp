/*
 * Helpers for physics tests: triangle lists become meshes by writing them as a mesh block and
 * loading that block back, and World owns every node, shape, body, ball and sensor it creates and
 * registers them with its scene. Objects are held through unique_ptr, so references handed out
 * stay valid as the vectors grow, and everything lives exactly as long as its World. World also
 * saves and loads scene state through the scene's streams, and free helpers build boxes, a
 * hand-made Contact for testing collision response, and a finiteness check.
 */
#include "tests/table/physics/PhysicsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "jy/core/Format.h"
#include "jy/io/InputStream.h"
#include "table/physics/BlockReader.h"

namespace PhysicsTest {

// Round-trips through the block format so tests use the same loader as real data. Failures are
// reported with EXPECT, so a mesh is returned even when writing or loading failed, and the
// leftover check catches a load that stops before the end of the block.
std::unique_ptr<Physics::Mesh> makeMesh(const std::vector<PhysTool::Triangle>& triangles,
                                        const PhysTool::MeshOptions& options) {
  std::vector<std::uint8_t> block;
  std::string error;
  EXPECT_TRUE(PhysTool::writeMeshBlock(triangles, options, block, error)) << error;
  auto mesh = std::make_unique<Physics::Mesh>();
  Physics::BlockReader reader(block.data(), static_cast<std::int64_t>(block.size()));
  EXPECT_TRUE(mesh->load(reader)) << reader.error();
  EXPECT_EQ(reader.left(), 0);
  return mesh;
}

std::vector<PhysTool::Triangle> floorQuad(float x0, float z0, float x1, float z1, std::uint8_t material,
                                          std::int32_t cuts) {
  std::vector<PhysTool::Triangle> out;
  // The quad lies in the plane y = 0 from (x0, z0) to (x1, z1), and both of its subdivision counts
  // are cuts.
  PhysTool::appendQuad(out, {x0, 0, z0}, {x1, 0, z0}, {x1, 0, z1}, {x0, 0, z1}, cuts, cuts, material);
  return out;
}

World::World() = default;
World::~World() = default;

Jy::Fp::Transformable& World::node(const Jy::Vector3_float& at) {
  nodes.push_back(std::make_unique<Jy::Fp::Transformable>());
  Jy::Fp::Transformable& n = *nodes.back();
  // Only the translation slots of the local matrix are written; the rest stays as Transformable
  // builds it.
  n.localMatrix.m[12] = at.x;
  n.localMatrix.m[13] = at.y;
  n.localMatrix.m[14] = at.z;
  return n;
}

Physics::Mesh& World::mesh(const std::vector<PhysTool::Triangle>& triangles,
                           const PhysTool::MeshOptions& options) {
  // shapes also holds spheres, so the new entry is cast back to the Mesh just made.
  shapes.push_back(makeMesh(triangles, options));
  return static_cast<Physics::Mesh&>(*shapes.back());
}

Physics::RigidBody& World::body(const std::vector<PhysTool::Triangle>& triangles, const Jy::Vector3_float& at,
                                bool* added) {
  bodies.push_back(std::make_unique<Physics::RigidBody>());
  Physics::RigidBody& b = *bodies.back();
  // Each body gets its own node and mesh. If the scene refuses it, the World still owns it, and
  // the refusal is only reported through added.
  b.setTransformable(node(at));
  b.setCollidable(mesh(triangles));
  const bool ok = scene.add(b);
  if (added != nullptr) *added = ok;
  return b;
}

Physics::Ball& World::ball(const Jy::Point3_float& at, const Jy::Vector3_float& velocity) {
  balls.push_back(std::make_unique<Physics::Ball>());
  Physics::Ball& b = *balls.back();
  b.position = at;
  b.velocity = velocity;
  scene.add(b);
  return b;
}

Physics::Sensor& World::sphereSensor(const Jy::Vector3_float& at, float radius) {
  shapes.push_back(std::make_unique<Physics::Sphere>(radius, Physics::materialSensor));
  sensors.push_back(std::make_unique<Physics::Sensor>(node(at), *shapes.back()));
  scene.add(*sensors.back());
  return *sensors.back();
}

Physics::Sensor& World::meshSensor(const std::vector<PhysTool::Triangle>& triangles,
                                   const Jy::Vector3_float& at) {
  Physics::Mesh& m = mesh(triangles);
  sensors.push_back(std::make_unique<Physics::Sensor>(node(at), m));
  scene.add(*sensors.back());
  return *sensors.back();
}

void World::run(std::int32_t frames, float dt) {
  for (std::int32_t i = 0; i < frames; ++i) scene.step(dt);
}

std::vector<std::uint8_t> World::save() {
  Jy::TextOutputStream out;
  scene.saveState(out);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(out.array.count()));
  // The stream's array is copied out so the returned bytes outlive out.
  out.array.copyTo(reinterpret_cast<char*>(bytes.data()));
  return bytes;
}

bool World::load(const std::vector<std::uint8_t>& bytes) {
  // The byte count is narrowed to 32 bits for the stream.
  Jy::MemoryInputStream in(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  return scene.loadState(in);
}

std::vector<PhysTool::Triangle> box(const Jy::Point3_float& lo, const Jy::Point3_float& hi,
                                    std::uint8_t material) {
  std::vector<PhysTool::Triangle> out;
  PhysTool::appendBox(out, {lo.x, lo.y, lo.z}, {hi.x, hi.y, hi.z}, material);
  return out;
}

Physics::Contact contactAt(Physics::Ball& ball, Physics::RigidBodyBase& body, const Jy::Point3_float& point,
                           const Jy::Vector3_float& normal, const Jy::Vector3_float& velocity,
                           std::int32_t material) {
  // The centre sits one radius behind point along normal: point (0, 0, 0), normal (0, −1, 0) and
  // radius 0.0135 give centre (0, 0.0135, 0). Setting previousPosition to the same value means no
  // travel this substep, and spin is cleared so only velocity feeds the response.
  ball.position = ball.previousPosition = point - normal * ball.radius;
  ball.velocity = velocity;
  ball.angularVelocity = Jy::Vector3_float(0, 0, 0);
  Physics::Contact c;
  c.ball = &ball;
  c.body = &body;
  c.point = point;
  c.normal = normal;
  // The body is treated as still, so the relative velocity is the ball's own, and normalSpeed is
  // positive when the ball moves toward point along normal.
  c.relativeVelocity = velocity;
  c.normalSpeed = Jy::dot(velocity, normal);
  c.material = material;
  return c;
}

bool finite(const Jy::Tuple3_float& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace PhysicsTest

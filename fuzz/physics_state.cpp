// The physics world's loadState on hostile bytes, against a fixture world
// with balls (one on a guide path), a body reporting its contacts, every
// mechanism body (flipper, spinner, diverter, variable target, bumper,
// slingshot face) and a chain, sphere, mesh and wire sensors and a magnet. The bytes are raw, or the world's
// own state with input bytes patched in. A load either succeeds or fails and leaves the world as it was (its
// own save unchanged); either way the world then steps.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "jy/core/Format.h"
#include "jy/io/InputStream.h"
#include "jy/scene/Space.h"
#include "table/physics/Arm.h"
#include "table/physics/BlockReader.h"
#include "table/physics/Chain.h"
#include "table/physics/Diverter.h"
#include "table/physics/Kickers.h"
#include "table/physics/Scene.h"
#include "table/physics/Spinner.h"
#include "table/physics/VariTarget.h"
#include "tools/physblock/PhysicsBlockWriter.h"
#include "tools/physblock/Playfield.h"

namespace {

std::unique_ptr<Physics::Mesh> loadMesh(const std::vector<PhysTool::Triangle>& triangles) {
  std::vector<std::uint8_t> block;
  std::string error;
  PhysTool::writeMeshBlock(triangles, {}, block, error);
  auto mesh = std::make_unique<Physics::Mesh>();
  Physics::BlockReader reader(block.data(), static_cast<std::int64_t>(block.size()));
  if (!mesh->load(reader)) __builtin_trap();
  return mesh;
}

std::vector<std::uint8_t> saved(Physics::Scene& scene) {
  Jy::TextOutputStream out;
  scene.saveState(out);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(out.array.count()));
  out.array.copyTo(reinterpret_cast<char*>(bytes.data()));
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<PhysTool::Triangle> floor;
  PhysTool::appendQuad(floor, {-0.2f, 0, 0}, {0.2f, 0, 0}, {0.2f, 0, 0.4f}, {-0.2f, 0, 0.4f}, 2, 2, 2);
  std::vector<PhysTool::Triangle> gate;
  PhysTool::appendQuad(gate, {-0.1f, 0, 0}, {0.1f, 0, 0}, {0.1f, 0.1f, 0}, {-0.1f, 0.1f, 0}, 1, 1, 1);
  // Shapes are the table's, read once; the world and its objects are new for every input.
  static const std::unique_ptr<Physics::Mesh> floorMesh = loadMesh(floor);
  static const std::unique_ptr<Physics::Mesh> gateMesh = loadMesh(gate);
  Physics::Sphere sphereShape(0.03f, 1);

  Jy::Fp::Transformable floorNode, sphereNode, gateNode, wireNode, magnetNode, splineNode;
  Physics::Scene scene;
  scene.setGravity(Jy::Vector3_float(0.0f, -9.746940f, 1.110523f));
  Physics::RigidBody body;
  body.setTransformable(floorNode);
  body.setCollidable(*floorMesh);
  body.reportThreshold = 0.0f;
  scene.add(body);
  Physics::Sensor sphereSensor(sphereNode, sphereShape);
  Physics::Sensor meshSensor(gateNode, *gateMesh);
  scene.add(sphereSensor);
  scene.add(meshSensor);
  Physics::WireSensor wire;
  wire.points[1] = Jy::Point3_float(0.0f, 0.01f, 0.0f);
  wire.stepCount = 38;
  wire.setTransformable(wireNode);
  scene.add(wire);
  Physics::PointMagnet magnet;
  magnet.node = &magnetNode;
  scene.add(magnet);
  Physics::BallSpline spline;
  const Jy::Point3_float path[] = {{0, 0.05f, 0}, {0, 0.05f, 0.3f}, {0.1f, 0.05f, 0.3f}};
  spline.setPoints(path, 3);
  spline.node = &splineNode;
  scene.add(spline);
  // The mechanisms share the gate mesh (its material is a solid one here).
  static const std::unique_ptr<Physics::Mesh> partMesh = [] {
    std::vector<PhysTool::Triangle> part;
    PhysTool::appendQuad(part, {-0.02f, 0, 0}, {0.02f, 0, 0}, {0.02f, 0.03f, 0}, {-0.02f, 0.03f, 0}, 1, 1, 2);
    return loadMesh(part);
  }();
  Jy::Fp::Transformable partNodes[6];
  Physics::Arm arm;
  Physics::Spinner spinner;
  Physics::Diverter diverter;
  Physics::VariTarget target;
  Physics::Bumper bumper;
  Physics::HalfSlingShot sling;
  Physics::RigidBodyBase* parts[] = {&arm, &spinner, &diverter, &target, &bumper, &sling};
  for (int i = 0; i < 6; ++i) {
    partNodes[i].localMatrix.m[12] = -0.15f + 0.06f * static_cast<float>(i);
    partNodes[i].localMatrix.m[14] = 0.3f;
    parts[i]->setTransformable(partNodes[i]);
    parts[i]->setCollidable(*partMesh);
    parts[i]->reportThreshold = 0.0f;
  }
  scene.add(arm);
  scene.add(spinner);
  scene.add(diverter);
  scene.add(target);
  scene.add(bumper);
  scene.add(sling);
  arm.maxAngle = 0.9f;
  arm.accelerationUp = 3000.0f;
  arm.accelerationDown = 100.0f;
  arm.velocityMax = 40.0f;
  arm.initialize();
  arm.setPower(1.0f);
  spinner.momentOfInertiaInverse = 1000.0f;
  spinner.initialize();
  spinner.spinnerFlags = Physics::Spinner::springBit(0) | Physics::Spinner::limitFromAboveBit(1);
  diverter.momentOfInertiaInverse = 1000.0f;
  diverter.initialize();
  target.strength = 100.0f;
  target.massInverse = 10.0f;
  target.maxDistance = 0.01f;
  target.initialize();
  bumper.initialize();
  sling.initialize();
  Jy::Fp::Transformable chainNodes[4];
  Physics::Chain chain;
  chain.initialize(4, 10.0f, 0.01f);
  for (int i = 0; i < 4; ++i) {
    chainNodes[i].localMatrix.m[12] = 0.01f * static_cast<float>(i);
    chainNodes[i].localMatrix.m[13] = 0.01f;
    chainNodes[i].localMatrix.m[14] = 0.2f;
    chain.initializeNode(i, chainNodes[i]);
  }
  chain.addAnchor(0, chainNodes[0]);
  scene.add(chain);
  Physics::Ball balls[3];
  for (int i = 0; i < 3; ++i) {
    balls[i].position = Jy::Point3_float(0.02f * static_cast<float>(i), 0.0135f, 0.1f);
    scene.add(balls[i]);
  }
  balls[2].setSpline(&spline);
  balls[1].velocity = Jy::Vector3_float(-0.3f, 0.0f, 0.2f);

  // The input is the state itself, or (first byte odd) the world's own
  // state after some frames with input bytes patched in and a cut.
  std::vector<std::uint8_t> state;
  if (size >= 2 && (data[0] & 1) != 0) {
    for (int frame = 0; frame < 1 + data[1] % 8; ++frame) scene.step(1.0f / 60.0f);
    state = saved(scene);
    std::size_t i = 2;
    for (; i + 3 <= size && !state.empty(); i += 3) {
      if (data[i] == 0xFF && data[i + 1] == 0xFF) {
        state.resize(state.size() * data[i + 2] / 256);
        continue;
      }
      state[(std::size_t{data[i]} << 8 | data[i + 1]) % state.size()] ^= data[i + 2];
    }
  } else {
    scene.step(1.0f / 60.0f);
    state.assign(data, data + size);
  }

  const std::vector<std::uint8_t> before = saved(scene);
  Jy::MemoryInputStream in(state.data(), static_cast<std::int32_t>(state.size()));
  if (!scene.loadState(in) && saved(scene) != before) __builtin_trap();
  scene.step(1.0f / 60.0f);
  return 0;
}

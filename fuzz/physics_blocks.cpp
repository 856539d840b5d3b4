// The model-data hook and the mesh reader on hostile blocks, then a short
// step of one ball on whatever loaded. Blocks come raw from the input, or
// as a writer's good block with input bytes patched in, so the fuzzer
// reaches deep into the grid and list checks. A block either fails or
// loads consumed whole; a ball stepped on a loaded mesh stays finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "jy/io/InputStream.h"
#include "jy/scene/Space.h"
#include "table/Table.h"
#include "table/physics/Collidable.h"
#include "table/physics/Mesh.h"
#include "tools/physblock/PhysicsBlockWriter.h"
#include "tools/physblock/Playfield.h"

namespace {

// The host without a game around it.
class BlockTable : public Table {
 public:
  BlockTable() : Table(nullptr) {}
  void restart() override {}
};

// Input is a cursor over the fuzz bytes. Once they run out, byte() returns 0 on every later call,
// so reads past the end stay defined and repeatable.
struct Input {
  const std::uint8_t* data;
  std::size_t size;
  std::uint8_t byte() {
    if (size == 0) return 0;
    --size;
    return *data++;
  }
  // A byte maps to the range 0 to 1: 0 gives 0, 51 gives 0.2 and 255 gives 1.
  float unit() { return static_cast<float>(byte()) / 255.0f; }
};

// Builds a well-formed mesh block from a square floor plus a post, with sizes, cell size and
// header form drawn from the input. For example, unit 0.5 gives half-width w = 0.05 + 0.15 = 0.2.
std::vector<std::uint8_t> goodMesh(Input& in) {
  std::vector<PhysTool::Triangle> triangles;
  const float w = 0.05f + 0.3f * in.unit();
  // The three trailing quad arguments fall in 1..4, 1..4 and 2..4.
  PhysTool::appendQuad(triangles, {-w, 0, -w}, {w, 0, -w}, {w, 0, w}, {-w, 0, w}, 1 + in.byte() % 4,
                       1 + in.byte() % 4, static_cast<std::uint8_t>(2 + in.byte() % 3));
  PhysTool::appendPost(triangles, {0, 0, 0}, 0.01f + 0.03f * in.unit(), 0.05f, 3 + in.byte() % 8, 3);
  PhysTool::MeshOptions options;
  // The cell size falls between 0.03 and 0.13, so small floors still span several cells.
  options.cellSize = 0.03f + 0.1f * in.unit();
  options.headerForm = in.byte() % 3;
  std::vector<std::uint8_t> block;
  std::string error;
  PhysTool::writeMeshBlock(triangles, options, block, error);
  return block;
}

// Puts the mesh on a rigid body in the table's scene and sets material 2's restitution and
// friction from the input. It then drops one ball near the middle, steps two 1/60 s frames, and
// traps if the ball's position, velocity or spin is not finite.
void stepBall(Table& table, Physics::Mesh& mesh, Input& in) {
  Jy::Fp::Transformable node;
  Physics::RigidBody body;
  body.setTransformable(node);
  body.setCollidable(mesh);
  Physics::Scene& scene = table.physicsScene;
  scene.add(body);
  scene.setGravity(Jy::Vector3_float(0.0f, -9.746940f, 1.110523f));
  scene.materials[2].RestitutionCoefficient = in.unit();
  scene.materials[2].StaticFriction = in.unit();
  scene.materials[2].KineticFriction = in.unit();
  Physics::Ball ball;
  // The reach is capped at 1 so that a huge or corrupt bounding radius cannot start the ball far
  // out. The ball starts within half the reach on each side.
  const float reach = std::fmin(mesh.boundingRadius, 1.0f);
  ball.position = Jy::Point3_float((in.unit() - 0.5f) * reach, in.unit() * 0.1f, (in.unit() - 0.5f) * reach);
  ball.velocity = Jy::Vector3_float(in.unit() - 0.5f, -3.0f * in.unit(), in.unit() - 0.5f);
  scene.add(ball);
  for (int frame = 0; frame < 2; ++frame) scene.step(1.0f / 60.0f);
  const auto finite = [](const Jy::Tuple3_float& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
  };
  if (!finite(ball.position) || !finite(ball.velocity) || !finite(ball.angularVelocity)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in{data, size};
  // The first byte picks the record type (kind % 4), and its bit 2 clears hasGeometry. The low bit
  // of the second byte chooses a patched block over a raw one.
  const std::uint8_t kind = in.byte();
  const bool patched = (in.byte() & 1) != 0;
  Table::PhysicsNode description;
  const std::uint32_t types[] = {Table::recordCollisionMesh, Table::recordSphere, Table::recordCurve, 0x1001};
  description.recordType = types[kind % 4];
  description.hasGeometry = (kind & 4) == 0;
  // The radius ranges from -0.02 to 0.18, so byte values 0..25 give a negative radius.
  description.sphereRadius = (in.unit() - 0.1f) * 0.2f;
  Jy::Point3_float points[6];
  // The count is 0..6, which always fits the six-entry points array.
  description.curvePointCount = in.byte() % 7;
  for (std::int32_t i = 0; i < description.curvePointCount; ++i) {
    // A 255 scale byte lifts y up to 1e6, giving far-off curve points.
    points[i] = Jy::Point3_float(in.unit(), in.unit() * (in.byte() == 255 ? 1.0e6f : 1.0f), in.unit());
  }
  description.curvePoints = points;

  std::vector<std::uint8_t> block;
  if (patched) {
    block = description.recordType == Table::recordCollisionMesh
                ? goodMesh(in)
                : PhysTool::writeMaterialBlock(in.byte() % 40 - 4);
    // Each patch takes three bytes: two form a position (taken modulo the block size) and one is
    // an XOR mask. The loop stops when fewer than three bytes remain or the block is empty, so the
    // modulo never divides by zero.
    while (in.size >= 3 && !block.empty()) {
      const std::size_t at = (std::size_t{in.byte()} << 8 | in.byte()) % block.size();
      block[at] ^= in.byte();
    }
  } else {
    block.assign(in.data, in.data + in.size);
  }

  // The block between two marker bytes: the hook must stop on the second.
  std::vector<std::uint8_t> framed;
  framed.push_back(0xA5);
  framed.insert(framed.end(), block.begin(), block.end());
  framed.push_back(0x5A);
  Jy::MemoryInputStream stream(framed.data(), static_cast<std::int32_t>(framed.size()));
  // Skipping the leading marker leaves the stream at position 1, where the block starts.
  stream.fread_u8();
  BlockTable table;
  Jy::Fp::Transformable node;
  const bool ok = table.loadBlock(node, description, static_cast<int>(block.size()), stream);
  // Success or failure, the hook must consume exactly the block. A 40-byte block must leave the
  // position at 41, with the 0x5A marker unread.
  if (stream.getPosition() != static_cast<std::int64_t>(block.size()) + 1) __builtin_trap();
  // A failed load must leave nothing attached in the node's first slot.
  if (!ok && node.appSlots[0] != nullptr) __builtin_trap();

  if (ok && description.recordType == Table::recordCollisionMesh && node.appSlots[0] != nullptr) {
    // The ball's parameters come from a fresh cursor over the whole input, not from the bytes left
    // after patching.
    Input rest{data, size};
    stepBall(table, *static_cast<Physics::Mesh*>(node.appSlots[0]), rest);
  }
  return 0;
}

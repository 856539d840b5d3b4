#pragma once

// The table host, in the form the physics needs so far: the table's physics
// world and the collision shapes and ball guides its models carry. The
// model loader hands every node's application block to `load`, which reads
// the node's physics block and keeps what it makes: meshes and spheres in
// `collidables` (and in the node's first application slot, where bodies and
// sensors find them by node name), guide paths in `ballSplines` (and the
// world). The table deletes them all.
//
// Blocks come in downloaded tables: a block that does not hold together
// fails the model's load with a logged reason, never more.

#include <cstdint>

#include "jy/containers/Array.h"
#include "jy/containers/DynamicArray.h"
#include "jy/core/Tuple.h"
#include "table/physics/Scene.h"

namespace Jy {
class InputStream;
namespace Fp {
class Space;
}
}  // namespace Jy

namespace Physics {
class Collidable;
class BallSpline;
}  // namespace Physics

class Table {
 public:
  // Record types of the nodes that carry physics blocks.
  static constexpr std::uint32_t recordCollisionMesh = 4098;
  static constexpr std::uint32_t recordSphere = 4100;
  static constexpr std::uint32_t recordCurve = 4128;

  // What a block needs of its node besides the block itself.
  struct PhysicsNode {
    std::uint32_t recordType = 0;
    // Set for a sphere node (its radius) and a curve node (its points, in
    // the node's own coordinates).
    bool hasGeometry = false;
    float sphereRadius = 0.0f;
    const Jy::Point3_float* curvePoints = nullptr;
    std::int32_t curvePointCount = 0;
  };

  Physics::Scene physicsScene;
  Jy::DynamicArray<Physics::Collidable*> collidables;
  Jy::DynamicArray<Physics::BallSpline*> ballSplines;

  Table() = default;
  ~Table();
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  // The model loader's hook for one node's application block of `size`
  // bytes: consumes exactly those bytes and leaves the node's first slot
  // holding what was made (null when nothing). False when the block is
  // inconsistent: the model's load fails.
  bool load(Jy::Fp::Space& node, int size, Jy::InputStream& in);
  // The same for a node described explicitly.
  bool loadBlock(Jy::Fp::Space& node, const PhysicsNode& description, int size, Jy::InputStream& in);
  // The node's record type. The geometry of sphere and curve nodes comes
  // from their node classes; a node of either type that carries none fails
  // its block.
  static PhysicsNode describe(const Jy::Fp::Space& node);

  // Why the last block failed, or null.
  const char* loadError() const { return loadError_; }

 private:
  bool fail(const Jy::Fp::Space& node, const char* reason);

  Jy::Array<std::uint8_t> block_;
  const char* loadError_ = nullptr;
};

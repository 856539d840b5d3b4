#include "table/Table.h"

#include "jy/io/InputStream.h"
#include "jy/scene/GuideShapes.h"
#include "jy/scene/Space.h"
#include "table/physics/BallSpline.h"
#include "table/physics/BlockReader.h"
#include "table/physics/Collidable.h"
#include "table/physics/Mesh.h"
#include "table/physics/PhysicsLog.h"

Table::~Table() {
  collidables.deleteAll();
  ballSplines.deleteAll();
}

Table::PhysicsNode Table::describe(const Jy::Fp::Space& node) {
  PhysicsNode description;
  description.recordType = node.typeInfo().id();
  if (description.recordType == Jy::Fp::Transformable_Sphere::typeId) {
    description.hasGeometry = true;
    description.sphereRadius = static_cast<const Jy::Fp::Transformable_Sphere&>(node).radius;
  } else if (description.recordType == Jy::Fp::Transformable_LineStrips3::typeId) {
    // A ball's curve is the node's first strip.
    const auto& strips = static_cast<const Jy::Fp::Transformable_LineStrips3&>(node).strips;
    if (strips.count > 0) {
      description.hasGeometry = true;
      description.curvePoints = strips[0].points.items;
      description.curvePointCount = strips[0].points.count;
    }
  }
  return description;
}

bool Table::load(Jy::Fp::Space& node, int size, Jy::InputStream& in) {
  return loadBlock(node, describe(node), size, in);
}

bool Table::fail(const Jy::Fp::Space& node, const char* reason) {
  loadError_ = reason;
  JY_LOG(Physics::log_physics, Jy::logError, "physics block of node \"%n\" not loaded: %n", node.name,
         reason);
  return false;
}

bool Table::loadBlock(Jy::Fp::Space& node, const PhysicsNode& description, int size, Jy::InputStream& in) {
  node.appSlots[0] = nullptr;
  loadError_ = nullptr;
  if (size == 0) return true;
  if (size < 0) return fail(node, "the block length is negative");
  if (!in.mayHold_(size)) return fail(node, "the block runs past the model");
  block_.allocate(size);
  if (in.read_(block_.items, size) != size) return fail(node, "the block runs past the model");
  Physics::BlockReader reader(block_.items, size);

  if (description.recordType == recordCollisionMesh) {
    Physics::Mesh* mesh = new Physics::Mesh;
    if (!mesh->load(reader) || reader.left() != 0) {
      delete mesh;
      return fail(node, reader.ok() ? "the block is longer than its mesh" : reader.error());
    }
    collidables.add(mesh);
    node.appSlots[0] = mesh;
    return true;
  }

  const std::int32_t material = reader.be_s32();
  if (description.recordType != recordSphere && description.recordType != recordCurve) return true;
  if (!reader.ok() || reader.left() != 0) return fail(node, "the block is not one material word");
  if (material < 0 || material >= Physics::materialCount)
    return fail(node, "the material is outside the table");

  if (description.recordType == recordSphere) {
    if (!description.hasGeometry) return fail(node, "the node has no sphere radius");
    const float radius = description.sphereRadius;
    if (!(radius >= 0.0f && radius <= Physics::maxBlockCoordinate))
      return fail(node, "the sphere radius is unusable");
    Physics::Sphere* sphere = new Physics::Sphere(radius, material);
    collidables.add(sphere);
    node.appSlots[0] = sphere;
    return true;
  }

  // A curve with the "no physics" or "sensor" material guides nothing.
  if (material < Physics::firstSolidMaterial) return true;
  if (!description.hasGeometry) return fail(node, "the node has no curve points");
  for (std::int32_t i = 0; i < description.curvePointCount; ++i) {
    if (!Physics::withinBlockReach(description.curvePoints[i]))
      return fail(node, "a curve point lies out of reach");
  }
  Physics::BallSpline* spline = new Physics::BallSpline;
  if (!spline->setPoints(description.curvePoints, description.curvePointCount)) {
    delete spline;
    return fail(node, "the curve has fewer than two distinct points");
  }
  spline->node = &node;
  spline->material = material;
  spline->name = node.name;
  physicsScene.add(*spline);
  ballSplines.add(spline);
  return true;
}

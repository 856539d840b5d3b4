// The node tree beyond single records: destruction order, ancestor
// visibility, visitor hooks and bounding-sphere hooks, the rectangle's
// segment test, the look-at constraint and the vertex program branch.
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "jy/core/AcyclicVisitor.h"
#include "jy/core/BoundingSphereCalculator.h"
#include "jy/io/InputStream.h"
#include "jy/render/Display.h"
#include "jy/render/Graphics.h"
#include "jy/render/GraphicsContext.h"
#include "jy/scene/Camera.h"
#include "jy/scene/GuideShapes.h"
#include "jy/scene/Model.h"
#include "jy/scene/ModelMeta.h"
#include "jy/scene/TransformableConstraint.h"
#include "jy/scene/TransformableMesh.h"
#include "jy/scene/VertexProgram.h"
#include "tests/jy/scene/ModelTestSupport.h"
#include "tests/support/FatalCatcher.h"
#include "tests/support/GlTestSupport.h"
#include "tests/support/PlainMaterial.h"
#include "tools/jym/RecordBytes.h"

using namespace Jy;
using namespace Jy::Fp;
using JyTool::RecordBytes;

namespace {

// A dependent that notes what it hears.
struct Listener : SpaceDependent {
  std::vector<const Space*> died;
  int changed = 0;
  void spaceChanged() override { ++changed; }
  void spaceDied(Space& space) override { died.push_back(&space); }
};

// The parent is allocated with new so it can be deleted while grand, child and sibling, all on the
// stack, stay alive to be checked.
TEST(NodeTree, DeletingANodeMakesItsChildrenRootsAndTellsItsDependents) {
  auto* parent = new Transformable;
  Transformable grand, child, sibling;
  grand.appendChild(*parent);
  parent->appendChild(child);
  parent->appendChild(sibling);
  parent->localMatrix.m[12] = 5.0f;
  child.localMatrix.m[13] = 2.0f;
  // Before the delete, the child's world X is the parent's 5, so the parent's translation reaches
  // it. After the delete it drops to the child's own 0.
  EXPECT_EQ(child.worldMatrix().m[12], 5.0f);
  Listener first, second;
  parent->dependents.append(first);
  parent->dependents.append(second);

  // Deleting the parent has to do three things: unlink it from grand, turn both children into
  // roots with no siblings, and send one spaceDied to each registered dependent.
  delete parent;
  EXPECT_EQ(grand.firstChild, nullptr);
  for (Transformable* n : {&child, &sibling}) {
    EXPECT_EQ(n->parent, nullptr);
    EXPECT_EQ(n->previousSibling, nullptr);
    EXPECT_EQ(n->nextSibling, nullptr);
    // dirtyAll on every detached child makes its next worldMatrix call recompute without the lost
    // parent. The root check below depends on that.
    EXPECT_EQ(n->dirtyFlags, Space::dirtyAll);
  }
  // A root's world matrix is its local one.
  EXPECT_EQ(child.worldMatrix().m[12], 0.0f);
  EXPECT_EQ(child.worldMatrix().m[13], 2.0f);
  EXPECT_EQ(first.died.size(), 1u);
  EXPECT_EQ(second.died.size(), 1u);
  // first was appended before second, so its next link would point at second if it were still
  // listed. A null next shows the dying parent took it out of the list.
  EXPECT_EQ(first.dependentLinks.next, nullptr);
}

// appendChild stops on two cases: a node that would end up below itself, and a child that already
// has a parent.
TEST(NodeTree, AppendingANodeBelowItselfStops) {
  Transformable a, b;
  a.appendChild(b);
  // a is already b's parent, so putting a below b would close a cycle.
  EXPECT_FATAL(b.appendChild(a));
  Transformable c;
  EXPECT_FATAL(c.appendChild(c));
  Transformable d;
  EXPECT_FATAL(d.appendChild(b));  // b has a parent
}

// childVisible_ answers from the ancestors' visibility only. The node's own flag is left out, as
// the leaf and root checks below show.
TEST(NodeTree, ChildVisibleAnswersWhetherEveryAncestorIsVisible) {
  Transformable root, middle, leaf;
  root.appendChild(middle);
  middle.appendChild(leaf);
  PerspectiveCamera camera;
  EXPECT_TRUE(root.childVisible_(camera, nullptr));
  EXPECT_TRUE(leaf.childVisible_(camera, nullptr));
  leaf.setVisible(false);  // its own flag does not count
  EXPECT_TRUE(leaf.childVisible_(camera, nullptr));
  root.setVisible(false);
  EXPECT_FALSE(leaf.childVisible_(camera, nullptr));
  EXPECT_FALSE(middle.childVisible_(camera, nullptr));
  // root has no ancestors, so it still answers true for itself while it is hidden.
  EXPECT_TRUE(root.childVisible_(camera, nullptr));
}

// A visitor that implements the interfaces it is given.
struct SpaceVisitor : AcyclicVisitor, Space_loadVisitor, Space_saveVisitor {
  // seen records each node handed to load, saveSize or save, in call order, so the test can check
  // both which overload ran and the order.
  std::vector<const Space*> seen;
  void load(Space& node, int, InputStream&) override { seen.push_back(&node); }
  // Each call adds one, so after the test size equals the number of saveSize calls.
  void saveSize(const Space& node, int& size) override {
    seen.push_back(&node);
    size += 1;
  }
  void save(const Space& node, BufferedOutputStream&) override { seen.push_back(&node); }
};

// Adds the Transformable load interface on top of the Space ones. The using-declaration keeps
// SpaceVisitor's Space overload of load from being hidden by this one.
struct TransformVisitor : SpaceVisitor, Transformable_loadVisitor {
  int specific = 0;
  // Counts specific loads without touching seen, so the test can tell which interface the node
  // chose.
  void load(Transformable&, int, InputStream&) override { ++specific; }
  using SpaceVisitor::load;
};

// Implements both the mutable and the const mesh visit. The const one returns the opposite of
// answer, so a result shows which overload accept called.
struct MeshVisitor : AcyclicVisitor, Transformable_Mesh_avisitor, Transformable_Mesh_acvisitor {
  bool answer = true;
  int visits = 0;
  bool visit(Transformable_Mesh&) override {
    ++visits;
    return answer;
  }
  bool visit(const Transformable_Mesh&) override {
    ++visits;
    return !answer;
  }
};

TEST(NodeTree, VisitorsAreAskedForTheMostSpecificInterfaceTheyImplement) {
  Transformable plain;
  Transformable_Mesh mesh;
  MemoryInputStream stream;
  AcyclicVisitor nothing;
  // nothing implements none of the interfaces, so load and accept both report false.
  EXPECT_FALSE(plain.load(1, stream, nothing));
  EXPECT_FALSE(plain.accept(nothing));

  SpaceVisitor general;
  int size = 0;
  EXPECT_TRUE(plain.load(1, stream, general));
  EXPECT_TRUE(plain.saveSize(size, general));
  // This visitor offers nothing more specific for the mesh, so its load falls back to the Space
  // interface and pushes the mesh into seen.
  EXPECT_TRUE(mesh.load(1, stream, general));
  EXPECT_EQ(size, 1);
  // The expected order is plain's load, then plain's saveSize, then mesh's load.
  EXPECT_EQ(general.seen, (std::vector<const Space*>{&plain, &plain, &mesh}));
  // SpaceVisitor has none of the accept interfaces, so plain's accept reports false.
  EXPECT_FALSE(plain.accept(general));

  TransformVisitor specific;
  // plain picks the Transformable interface over the Space one, which is why seen stays empty.
  EXPECT_TRUE(plain.load(1, stream, specific));
  EXPECT_EQ(specific.specific, 1);
  EXPECT_TRUE(specific.seen.empty());

  MeshVisitor meshes;
  // The mutable accept returns answer (true) and the const accept returns !answer (false). With
  // answer then set to false, the mutable accept returns false. That makes three visits in all.
  EXPECT_TRUE(mesh.accept(meshes));
  EXPECT_FALSE(static_cast<const Transformable_Mesh&>(mesh).accept(meshes));
  meshes.answer = false;
  EXPECT_FALSE(mesh.accept(meshes));
  EXPECT_EQ(meshes.visits, 3);
  // plain is not a mesh, so the mesh interfaces do not apply and accept reports false.
  EXPECT_FALSE(plain.accept(meshes));
}

// A guide sphere of radius 3 adds nothing. The fast calculator stays empty, and the two-pass one
// reports radius -1 with no points. A mesh node's add calls are fatal.
TEST(NodeTree, TransformNodesAddNoGeometryAndMeshNodesNone) {
  Transformable_Sphere sphere;
  sphere.radius = 3.0f;
  BoundingSphereCalculator_Fast_float fast;
  BoundingSphereCalculator_Simple_float simple;
  sphere.addTo(fast);
  sphere.addTo_pass1(simple);
  simple.beginPass2();
  sphere.addTo_pass2(simple);
  EXPECT_TRUE(fast.isEmpty());
  EXPECT_EQ(simple.sphere().radius, -1.0f);
  Transformable_Mesh mesh;
  EXPECT_FATAL(mesh.addTo(fast));
  EXPECT_FATAL(mesh.addTo_pass1(simple));
  EXPECT_FATAL(mesh.addTo_pass2(simple));
}

// ---------------------------------------------------------------- rectangle

TEST(Rectangle, SegmentsHitWhereTheyCrossItsPlaneInsideIt) {
  // With the translation below, the rectangle is centred at x = 10 in its local Z = 0 plane. Its
  // half extents are 2 along X and 1 along Y, which the corner and outside cases probe.
  Transformable_MaxRectangle rect;
  rect.length = 2.0f;  // along Y
  rect.width = 4.0f;   // along X
  rect.localMatrix.m[12] = 10.0f;
  struct Case {
    const char* what;
    Point3_float p;
    Vector3_float v;
    float t;
  };
  // t is the fraction of v at which p + t*v meets the rectangle, and 2.0 means no hit. For
  // example, from z = 1 with v.z = -4 the plane is reached at t = 0.25. A segment from z = 2 to z
  // = 1 never reaches it, and a segment lying in the plane crosses nothing.
  const Case cases[] = {
      {"through the centre along Z", {10, 0, 1}, {0, 0, -4}, 0.25f},
      {"from behind", {10, 0, -1}, {0, 0, 2}, 0.5f},
      {"near a corner", {11.9f, 0.9f, 2}, {0, 0, -4}, 0.5f},
      {"stopping short of the plane", {10, 0, 2}, {0, 0, -1}, 2.0f},
      {"outside the width", {12.1f, 0, 1}, {0, 0, -2}, 2.0f},
      {"outside the length", {10, 1.1f, 1}, {0, 0, -2}, 2.0f},
      {"in the plane", {8, 0, 0}, {4, 0, 0}, 2.0f},
  };
  for (const Case& c : cases) EXPECT_NEAR(rect.intersectSegmentMin(c.p, c.v), c.t, 1e-6f) << c.what;

  // Scaled by 2 along X, it is hit twice as far out along X; turned, its
  // plane turns with it.
  rect.localMatrix.m[0] = 2.0f;
  // localMatrix was edited directly, so setDirty is what makes the cached world matrix get
  // recomputed. Without it the old unscaled bounds would apply.
  rect.setDirty(Space::dirtyTransform);
  // The X scale of 2 makes the half-width 4 around x = 10. So x = 13.9 (3.9 out) hits at t = 0.5,
  // and x = 14.1 misses.
  EXPECT_NEAR(rect.intersectSegmentMin({13.9f, 0, 1}, {0, 0, -2}), 0.5f, 1e-6f);
  EXPECT_EQ(rect.intersectSegmentMin({14.1f, 0, 1}, {0, 0, -2}), 2.0f);
  Transformable parent;
  // The parent starts from identity and then has its Y and Z rows and columns swapped. Its
  // translation stays zero, so the rectangle's x = 10 is unchanged.
  parent.localMatrix = Matrix_float::identity;
  // Y and Z swapped: the rectangle now lies in the world's XZ plane.
  parent.localMatrix.m[5] = 0.0f;
  parent.localMatrix.m[6] = 1.0f;
  parent.localMatrix.m[9] = 1.0f;
  parent.localMatrix.m[10] = 0.0f;
  // Once appended, the parent's swap becomes part of the rectangle's world matrix, and its plane
  // becomes world y = 0. A segment from y = 1 down to y = -1 hits at 0.5. One running along Z
  // inside that plane crosses nothing and returns 2.
  parent.appendChild(rect);
  EXPECT_NEAR(rect.intersectSegmentMin({10, 1, 0}, {0, -2, 0}), 0.5f, 1e-6f);
  EXPECT_EQ(rect.intersectSegmentMin({10, 0, 1}, {0, 0, -2}), 2.0f);
}

// ---------------------------------------------------------------- look-at

// An owner with a look-at constraint aiming at target, resolved through a
// meta as a load would.
struct Aimed {
  Transformable owner;
  Transformable target;
  // The constraint is allocated with new and handed to owner by addConstraint. The deletion test
  // below shows that deleting an owner deletes its constraint.
  TransformableConstraint_LookAt* constraint = new TransformableConstraint_LookAt;

  Aimed() {
    ModelMeta meta;
    // ownerPosition 0 and targetPosition 1 refer to the owner and the target by the order in which
    // they were added to this meta.
    meta.addTransformable(owner);
    meta.addSpace(owner);
    meta.addSpace(target);
    constraint->ownerPosition = 0;
    constraint->targetPosition = 1;
    owner.addConstraint(*constraint);
    // resolveReferences turns the two positions into pointers. The meta is local, so all resolving
    // has to happen here in the constructor.
    EXPECT_TRUE(owner.resolveReferences(meta));
  }
  const Matrix_float& aim() {
    // Marking the owner dirty makes the next worldMatrix call run the constraint again against the
    // current positions of owner and target.
    owner.setDirty(Space::dirtyTransform);
    return owner.worldMatrix();
  }
};

// Compares only the upper-left 3x3, reading m as rows of four floats, so translation and the
// fourth column are never checked here.
void expectRows(const Matrix_float& m, std::initializer_list<float> rows) {
  const float* r = rows.begin();
  for (int row = 0; row < 3; ++row) {
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(m.m[4 * row + c], r[3 * row + c], 1e-6f) << row << "," << c;
  }
}

TEST(LookAt, TurnsTheOwnerAwayFromItsTargetKeepingXHorizontal) {
  Aimed a;
  a.owner.localMatrix.m[14] = 5.0f;  // target at the origin, owner on +Z
  // The third row is the owner's Z axis, and it points from the target towards the owner. With the
  // owner on +Z this is identity. On +X, Z becomes (1, 0, 0) and the horizontal X becomes (0, 0,
  // -1).
  expectRows(a.aim(), {1, 0, 0, 0, 1, 0, 0, 0, 1});
  a.owner.localMatrix.m[14] = 0.0f;
  a.owner.localMatrix.m[12] = 3.0f;  // owner on +X: Z axis is +X
  expectRows(a.aim(), {0, 0, -1, 0, 1, 0, 1, 0, 0});
  // Translation and fourth column stay.
  EXPECT_EQ(a.owner.localMatrix.m[12], 3.0f);
  EXPECT_EQ(a.owner.localMatrix.m[15], 1.0f);

  // Straight above the target: X becomes (1, 0, 0).
  a.owner.localMatrix.m[12] = 0.0f;
  a.owner.localMatrix.m[13] = 4.0f;
  // Straight above, Z is +Y and X is taken as (1, 0, 0), so Y completes the frame as (0, 0, -1).
  // Straight below, Z is -Y and Y flips to (0, 0, 1).
  expectRows(a.aim(), {1, 0, 0, 0, 0, -1, 0, 1, 0});
  a.owner.localMatrix.m[13] = -4.0f;
  expectRows(a.aim(), {1, 0, 0, 0, 0, 1, 0, -1, 0});
}

TEST(LookAt, WorksInTheParentsFrameAndLeavesTheMatrixWhenItCannotAim) {
  Aimed a;
  Transformable parent;
  // The parent shifts by -3, so the owner's local x = 3 puts it at world x = 0, where the target
  // sits.
  parent.localMatrix.m[12] = -3.0f;
  parent.appendChild(a.owner);
  a.owner.localMatrix.m[12] = 3.0f;  // at world (0, 0, 0), the target's place
  // Owner and target at one place: no direction, the matrix stays.
  a.owner.localMatrix.m[0] = 2.0f;
  const Matrix_float& m = a.aim();
  EXPECT_EQ(m.m[0], 2.0f);
  // m[0] = 2 stays, so the zero-length direction left the whole matrix untouched, and m[5] was not
  // made NaN.
  EXPECT_FALSE(std::isnan(m.m[5]));

  // The target moves; in the parent's frame the owner still faces away.
  a.target.localMatrix.m[14] = -2.0f;
  a.target.setDirty(Space::dirtyTransform);
  // The target now sits at world z = -2 below an owner at the origin. The direction from target to
  // owner is +Z, which gives identity.
  expectRows(a.aim(), {1, 0, 0, 0, 1, 0, 0, 0, 1});

  // A dead target leaves the matrix as it is.
  auto* target = new Transformable;
  Aimed b;
  b.constraint->setTarget(target);
  b.owner.localMatrix.m[12] = 1.0f;
  expectRows(b.aim(), {0, 0, -1, 0, 1, 0, 1, 0, 0});
  delete target;
  // The target's death clears the constraint's pointer.
  EXPECT_EQ(b.constraint->target, nullptr);
  b.owner.localMatrix.m[12] = 0.0f;
  b.owner.localMatrix.m[14] = 1.0f;
  // An owner on +Z would give identity if the target were alive. The +X rotation from before stays
  // because there is nothing left to aim at.
  expectRows(b.aim(), {0, 0, -1, 0, 1, 0, 1, 0, 0});
}

TEST(LookAt, ConstraintsAimingInACycleDoNotRecurse) {
  Aimed a;
  // The owner aims at itself, then two owners aim at each other.
  a.constraint->setTarget(&a.owner);
  a.owner.localMatrix.m[12] = 1.0f;
  (void)a.aim();
  Aimed b;
  Aimed c;
  // b and c aim at each other, so computing either world matrix involves the other. The NaN check
  // below shows the result is finite.
  b.constraint->setTarget(&c.owner);
  c.constraint->setTarget(&b.owner);
  b.owner.localMatrix.m[12] = 1.0f;
  (void)b.aim();
  EXPECT_FALSE(std::isnan(b.owner.worldMatrix().m[0]));
}

TEST(LookAt, ChangesReachTheOwnerOnlyThroughItsMarksAndDyingLeavesLists) {
  Transformable target;
  // The owner is on the heap so it can be deleted while the target, and the constraint registered
  // with it, are still in use.
  auto* owner = new Transformable;
  ModelMeta meta;
  meta.addTransformable(*owner);
  meta.addSpace(*owner);
  meta.addSpace(target);
  auto* constraint = new TransformableConstraint_LookAt;
  constraint->targetPosition = 1;
  owner->addConstraint(*constraint);
  ASSERT_TRUE(owner->resolveReferences(meta));
  // Resolving registers the constraint as one of the target's dependents. That is the only route
  // by which target changes reach the owner.
  EXPECT_TRUE(target.dependents.contains(*constraint));
  target.localMatrix.m[12] = 1.0f;
  (void)owner->worldMatrix();
  // worldMatrix clears the owner's two lowest dirty bits. The checks below watch just those bits.
  EXPECT_EQ(owner->dirtyFlags & 3u, 0u);
  // Moving the target does not reach the owner by itself.
  target.setDirty(Space::dirtyTransform);
  EXPECT_EQ(owner->dirtyFlags & 3u, 0u);
  constraint->spaceChanged();
  // The constraint's spaceChanged is what sets both low bits on the owner, so the owner's next
  // worldMatrix call aims again.
  EXPECT_EQ(owner->dirtyFlags & 3u, 3u);
  // Deleting the owner deletes its constraint, which leaves the target's
  // list.
  Listener other;
  target.dependents.append(other);
  delete owner;
  // Only other is left, so the constraint removed itself from the target's list when the owner
  // deleted it.
  EXPECT_EQ(target.dependents.first, &other);
  EXPECT_EQ(target.dependents.last, &other);
  // other is destroyed before target, so it has to be unlinked here. Otherwise the target's death
  // would notify a listener that no longer exists.
  target.dependents.remove(other);
}

TEST(LookAt, RecordsResolveByPositionAndCopiesHoldTheSourcePositions) {
  RecordBytes record;
  // The record holds the owner position 2 and then the target position 1, read in that order by
  // the type's registered creator.
  record.u32(2).u32(1);
  MemoryInputStream stream(record.data(), record.size());
  ModelMeta meta;
  std::unique_ptr<TransformableConstraint> constraint(
      TransformableConstraint_LookAt::staticTypeInfo().creator<TransformableConstraint_creator>()->create(
          stream, meta));
  ASSERT_NE(constraint, nullptr);
  auto& lookAt = static_cast<TransformableConstraint_LookAt&>(*constraint);
  EXPECT_EQ(lookAt.ownerPosition, 2u);
  EXPECT_EQ(lookAt.targetPosition, 1u);
  Transformable nodes[3];
  // The meta is still empty, so positions 2 and 1 cannot resolve.
  EXPECT_FALSE(lookAt.resolveReferences(meta));
  // Each node is added both as a space and as a transformable, so position i means nodes[i] in
  // either list.
  for (Transformable& n : nodes) {
    meta.addSpace(n);
    meta.addTransformable(n);
  }
  ASSERT_TRUE(lookAt.resolveReferences(meta));
  EXPECT_EQ(lookAt.owner, &nodes[2]);
  EXPECT_EQ(lookAt.target, &nodes[1]);
  ModelMeta target;
  // A clone into a different meta keeps both positions but leaves owner unset, to be resolved
  // against that meta later.
  std::unique_ptr<TransformableConstraint> copy(lookAt.clone(meta, target));
  EXPECT_EQ(static_cast<TransformableConstraint_LookAt&>(*copy).targetPosition, 1u);
  EXPECT_EQ(copy->ownerPosition, 2u);
  EXPECT_EQ(copy->owner, nullptr);
  // Aiming at nothing, there is no position to copy.
  lookAt.setTarget(nullptr);
  // With no target there is no position to copy, so clone is fatal. The delete covers a clone that
  // returns.
  EXPECT_FATAL(delete lookAt.clone(meta, target));
  constraint.reset();
  // Once the constraint is gone, nothing is left in the old target's dependents list.
  EXPECT_TRUE(nodes[1].dependents.isEmpty());

  RecordBytes cut;
  // A record carrying only the owner position is cut short, so create returns null.
  cut.u32(2);
  MemoryInputStream cutStream(cut.data(), cut.size());
  EXPECT_EQ(
      TransformableConstraint_LookAt::staticTypeInfo().creator<TransformableConstraint_creator>()->create(
          cutStream, meta),
      nullptr);
}

// ---------------------------------------------------------------- vertex programs

TEST(VertexProgram, EveryKindReadsItsParameterAndNoneRuns) {
  // The headless 4x4 surface and installed window exist so that Display, GraphicsContext and
  // Graphics can be built for run.
  auto surface = HostTest::makeCurrentHeadless(4, 4);
  ASSERT_TRUE(surface);
  HostTest::InstalledWindow window(surface.get());
  Display display(DisplayConfig{4, 4});
  GraphicsContext context(display);
  Graphics graphics(context);
  VerteXX vertex;
  for (unsigned int id : {0xF001u, 0xF002u, 0xF003u}) {
    const TypeInfo* entry = VertexProgram::staticTypeInfo().find(id);
    ASSERT_NE(entry, nullptr) << std::hex << id;
    RecordBytes record;
    // Each kind reads exactly one u32, which the stream position of 4 confirms. run is fatal for
    // every kind, and an empty stream makes create fail.
    record.u32(0xA0000000u | id);
    MemoryInputStream stream(record.data(), record.size());
    std::unique_ptr<VertexProgram> program(entry->creator<VertexProgram_creator>()->create(stream));
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(&program->typeInfo(), entry);
    EXPECT_EQ(stream.getPosition(), 4);
    EXPECT_FATAL(program->run(graphics, vertex));
    MemoryInputStream empty;
    EXPECT_EQ(entry->creator<VertexProgram_creator>()->create(empty), nullptr);
  }
  EXPECT_EQ(VertexProgram::staticTypeInfo().id(), 0xF000u);
  MemoryInputStream stream;
  // The base type's creator also returns null on an empty stream.
  EXPECT_EQ(VertexProgram::staticTypeInfo().creator<VertexProgram_creator>()->create(stream), nullptr);
  EXPECT_STREQ(VertexProgram::staticTypeInfo().find(0xF003)->name(), "VertexProgram_CartoonPush");
}

}  // namespace

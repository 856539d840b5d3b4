// Animatable slots: the base refuses every value type, scene nodes take
// visibility, transform nodes their transform slots, and every change reaches
// the world matrices and visibility of the subtree.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "jy/core/Matrix.h"
#include "jy/scene/Animatable.h"
#include "jy/scene/ModelMeta.h"
#include "jy/scene/Skeleton.h"
#include "jy/scene/Space.h"
#include "tests/jy/scene/SceneTestSupport.h"
#include "tests/support/FatalCatcher.h"

namespace {

using Jy::Matrix_float;
using Jy::Fp::Space;
using Jy::Fp::Transformable;

// Derives from the base with nothing overridden, so every call below reaches the base Animatable's
// own behaviour.
class BareAnimatable : public Jy::Animatable {};

// The base answers every value setter, the 3x3 and 3x4 setters, the category and the name with a
// fatal stop; only forwarding works.
TEST(Animatable, BaseRefusesEveryValueTypeAndIdentity) {
  BareAnimatable a;
  const Matrix_float m = Matrix_float::identity;
  const float twelve[12] = {};
  EXPECT_FATAL(a.animatableSet(0, true));
  EXPECT_FATAL(a.animatableSet(0, 1.0f));
  EXPECT_FATAL(a.animatableSet(0, Jy::Point3_float(1, 2, 3)));
  EXPECT_FATAL(a.animatableSet(0, Jy::Quaternion_float(0, 0, 0, 1)));
  EXPECT_FATAL(a.animatableSet(0, Jy::Scale3_float(1, 1, 1)));
  EXPECT_FATAL(a.animatableSet(0, m));
  EXPECT_FATAL(a.animatableSet_3x3(0, m));
  EXPECT_FATAL(a.animatableSet_3x4(0, twelve));
  EXPECT_FATAL(a.animatableCategory());
  EXPECT_FATAL(a.animatableName());
  // The slot goes in by reference, and the base must return itself without rewriting it, so 7
  // comes back as 7.
  int slot = 7;
  EXPECT_EQ(a.animatableForward(slot), &a);
  EXPECT_EQ(slot, 7);
}

TEST(Animatable, NodesAreFoundBySpaceCategoryAndTheirNameHandle) {
  Transformable node(Jy::PureString("flipper"));
  EXPECT_EQ(node.animatableCategory(), 0x200000u);
  EXPECT_EQ(*node.animatableName(), Jy::IString(Jy::PureString("flipper")));
  // Comparing the chars as well as the strings checks that the name handle shares its characters
  // with a fresh IString of the same text, not just equal text.
  EXPECT_EQ(node.animatableName()->chars, Jy::IString(Jy::PureString("flipper")).chars);
  EXPECT_EQ(node.typeInfo().id(), 0x1001u);
  EXPECT_TRUE(node.isInstanceOf(Space::staticTypeInfo()));
}

TEST(Animatable, FloatVisibilityNeedsMoreThanHalf) {
  struct Case {
    float value;
    bool visible;
  };
  // Exactly 0.5 is hidden and the very next float above it is visible. NaN is hidden because every
  // comparison with NaN is false.
  const Case cases[] = {{0.5f, false},
                        {0.50001f, true},
                        {std::nextafter(0.5f, 1.0f), true},
                        {1.0f, true},
                        {0.0f, false},
                        {-3.0f, false},
                        {std::numeric_limits<float>::quiet_NaN(), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // A transform node takes visibility on float slot 16 ...
    Transformable node;
    // Setting the opposite flag first makes the float setter actually change visibility; a setter
    // that did nothing would otherwise still pass half the cases.
    node.animatableSet(Transformable::slotVisibility, !c.visible);
    node.animatableSet(Transformable::slotVisibility, c.value);
    EXPECT_EQ(node.visible, c.visible);
    EXPECT_EQ(node.isVisible(), c.visible);
    // ... a plain node on any slot.
    Jy::Fp::Joint joint;
    // A Joint is the plain node here: slot 123 means nothing to it, and the float still sets
    // visibility.
    joint.animatableSet(123, !c.visible);
    joint.animatableSet(123, c.value);
    EXPECT_EQ(joint.visible, c.visible);
  }
}

TEST(Animatable, FlagSetterSetsVisibilityOnAnySlot) {
  Transformable node;
  // On a transform node a bool goes to visibility even on slot 0, which as a float slot is
  // translation x.
  node.animatableSet(0, false);
  EXPECT_FALSE(node.visible);
  // Translation is untouched by a flag on slot 0.
  EXPECT_EQ(node.localMatrix.m[12], 0.0f);
  node.animatableSet(99, true);
  EXPECT_TRUE(node.visible);
}

// Elements 1 to 16, so each expected value shows which element a setter wrote and which it kept.
Matrix_float numbered() {
  Matrix_float m;
  for (int i = 0; i < 16; ++i) m.m[i] = static_cast<float>(i + 1);
  return m;
}

TEST(Animatable, TransformSlotsWriteTheLocalMatrix) {
  struct Case {
    const char* name;
    void (*set)(Transformable&);
    float expected[16];
  };
  // Rows of four: m[0..3], m[4..7] and m[8..11] are the axis rows, and m[12..14] is the
  // translation. Scale (2,3,-1) gives (1,2,3,4)*2 = 2,4,6,8, then (5..8)*3 = 15,18,21,24, then
  // (9..12)*-1. Quaternion (0,0,0,2) puts its square length 4 on the diagonal. The 3x4 array fills
  // three rows of three, then m[12..14], keeping m[3], m[7], m[11] and m[15].
  const Case cases[] = {
      {"translation x",
       [](Transformable& n) { n.animatableSet(0, 9.0f); },
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 9, 14, 15, 16}},
      {"translation y",
       [](Transformable& n) { n.animatableSet(1, 9.0f); },
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 9, 15, 16}},
      {"translation z",
       [](Transformable& n) { n.animatableSet(2, 9.0f); },
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 9, 16}},
      {"unused float slot",
       [](Transformable& n) { n.animatableSet(5, 9.0f); },
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
      {"point",
       [](Transformable& n) { n.animatableSet(3, Jy::Point3_float(-1, -2, -3)); },
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, -1, -2, -3, 16}},
      {"scale multiplies whole axis rows",
       [](Transformable& n) { n.animatableSet(0, Jy::Scale3_float(2, 3, -1)); },
       {2, 4, 6, 8, 15, 18, 21, 24, -9, -10, -11, -12, 13, 14, 15, 16}},
      {"quaternion: a quarter turn about z, other elements kept",
       [](Transformable& n) {
         const float h = std::sqrt(0.5f);
         n.animatableSet(0, Jy::Quaternion_float(0, 0, h, h));
       },
       {0, 1, 0, 4, -1, 0, 0, 8, 0, 0, 1, 12, 13, 14, 15, 16}},
      {"quaternion is not normalised: its square length scales",
       [](Transformable& n) { n.animatableSet(0, Jy::Quaternion_float(0, 0, 0, 2)); },
       {4, 0, 0, 4, 0, 4, 0, 8, 0, 0, 4, 12, 13, 14, 15, 16}},
      {"matrix",
       [](Transformable& n) { n.animatableSet(0, Matrix_float::identity); },
       {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
      {"3x3 block only",
       [](Transformable& n) { n.animatableSet_3x3(0, Matrix_float::identity); },
       {1, 0, 0, 4, 0, 1, 0, 8, 0, 0, 1, 12, 13, 14, 15, 16}},
      {"3x4: axis rows then translation",
       [](Transformable& n) {
         const float v[12] = {-1, -2, -3, -4, -5, -6, -7, -8, -9, -10, -11, -12};
         n.animatableSet_3x4(0, v);
       },
       {-1, -2, -3, 4, -4, -5, -6, 8, -7, -8, -9, 12, -10, -11, -12, 16}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Transformable node;
    node.localMatrix = numbered();
    c.set(node);
    // The tolerance absorbs the rounding of sqrt(0.5) in the quarter-turn case; every other case
    // is exact.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(node.localMatrix.m[i], c.expected[i], 1e-6f) << i;
  }
}

TEST(Animatable, ScaleAfterRotationGivesTheScaledRotationEveryFrame) {
  // What a transform channel does per frame: rotation, then scale. Doing it
  // twice must not compound the scale.
  Transformable node;
  // The rotation rewrites the 3x3 block from the quaternion, and the scale then multiplies those
  // rows. Each frame therefore starts from identity and yields 2, 3, 4; compounding would give 4,
  // 9, 16 on the second frame.
  for (int frame = 0; frame < 2; ++frame) {
    node.animatableSet(0, Jy::Quaternion_float(0, 0, 0, 1));
    node.animatableSet(0, Jy::Scale3_float(2, 3, 4));
  }
  EXPECT_EQ(node.localMatrix.m[0], 2.0f);
  EXPECT_EQ(node.localMatrix.m[5], 3.0f);
  EXPECT_EQ(node.localMatrix.m[10], 4.0f);
}

TEST(Animatable, AnimatedTransformReachesTheSubtreesWorldMatrices) {
  Transformable parent;
  Transformable child;
  Transformable grandchild;
  parent.appendChild(child);
  child.appendChild(grandchild);
  child.localMatrix.m[12] = 1.0f;
  grandchild.localMatrix.m[13] = 2.0f;
  // Before any animation, the grandchild's world translation is x = 1 from the child and y = 2
  // from itself.
  EXPECT_EQ(grandchild.worldMatrix().m[12], 1.0f);
  EXPECT_EQ(grandchild.worldMatrix().m[13], 2.0f);

  // Parent x = 10 plus the child's 1 gives 11. The parent's own set must mark the whole subtree
  // stale.
  parent.animatableSet(Transformable::slotTranslationX, 10.0f);
  EXPECT_EQ(grandchild.worldMatrix().m[12], 11.0f);
  // A second change while the subtree is still stale reaches it as well.
  parent.animatableSet(Transformable::slotTranslationX, 20.0f);
  // The point overwrites all three translations. Parent (20,5,0) plus the combined offsets (1,2)
  // gives 21 and 7.
  parent.animatableSet(0, Jy::Point3_float(20, 5, 0));
  EXPECT_EQ(grandchild.worldMatrix().m[12], 21.0f);
  EXPECT_EQ(grandchild.worldMatrix().m[13], 7.0f);

  // A quarter turn of the parent about z turns the child's offset.
  const float h = std::sqrt(0.5f);
  // The turn maps the combined offset (1,2) to (-2,1), which added to the parent's (20,5) gives
  // (18,6). m[15] must stay exactly 1.
  parent.animatableSet(0, Jy::Quaternion_float(0, 0, h, h));
  const Matrix_float& w = grandchild.worldMatrix();
  EXPECT_NEAR(w.m[12], 20.0f - 2.0f, 1e-5f);
  EXPECT_NEAR(w.m[13], 5.0f + 1.0f, 1e-5f);
  EXPECT_EQ(w.m[15], 1.0f);
}

TEST(Animatable, RootWorldMatrixIsTheLocalMatrixExactly) {
  Transformable root;
  root.localMatrix = numbered();
  // Forcing a recompute with dirtyAll; the exact comparison even on m[3] = 4 and m[15] = 16 shows
  // a root's world matrix is its local matrix copied unchanged.
  root.setDirty(Space::dirtyAll);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(root.worldMatrix().m[i], static_cast<float>(i + 1));
}

TEST(Animatable, HidingAParentHidesTheSubtreeOnly) {
  Transformable parent;
  Transformable child;
  parent.appendChild(child);
  // isVisible combines the node's own flag with its ancestors'. The child's own visible flag stays
  // true while the parent hides it.
  EXPECT_TRUE(child.isVisible());
  parent.animatableSet(Transformable::slotVisibility, 0.0f);
  EXPECT_FALSE(child.isVisible());
  EXPECT_TRUE(child.visible);
  parent.animatableSet(Transformable::slotVisibility, 1.0f);
  EXPECT_TRUE(child.isVisible());
}

TEST(Animatable, SetWorldMatrixUnderAParent) {
  Transformable parent;
  Transformable child;
  parent.appendChild(child);
  // Scale then translation gives the parent a world matrix of scale 2 with translation (1,2,3).
  parent.animatableSet(0, Jy::Scale3_float(2, 2, 2));
  parent.animatableSet(0, Jy::Point3_float(1, 2, 3));
  child.localMatrix.m[12] = 5.0f;
  Matrix_float wanted = Matrix_float::identity;
  wanted.m[12] = -4.0f;
  wanted.m[13] = 8.0f;
  // Local = inverse parent applied to wanted: ((-4,8,0)-(1,2,3))/2 = (-2.5,3,-1.5), and scale 1/2
  // = 0.5. The child's earlier local x = 5 plays no part.
  child.setWorldMatrix(wanted);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(child.worldMatrix().m[i], wanted.m[i], 1e-5f) << i;
  EXPECT_NEAR(child.localMatrix.m[0], 0.5f, 1e-6f);
  EXPECT_NEAR(child.localMatrix.m[12], -2.5f, 1e-6f);
}

// A body putting a turned node somewhere and back, under a root that has
// not moved (a table's), leaves the node's matrix as it was, bit for bit.
TEST(Animatable, SetWorldMatrixAndBackRestoresATurnedNodeExactly) {
  Transformable parent;
  Transformable child;
  parent.appendChild(child);
  const float c = std::cos(0.4f), s = std::sin(0.4f);
  // A turn of 0.4 about y with a translation, under an identity root parent.
  child.localMatrix = Matrix_float{{c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0, 0.17f, 0.0f, 0.9f, 1}};
  const Matrix_float local = child.localMatrix;
  const Matrix_float world = child.worldMatrix();
  Matrix_float shaken = world;
  shaken.m[13] += 0.003f;
  child.setWorldMatrix(shaken);
  // Checks that the shaken set really moved the node, so the exact restore below is not trivial.
  EXPECT_NE(child.worldMatrix().m[13], world.m[13]);
  child.setWorldMatrix(world);
  // Exact equality, not near: under an identity parent the round trip must not lose a bit.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(child.localMatrix.m[i], local.m[i]) << i;
}

TEST(Animatable, RemoveAndDestroyKeepTheLinksWhole) {
  Transformable parent;
  auto* a = new Transformable;
  Transformable b;
  Transformable c;
  parent.appendChild(*a);
  parent.appendChild(b);
  parent.appendChild(c);
  // remove joins a and c directly and clears b's parent.
  b.remove();
  EXPECT_EQ(a->nextSibling, &c);
  EXPECT_EQ(c.previousSibling, a);
  EXPECT_EQ(b.parent, nullptr);
  // Deleting a child unlinks it, so c becomes both first and last child with no previous sibling.
  delete a;
  EXPECT_EQ(parent.firstChild, &c);
  EXPECT_EQ(parent.lastChild, &c);
  EXPECT_EQ(c.previousSibling, nullptr);
  // A child whose parent goes becomes a root that sees only its own matrix.
  auto* p = new Transformable;
  Transformable orphan;
  p->appendChild(orphan);
  p->localMatrix.m[12] = 3.0f;
  orphan.localMatrix.m[12] = 1.0f;
  EXPECT_EQ(orphan.worldMatrix().m[12], 4.0f);
  // Deleting the parent clears the child's parent pointer, so the world x drops from 3+1 = 4 to
  // its own 1.
  delete p;
  EXPECT_EQ(orphan.parent, nullptr);
  EXPECT_EQ(orphan.worldMatrix().m[12], 1.0f);
}

TEST(Animatable, RegistrationAppendsToTheMetaTables) {
  Jy::ModelMeta meta;
  Transformable t;
  Jy::Fp::Joint joint;
  SceneTest::RecordingAnimatable material(Jy::Animatable::categoryEffectMaterial, "m");
  t.addTo(meta);
  joint.addTo(meta);
  // The qualified call skips any override in RecordingAnimatable, so the base registration is what
  // gets counted.
  material.Jy::Animatable::addTo(meta);
  // The transform node lands in all three tables, the material only in animatables, and the joint
  // in none of the three.
  ASSERT_EQ(meta.animatables.count, 2);
  EXPECT_EQ(meta.animatables.items[0], &t);
  EXPECT_EQ(meta.animatables.items[1], &material);
  ASSERT_EQ(meta.spaces.count, 1);
  ASSERT_EQ(meta.transformables.count, 1);
  EXPECT_EQ(meta.transformables.items[0], &t);
}

}  // namespace

/*
 * Tests the skeleton shared by joint nodes. Each joint node names a skeleton record and a joint in
 * it. Loading links the node's local matrix into the skeleton's locals array, and the skeleton
 * derives its joint and vertex matrices lazily under staleness flags. Writes reach the skeleton
 * through animatable slots where slot / 4 picks the joint, either set directly or forwarded from a
 * joint node's slot 0. Animations bind to those slots and drop channels that fall past the joints.
 * Malformed records fail the load, and copies of a model get skeletons of their own. The update
 * test uses a GL fixture because updateOn takes a context.
 */
#include "jy/scene/Skeleton.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jy/scene/Animation.h"
#include "jy/scene/Model.h"
#include "jy/scene/ModelMeta.h"
#include "tests/jy/render/GlFixture.h"
#include "tests/jy/scene/ModelTestSupport.h"
#include "tests/support/FatalCatcher.h"
#include "tools/jya/JyaWriter.h"
#include "tools/jym/JymWriter.h"

namespace {

using Jy::Matrix_float;
using Jy::Fp::Joint;
using Jy::Fp::Model;
using Jy::Fp::Skeleton;
using JyTool::Node;

using SceneTest::translation;

// A chain of joints, each one unit along x from its parent, with the
// inverse bind pose moving the model back by the joint's bind position.
JyTool::Skeleton chain(int n) {
  JyTool::Skeleton s;
  for (int i = 0; i < n; ++i) {
    // Joint i's bind position is (i, 0, 0), and its inverse bind of -i cancels it. In the bind
    // pose every vertex matrix is then the root's transform; for example, joint 2 goes from (2, 5,
    // 0) to (0, 5, 0).
    JyTool::SkeletonJoint j;
    j.local = i == 0 ? translation(0, 0, 0) : translation(1, 0, 0);
    j.inverseBind = translation(-static_cast<float>(i), 0, 0);
    // Joint 0 names itself as parent and still loads; the spoil cases below show that the other
    // joints must have a parent before them.
    j.parent = i == 0 ? 0 : static_cast<std::uint32_t>(i - 1);
    s.joints.push_back(j);
  }
  return s;
}

// A root placed at (0, 5, 0) with joints 0..n-1 of skeleton 0 as nested
// children named j0, j1, ...
JyTool::ModelFile chainModel(int n) {
  JyTool::ModelFile file;
  file.components.push_back(JyTool::Component::skeletonCollection({chain(n)}));
  file.root = SceneTest::named("root");
  file.root.local = translation(0, 5, 0);
  Node* parent = &file.root;
  for (int i = 0; i < n; ++i) {
    Node joint = Node::joint(0, static_cast<std::uint32_t>(i));
    joint.name = "j" + std::to_string(i);
    // emplace_back returns the new child, so each joint nests under the one before it. The next
    // push goes into that child's own vector, which keeps the pointer valid.
    parent = &parent->children.emplace_back(std::move(joint));
  }
  return file;
}

// The cast assumes the named node is a Joint.
Joint& jointNamed(Model& model, const char* name) { return static_cast<Joint&>(model.getSpaceByName(name)); }

class SkeletonTest : public ::testing::Test {
 protected:
  void SetUp() override { Jy::TypeInfo::update(); }
};

// GlFixture supplies the context that Skeleton::updateOn takes.
class SkeletonUpdateTest : public JyTest::GlFixture {
 protected:
  void SetUp() override {
    JyTest::GlFixture::SetUp();
    Jy::TypeInfo::update();
  }
};

TEST_F(SkeletonTest, JointsFollowTheirSkeletonAndItsParentNode) {
  Model model;
  ASSERT_TRUE(SceneTest::loadModel(model, chainModel(3)));
  Joint& j2 = jointNamed(model, "j2");
  Skeleton& skeleton = *j2.skeleton();
  EXPECT_EQ(skeleton.nJoints(), 3);
  EXPECT_EQ(skeleton.joints.items[2], &j2);
  // The joint node reads its local matrix straight from the skeleton's locals, so skeleton writes
  // move the node.
  EXPECT_EQ(j2.localMatrixPointer, &skeleton.locals.items[2].matrix);
  // Joint 0 hangs below the root at (0, 5, 0); each joint adds one along x.
  EXPECT_EQ(j2.worldMatrix().translation(), (Jy::Point3_float{2, 5, 0}));
  // A joint is no transform node; the skeleton is the last animatable,
  // after the nodes.
  EXPECT_EQ(model.transformables.count, 1);
  EXPECT_EQ(model.animatables.items[model.animatables.count - 1], &skeleton);
  // The vertex matrix of a joint is inverse bind x joint matrix: the bind
  // pose maps to the root's offset.
  const Matrix_float& v = skeleton.currentVertexMatrices().items[2];
  EXPECT_EQ(v.translation(), (Jy::Point3_float{0, 5, 0}));
  // Reading the current vertex matrices cleared both staleness flags.
  EXPECT_EQ(skeleton.staleness & (Skeleton::staleJointMatrices | Skeleton::staleVertexMatrices), 0u);

  // Moving the root makes the skeleton stale through the joints below it.
  static_cast<Jy::Fp::Transformable*>(model.root)->animatableSet(1, 7.0f);
  EXPECT_NE(skeleton.staleness & Skeleton::staleJointMatrices, 0u);
  EXPECT_EQ(j2.worldMatrix().translation(), (Jy::Point3_float{2, 7, 0}));
}

TEST_F(SkeletonTest, SlotsAddressJointSlotDividedByFour) {
  Model model;
  ASSERT_TRUE(SceneTest::loadModel(model, chainModel(4)));
  Skeleton& skeleton = *jointNamed(model, "j0").skeleton();
  // Used only by the 3 x 4 case. Its four triples land in m[0..2], m[4..6], m[8..10] and
  // m[12..14], with m[3], m[7] and m[11] set to 0 and m[15] to 1; for example, e[3] = -1 goes to
  // m[4].
  const float rows[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 4, 5, 6};
  struct Case {
    const char* what;
    void (*set)(Skeleton&, const float*);
    int joint;
    std::array<float, 16> expected;
  };
  // Slot / 4 picks the joint and slot % 4 picks a float's place: 13 sets joint 3's m[13] and 7
  // sets joint 1's m[15]. Slots 8, 6 and 2 pick joints 2, 1 and 0.
  const Case cases[] = {
      {"float 13 sets translation y of joint 3",
       [](Skeleton& s, const float*) { s.animatableSet(13, 2.5f); },
       3,
       {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2.5f, 0, 1}},
      {"float 7 sets the fourth value of joint 1's translation row",
       [](Skeleton& s, const float*) { s.animatableSet(7, 3.0f); },
       1,
       {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 3}},
      {"quaternion turns joint 2 a quarter about z, keeping the translation",
       [](Skeleton& s, const float*) {
         // The quaternion replaces the rotation part only, so joint 2 keeps its translation (1, 0,
         // 0).
         s.animatableSet(8, Jy::Quaternion_float{0, 0, 0.70710678f, 0.70710678f});
       },
       2,
       {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1}},
      {"matrix replaces joint 1",
       [](Skeleton& s, const float*) {
         s.animatableSet(6, Matrix_float{{2, 0, 0, 9, 0, 2, 0, 0, 0, 0, 2, 0, 3, 3, 3, 1}});
       },
       1,
       {2, 0, 0, 9, 0, 2, 0, 0, 0, 0, 2, 0, 3, 3, 3, 1}},
      {"3 x 4 sets the rows of joint 0 and the fourth column",
       [](Skeleton& s, const float* e) { s.animatableSet_3x4(2, e); },
       0,
       {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::array<float, 16>> before;
    for (const Skeleton::Local& l : skeleton.locals) {
      std::array<float, 16> m{};
      for (int k = 0; k < 16; ++k) m[k] = l.matrix.m[k];
      before.push_back(m);
    }
    // Clearing staleness first lets the check that follows show that this write set both low bits
    // again.
    skeleton.currentVertexMatrices();
    c.set(skeleton, rows);
    EXPECT_EQ(skeleton.staleness & 3u, 3u);
    for (int j = 0; j < skeleton.nJoints(); ++j) {
      for (int k = 0; k < 16; ++k) {
        const float expected = j == c.joint ? c.expected[k] : before[j][k];
        EXPECT_NEAR(skeleton.locals.items[j].matrix.m[k], expected, 1e-6f)
            << "joint " << j << " element " << k;
      }
    }
  }
  // A slot outside the joints reaches no joint.
  EXPECT_FALSE(skeleton.animatableAccepts(16));
  EXPECT_FALSE(skeleton.animatableAccepts(-1));
  EXPECT_TRUE(skeleton.animatableAccepts(15));
  EXPECT_FATAL(skeleton.animatableSet(16, 1.0f));
  // Value kinds a skeleton does not take, and its name, stop the program.
  EXPECT_FATAL(skeleton.animatableSet(0, true));
  EXPECT_FATAL(skeleton.animatableSet(0, Jy::Point3_float{0, 0, 0}));
  EXPECT_FATAL(skeleton.animatableName());
  // The skeleton's category is all ones, and asking for its name is fatal.
  EXPECT_EQ(skeleton.animatableCategory(), 0xFFFFFFFFu);
}

TEST_F(SkeletonUpdateTest, UpdateRecomputesOnlyWhatIsStale) {
  Model model;
  ASSERT_TRUE(SceneTest::loadModel(model, chainModel(2)));
  Skeleton& skeleton = *jointNamed(model, "j1").skeleton();
  skeleton.updateOn(*context);
  // Joint 1 goes from world (1, 5, 0) through an inverse bind of -1 to (0, 5, 0).
  EXPECT_EQ(skeleton.vertexMatrices.items[1].translation(), (Jy::Point3_float{0, 5, 0}));
  // A value planted in the derived sets survives an update without writes...
  skeleton.vertexMatrices.items[1].m[12] = 42.0f;
  skeleton.updateOn(*context);
  // Without a write the skeleton is not stale, so the update leaves the planted 42 alone.
  EXPECT_EQ(skeleton.vertexMatrices.items[1].m[12], 42.0f);
  // ...and a write makes the next update recompute both sets.
  skeleton.animatableSet(4, 0.5f);
  skeleton.updateOn(*context);
  EXPECT_EQ(skeleton.vertexMatrices.items[1].translation(), (Jy::Point3_float{-0.5f, 5, 0}));
  EXPECT_EQ(skeleton.jointMatrices.items[1].translation(), (Jy::Point3_float{0.5f, 5, 0}));
}

TEST_F(SkeletonTest, AJointWithoutParentNodeUsesItsLocalMatrixWhole) {
  JyTool::ModelFile file;
  JyTool::Skeleton one;
  // A skeleton with a single joint, whose scaled matrix keeps 0.5 at m[3].
  one.joints.push_back({translation(0, -1, 0), {2, 0, 0, 0.5f, 0, 2, 0, 0, 0, 0, 2, 0, 1, 1, 1, 1}, 7});
  file.components.push_back(JyTool::Component::skeletonCollection({one}));
  file.root = Node::joint(0, 0);
  Model model;
  ASSERT_TRUE(SceneTest::loadModel(model, file));
  Skeleton& skeleton = *static_cast<Joint*>(model.root)->skeleton();
  // Computes the derived sets directly, without a context.
  skeleton.calculateVertexMatrices_();
  // The fourth column is copied as stored; the vertex matrix is the affine
  // product, whose fourth column is (0, 0, 0, 1).
  EXPECT_EQ(skeleton.jointMatrices.items[0].m[3], 0.5f);
  // y is the -1 translation scaled by 2 to -2, plus the 1 from the scaled matrix, giving -1; x and
  // z get only the 1.
  const float expected[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, -1, 1, 1};
  for (int k = 0; k < 16; ++k) EXPECT_EQ(skeleton.vertexMatrices.items[0].m[k], expected[k]) << k;
}

TEST_F(SkeletonTest, JointSlotZeroForwardsToTheSkeletonAndOutsideSlotsAreDropped) {
  Model model;
  ASSERT_TRUE(SceneTest::loadModel(model, chainModel(3)));
  Joint& j2 = jointNamed(model, "j2");
  int slot = 0;
  EXPECT_EQ(j2.animatableForward(slot), j2.skeleton().get());
  // Joint 2's slot 0 forwards to skeleton slot 2 · 4 = 8.
  EXPECT_EQ(slot, 8);
  slot = 5;
  // Other slots are not forwarded; the joint itself keeps slot 5.
  EXPECT_EQ(j2.animatableForward(slot), &j2);
  EXPECT_EQ(slot, 5);

  JyaWriter::Animation description;
  description.length = 1;
  description.rate = 1;
  // As the first test shows, the skeleton is the model's last animatable.
  const auto skeletonIndex = static_cast<std::uint32_t>(model.animatables.count - 1);
  description.nodes.push_back(JyaWriter::Node::byName(0x200000, "j2", 0, JyaWriter::listFloat({{0, 3}})));
  // Slot 11 is joint 2 at place 3 and is kept.
  description.nodes.push_back(JyaWriter::Node::byIndex(skeletonIndex, 11, JyaWriter::listFloat({{0, 1}})));
  // Joint 3 does not exist: both channels are dropped.
  description.nodes.push_back(JyaWriter::Node::byIndex(skeletonIndex, 12, JyaWriter::listFloat({{0, 1}})));
  // Slots 12 and -1 fall outside the three joints' slots 0 to 11; each is dropped with one log
  // message.
  description.nodes.push_back(JyaWriter::Node::byIndex(skeletonIndex, -1, JyaWriter::listFloat({{0, 1}})));
  Jy::Fp::Animation animation;
  SceneTest::loadAnimation(animation, description);
  Jy::Fp::AnimationInstance instance;
  SceneTest::LogCapture log(Jy::log_jy);
  EXPECT_TRUE(model.createAnimationInstance(animation, instance));
  ASSERT_EQ(instance.nodes.count, 2);
  EXPECT_EQ(instance.nodes.items[0].animatable, j2.skeleton().get());
  EXPECT_EQ(instance.nodes.items[0].slot, 8);
  EXPECT_EQ(instance.nodes.items[1].slot, 11);
  EXPECT_EQ(log.messages.size(), 2u);
}

TEST_F(SkeletonTest, RecordsThatWouldWriteOutsideTheSkeletonFailTheLoad) {
  struct Case {
    const char* what;
    void (*spoil)(JyTool::ModelFile&);
  };
  const Case cases[] = {
      {"parent equal to its own joint",
       [](JyTool::ModelFile& f) {
         JyTool::Skeleton s = chain(3);
         s.joints[2].parent = 2;
         f.components = {JyTool::Component::skeletonCollection({s})};
       }},
      {"parent after its joint",
       [](JyTool::ModelFile& f) {
         JyTool::Skeleton s = chain(3);
         s.joints[1].parent = 2;
         f.components = {JyTool::Component::skeletonCollection({s})};
       }},
      {"joint index outside the skeleton", [](JyTool::ModelFile& f) { f.root.children[0].jointIndex = 3; }},
      {"skeleton index outside the collection", [](JyTool::ModelFile& f) { f.root.children[0].word = 1; }},
      {"no skeleton collection", [](JyTool::ModelFile& f) { f.components.clear(); }},
      {"joint count beyond the bytes left",
       [](JyTool::ModelFile& f) {
         JyTool::RecordBytes body;
         // One skeleton, whose joint count needs far more bytes than the record has.
         body.u32(1).u32(0x01000000);
         f.components = {JyTool::Component::other(JyTool::typeSkeletonCollection, body.bytes)};
       }},
      {"skeleton count beyond the bytes left",
       [](JyTool::ModelFile& f) {
         JyTool::RecordBytes body;
         // A skeleton count far larger than the empty rest of the body.
         body.u32(0x40000000);
         f.components = {JyTool::Component::other(JyTool::typeSkeletonCollection, body.bytes)};
       }},
  };
  Model good;
  // The unspoilt file loads, so each failure below comes from its spoil.
  ASSERT_TRUE(SceneTest::loadModel(good, chainModel(3)));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case spoils a fresh file.
    JyTool::ModelFile file = chainModel(3);
    c.spoil(file);
    Model model;
    EXPECT_FALSE(SceneTest::loadModel(model, file));
  }
}

TEST_F(SkeletonTest, CopiesOfAModelHaveTheirOwnSkeletons) {
  JyTool::ModelFile file = chainModel(2);
  // A second skeleton that only the second joint chain names.
  file.components[0] = JyTool::Component::skeletonCollection({chain(2), chain(3)});
  // k2 names joint 2 of skeleton 1, whose joints 0 and 1 have no nodes.
  Node other = Node::joint(1, 2);
  other.name = "k2";
  file.root.children.push_back(other);
  Model source;
  ASSERT_TRUE(SceneTest::loadModel(source, file));
  Model copy;
  source.copyTo(copy, Jy::Fp::Space::cloneShareName, false);
  Joint& j1 = jointNamed(copy, "j1");
  Joint& k2 = jointNamed(copy, "k2");
  EXPECT_NE(j1.skeleton().get(), jointNamed(source, "j1").skeleton().get());
  EXPECT_NE(k2.skeleton().get(), jointNamed(source, "k2").skeleton().get());
  // Joints of one skeleton in the copy still share it.
  EXPECT_EQ(jointNamed(copy, "j0").skeleton().get(), j1.skeleton().get());
  EXPECT_EQ(k2.skeleton()->nJoints(), 3);
  EXPECT_EQ(k2.skeleton()->joints.items[2], &k2);
  EXPECT_EQ(k2.localMatrixPointer, &k2.skeleton()->locals.items[2].matrix);
  // Writing the copy leaves the source alone.
  k2.skeleton()->animatableSet(8, 9.0f);
  EXPECT_EQ(jointNamed(source, "k2").skeleton()->locals.items[2].matrix.m[12], 1.0f);
  // x is 0 + 1 + 9 through joints 0, 1 and 2; the root's y of 5 does not enter.
  EXPECT_EQ(k2.worldMatrix().translation(), (Jy::Point3_float{10, 0, 0}));
  // Both skeletons are animatables of the copy.
  int skeletons = 0;
  // Counts the copy's animatables that are one of the two skeletons.
  for (Jy::Animatable* a : copy.animatables)
    skeletons += a == j1.skeleton().get() || a == k2.skeleton().get();
  EXPECT_EQ(skeletons, 2);
}

}  // namespace

// The animated spring on the demo table: the node "spring" in the top left
// corner, its face towards the top of the table, shown by spring.jya, which
// pulls it back 3 cm towards the player at position 1; a real ball rests on
// its face.

#include "rvn/mechanics/VXAnimatedSpring.h"

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "jy/io/InputStream.h"
#include "jy/scene/Space.h"
#include "rvn/mechanics/ManualAnimationController.h"
#include "table/AnimatedSpring.h"
#include "table/AnimationPlayer.h"
#include "tests/jy/core/RecordingOutputStream.h"
#include "tests/rvn/mechanics/ToyRec.h"
#include "tools/demotable/DemoTable.h"

namespace {

using MechanismsTest::Table;

constexpr float kDt = 1.0f / 60.0f;

struct Sprung {
  std::unique_ptr<Table> t;
  VXAnimatedSpring* spring = nullptr;

  explicit Sprung(const std::vector<std::string>& more = {},
                  const std::vector<std::pair<std::string, std::string>>& extra = {}) {
    ToyTest::RegisterToyTypes();
    std::vector<std::pair<std::string, std::string>> objects = {{"anim", "Animation"},
                                                                {"spring", "AnimatedSpring"}};
    objects.insert(objects.end(), extra.begin(), extra.end());
    std::vector<std::string> lines = {"anim.Animation = \"spring\"", "spring.geometry = \"spring\"",
                                      "spring.mecha = anim"};
    lines.insert(lines.end(), more.begin(), more.end());
    t = std::make_unique<Table>(objects, lines);
    if (!t->Ok()) return;
    spring = t->Get<VXAnimatedSpring>("spring");
    t->StartGame();
    t->Put(0, t->NodeAt("spring_rest"), {0, 0, 0});
    t->Frames(2);
  }
  AnimatedSpring& Body() { return *spring->GetBody(); }
  void Target(float position) { t->Call<float>("spring", "setTargetPosition", position); }
  // Pulls the spring all the way back and lets the ball roll after it.
  void Cock() {
    Target(1.0f);
    t->Frames(90);
  }
  // The spring node's offset along its own X axis (0 at rest, -3 cm fully
  // back).
  float Shown() {
    return static_cast<Jy::Fp::Transformable&>(t->Host().tableModel.getSpaceByName(Jy::PureString("spring")))
        .localMatrix.m[12];
  }
};

TEST(AnimatedSpringTest, TheDefaultsAndTheSlotsWriteBothPropertyAndBody) {
  Sprung g;
  ASSERT_TRUE(g.t->Ok()) << g.t->error;
  EXPECT_EQ(g.spring->strength, 4.0f);
  EXPECT_EQ(g.spring->accleration, 16.0f);
  EXPECT_EQ(g.Body().strength, 4.0f);
  EXPECT_EQ(g.Body().acceleration, 16.0f);
  EXPECT_EQ(g.Body().position, 0.0f);
  g.t->Call<float>("spring", "setStrength", 6.0f);
  g.t->Call<float>("spring", "setAcceleration", 9.0f);
  EXPECT_EQ(g.spring->strength, 6.0f);
  EXPECT_EQ(g.spring->accleration, 9.0f);
  EXPECT_EQ(g.Body().strength, 6.0f);
  EXPECT_EQ(g.Body().acceleration, 9.0f);
}

TEST(AnimatedSpringTest, ALoweredTargetFallsAtTheAccelerationAndThrowsTheBallUpTheTable) {
  Sprung g;
  ASSERT_TRUE(g.t->Ok()) << g.t->error;
  g.Cock();
  EXPECT_EQ(g.Body().position, 1.0f);
  EXPECT_NEAR(g.Shown(), -DemoTable::springPullBack, 1e-5f);
  // The ball followed the face back and rests on it.
  const float restZ = g.t->Ball().position.z;
  EXPECT_NEAR(restZ, DemoTable::springFace + DemoTable::springPullBack - 0.0135f, 2e-3f);
  EXPECT_NEAR(g.t->Ball().velocity.z, 0.0f, 0.05f);

  g.Target(0.0f);
  g.t->Frame();
  // One frame of fall from rest: 1 - a t² / 2, the kick speed sqrt(a) s t.
  EXPECT_NEAR(g.Body().position, 1.0f - 0.5f * 16.0f * kDt * kDt, 1e-4f);
  EXPECT_NEAR(g.Body().fallSpeed, 16.0f * kDt, 1e-4f);
  EXPECT_NEAR(g.Body().springSpeed, 4.0f * 4.0f * kDt, 1e-4f);
  // Along the node's X axis: up the table.
  EXPECT_NEAR(g.Body().velocity.z, -g.Body().springSpeed, 1e-5f);
  EXPECT_NEAR(g.Body().velocity.x, 0.0f, 1e-5f);
  const float second = g.Body().springSpeed;
  g.t->Frame();
  EXPECT_GT(g.Body().springSpeed, second);

  float fastest = 0.0f;
  float highest = restZ;
  for (int i = 0; i < 40; ++i) {
    g.t->Frame();
    fastest = std::min(fastest, g.t->Ball().velocity.z);
    highest = std::min(highest, g.t->Ball().position.z);
  }
  // Landed on the target, and the kick speed cleared.
  EXPECT_EQ(g.Body().position, 0.0f);
  EXPECT_EQ(g.Body().springSpeed, 0.0f);
  EXPECT_NEAR(g.Shown(), 0.0f, 1e-5f);
  // Thrown up the table, well past where the spring's face came to rest.
  EXPECT_LT(fastest, -0.5f);
  EXPECT_LT(highest, DemoTable::springFace - 0.05f);
}

TEST(AnimatedSpringTest, RaisingTheTargetMidFallStopsItAtOnceWithoutAKick) {
  Sprung g;
  ASSERT_TRUE(g.t->Ok()) << g.t->error;
  g.Cock();
  g.Target(0.0f);
  g.t->Frames(5);
  ASSERT_GT(g.Body().springSpeed, 0.0f);
  ASSERT_LT(g.Body().position, 0.97f);
  g.Target(0.97f);
  EXPECT_EQ(g.Body().position, 0.97f);
  EXPECT_EQ(g.Body().springSpeed, 0.0f);
  EXPECT_EQ(g.Body().fallSpeed, 0.0f);
  EXPECT_EQ(g.Body().velocity, Jy::Vector3_float(0.0f, 0.0f, 0.0f));
  g.t->Frames(3);
  EXPECT_EQ(g.Body().position, 0.97f);
  EXPECT_EQ(g.Body().springSpeed, 0.0f);
  EXPECT_NEAR(g.Shown(), -0.97f * DemoTable::springPullBack, 1e-5f);
  // A target equal to the position changes nothing else.
  g.Target(0.97f);
  g.t->Frame();
  EXPECT_EQ(g.Body().position, 0.97f);
  EXPECT_EQ(g.Body().springSpeed, 0.0f);
}

TEST(AnimatedSpringTest, SetStrengthActsFromTheNextSubstepOfAFall) {
  Sprung g;
  ASSERT_TRUE(g.t->Ok()) << g.t->error;
  g.Cock();
  g.Target(0.0f);
  g.t->Frame();
  const float first = g.Body().springSpeed;
  g.t->Call<float>("spring", "setStrength", 8.0f);
  g.t->Frame();
  // Twice the strength adds twice the speed in the same time.
  EXPECT_NEAR(g.Body().springSpeed - first, 2.0f * first, 1e-4f);
}

TEST(AnimatedSpringTest, ATableResetLeavesTheSpringWhereItIs) {
  Sprung g;
  ASSERT_TRUE(g.t->Ok()) << g.t->error;
  g.Cock();
  g.Target(0.5f);
  g.t->Frames(30);
  ASSERT_EQ(g.Body().position, 0.5f);
  g.t->table->Reset();
  g.t->Frame();
  EXPECT_EQ(g.Body().position, 0.5f);
  EXPECT_EQ(g.Body().targetPosition, 0.5f);
  EXPECT_NEAR(g.Shown(), -0.5f * DemoTable::springPullBack, 1e-5f);
}

TEST(AnimatedSpringTest, ALoadedPhysicsStateShowsTheLoadedPosition) {
  Sprung g;
  ASSERT_TRUE(g.t->Ok()) << g.t->error;
  g.Cock();
  g.Target(0.0f);
  g.t->Frames(4);
  const float position = g.Body().position;
  const float kick = g.Body().springSpeed;
  JyTest::RecordingOutputStream out;
  g.t->Host().physicsScene.saveState(out);
  g.t->Frames(40);
  ASSERT_EQ(g.Body().position, 0.0f);
  Jy::MemoryInputStream in(reinterpret_cast<const std::uint8_t*>(out.bytes.data()),
                           static_cast<std::int32_t>(out.bytes.size()));
  ASSERT_TRUE(g.t->Host().physicsScene.loadState(in));
  EXPECT_EQ(g.Body().position, position);
  EXPECT_EQ(g.Body().springSpeed, kick);
  EXPECT_EQ(g.Body().targetPosition, 0.0f);
  // Shown at once, before any step.
  EXPECT_NEAR(g.Shown(), -position * DemoTable::springPullBack, 1e-5f);
  // The whole animation (one second long) is set to the same time.
  EXPECT_NEAR(g.t->Get<VXAnimation>("anim")->GetPlayer()->time(), position, 1e-5f);
}

TEST(AnimatedSpringTest, SpringsThatCannotShowTheirPositionAreRefused) {
  struct Case {
    std::vector<std::string> lines;
    std::string error;
  };
  const Case cases[] = {
      {{"spring.mecha = None"}, "has no \"mecha\""},
      // Not an "Animation": the reference is refused and stays unset.
      {{"spring.mecha = other"}, "has no \"mecha\""},
      {{"anim.Animation = \"toy_positions\""}, "does not move its node \"spring\""},
      {{"spring.geometry = \"nowhere\""}, "no node \"nowhere\""},
  };
  for (const Case& c : cases) {
    Sprung g(c.lines, {{"other", "MechanismsRec"}});
    EXPECT_NE(g.t->error.find(c.error), std::string::npos) << c.lines[0] << ": " << g.t->error;
  }
}

}  // namespace

// Binding a ball to its model: the required "ball" node, the optional
// shadow and centre, and the first 32 particle emitters held quiet.

#include "table/Ball.h"

#include <gtest/gtest.h>

#include <vector>

#include "jy/io/InputStream.h"
#include "jy/scene/EffectElementParticleEmitter.h"
#include "jy/scene/Space.h"
#include "table/ModelRepository.h"
#include "tests/support/FatalCatcher.h"
#include "tools/demotable/DemoTable.h"

namespace {

// Writes the model file to bytes and loads them from memory under the name "ball.jym".
bool loadInto(RModel& model, const JyTool::ModelFile& file) {
  const std::vector<std::uint8_t> bytes = JyTool::writeModel(file);
  Jy::MemoryInputStream in(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  return model.loadWithHeader(Jy::PureString("ball.jym"), in, nullptr, nullptr);
}

TEST(BallModel, TheFirst32EmittersInWalkOrderAreTakenAndHeldQuiet) {
  RModel model;
  // 34 emitters is two more than the ball's slots.
  ASSERT_TRUE(loadInto(model, DemoTable::ballModel(34)));
  Ball ball;
  // setModel binds the ball to the model and to its "ball", "shadow" and "center" nodes.
  ASSERT_TRUE(ball.setModel(model));
  EXPECT_EQ(ball.model, &model);
  EXPECT_EQ(ball.ballNode, model.findSpaceByName(Jy::PureString("ball")));
  EXPECT_EQ(ball.shadowNode, model.findSpaceByName(Jy::PureString("shadow")));
  EXPECT_EQ(ball.centerNode, model.findSpaceByName(Jy::PureString("center")));
  // The emitters are the root's children after the named nodes.
  const Jy::Fp::Space* child = model.findSpaceByName(Jy::PureString("center"))->nextSibling;
  for (std::int32_t i = 0; i < Physics::Ball::particleSlotCount; ++i, child = child->nextSibling) {
    auto* emitter = static_cast<NodeEmitter*>(ball.particleSlots[i].emitter);
    ASSERT_NE(emitter, nullptr) << i;
    EXPECT_EQ(&emitter->node(), child) << i;
    // Each taken slot gets the threshold 1.0e15, and its emitter is stopped.
    EXPECT_EQ(ball.particleSlots[i].threshold, 1.0e15f);
    const Jy::Fp::ParticleEmitter* particles = emitter->node().emitter();
    ASSERT_NE(particles, nullptr);
    EXPECT_NE(particles->flags & Jy::Fp::ParticleEmitter::flagEmissionStopped, 0u) << i;
  }
  // The two left over are not touched.
  const Jy::Fp::ParticleEmitter* left =
      static_cast<const Jy::Fp::EffectElement_ParticleEmitter&>(*child).emitter();
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(left->flags & Jy::Fp::ParticleEmitter::flagEmissionStopped, 0u);
}

TEST(BallModel, ShadowAndCentreAreOptionalTheBallNodeIsNot) {
  // Only the light its material names and the ball.
  JyTool::ModelFile bare = DemoTable::ballModel(0);
  // Erasing from index 2 keeps only the root's first two children.
  bare.root.children.erase(bare.root.children.begin() + 2, bare.root.children.end());
  RModel model;
  ASSERT_TRUE(loadInto(model, bare));
  Ball ball;
  ASSERT_TRUE(ball.setModel(model));
  EXPECT_EQ(ball.shadowNode, nullptr);
  EXPECT_EQ(ball.centerNode, nullptr);
  // With no emitters in the model, the first slot stays empty.
  EXPECT_EQ(ball.particleSlots[0].emitter, nullptr);

  // Renaming "ball" leaves the model without its required node.
  bare.root.children[1].name = "marble";
  RModel nameless;
  ASSERT_TRUE(loadInto(nameless, bare));
  Ball other;
  // Passed false, setModel reports the failure and binds nothing; with the default argument the
  // same model is fatal.
  EXPECT_FALSE(other.setModel(nameless, false));
  EXPECT_EQ(other.model, nullptr);
  EXPECT_FATAL(other.setModel(nameless));
}

TEST(BallModel, AnEmitterRunsOnlyWhileTheBallAsks) {
  RModel model;
  ASSERT_TRUE(loadInto(model, DemoTable::ballModel(1)));
  Ball ball;
  ASSERT_TRUE(ball.setModel(model));
  auto& emitter = static_cast<NodeEmitter&>(*ball.particleSlots[0].emitter);
  const Jy::Fp::ParticleEmitter* particles = emitter.node().emitter();
  ASSERT_NE(particles, nullptr);
  // emitFor does not start a stopped emitter.
  emitter.emitFor(0.1f);
  EXPECT_NE(particles->flags & Jy::Fp::ParticleEmitter::flagEmissionStopped, 0u);
  Jy::Matrix_float local = Jy::Matrix_float::identity;
  local.m[12] = 0.5f;
  // restartAt moves the emitter to the matrix, clears its live particles and lets it emit again.
  emitter.restartAt(local);
  EXPECT_EQ(emitter.localMatrix().m[12], 0.5f);
  EXPECT_EQ(emitter.liveParticleCount(), 0);
  EXPECT_EQ(particles->flags & Jy::Fp::ParticleEmitter::flagEmissionStopped, 0u);
  EXPECT_TRUE(emitter.name() == Jy::PureString("trail"));
}

}  // namespace

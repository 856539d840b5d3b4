// The balls' sounds and effects against the real sound manager's voices:
// which hit of a frame plays, the three hit voices of a ball, the rolling
// voice and its hold, the volume laws, the ball-pair sound lists, and the
// particle effects at contacts and impacts.

#include <gtest/gtest.h>

#include <cmath>

#include "jy/io/FileSystem_General.h"
#include "sound/SfxManager.h"
#include "table/physics/Scene.h"
#include "tests/sound/support/TestWaves.h"
#include "tests/support/MemoryFileSystem.h"
#include "tests/table/physics/PhysicsTestSupport.h"

namespace {

using PhysicsTest::RecordingEmitter;
using PhysicsTest::World;

constexpr float h = 0.0012f;

class BallSounds : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = Jy::fileSystem;
    Jy::fileSystem = &files;
    if (!sfxManager.isInitialized()) sfxManager.initialize(44, 6, 4);
    // Ten seconds each: nothing ends while a test runs.
    for (const char* name : {"hitA", "hitB", "roll", "rollOther"}) {
      files.files[std::string(name) + ".wav"] = SoundTest::wavBytes(441000);
    }
    hitA = sfxManager.loadWave("hitA", files, 1);
    hitB = sfxManager.loadWave("hitB", files, 1);
    roll = sfxManager.loadWave("roll", files, 1);
    rollOther = sfxManager.loadWave("rollOther", files, 1);
    ASSERT_GE(hitA, 0);
    ASSERT_GE(rollOther, 0);
    for (int m = 2; m <= 3; ++m) {
      Physics::MaterialProperties& p = w.scene.materials[m];
      p.RestitutionCoefficient = 0.5f;
      p.setSfxVelocities(0.1f, 2.1f);
      p.SfxMinVolume = 0.2f;
      p.contactSounds[0] = m == 2 ? hitA : hitB;
      p.contactSoundCount = 1;
    }
    ball = &w.ball({0.0f, 0.0135f, 0.0f});
    wall = &w.body(PhysicsTest::floorQuad(-0.1f, -0.1f, 0.1f, 0.1f));
  }
  void TearDown() override {
    w.balls.clear();
    for (Sfx s : {hitA, hitB, roll, rollOther}) sfxManager.destroyWave(s);
    sfxManager.process(0.0f);
    Jy::fileSystem = saved;
  }

  // A contact of the ball on the floor at the origin, approaching at vn, on `material`.
  Physics::Contact contact(float vn, std::int32_t material, const Jy::Vector3_float& along = {0, 0, 0}) {
    return PhysicsTest::contactAt(*ball, *wall, {0, 0, 0}, {0, -1, 0}, Jy::Vector3_float(0, -vn, 0) + along,
                                  material);
  }
  void hit(float vn, std::int32_t material, float e = 1.0f) {
    Physics::Contact c = contact(vn, material);
    Physics::resolveStaticContact(*wall, w.scene, c, h, e);
  }
  // The sound manager's node of a ball voice, or null.
  static const SfxManager::SourceVoiceNode* nodeOf(const SfxInstance& voice) { return voice.get(); }

  AppTest::MemoryFileSystem files;
  Jy::FileSystem* saved = nullptr;
  World w;
  Physics::Ball* ball = nullptr;
  Physics::RigidBody* wall = nullptr;
  Sfx hitA = -1, hitB = -1, roll = -1, rollOther = -1;
};

TEST_F(BallSounds, HitVolumeGrowsWithSpeedFromTheMinimumVolume) {
  struct Case {
    float minVelocity, maxVelocity, minVolume, vn, volume;
  };
  const Case cases[] = {
      {0.1f, 2.1f, 0.2f, 1.1f, 0.7f},  // halfway up the range
      {0.1f, 2.1f, 0.2f, 5.0f, 1.0f},  // limited to full volume
      {0.5f, 0.5f, 0.3f, 2.0f, 0.3f},  // no range: the minimum volume
      {0.5f, 0.5f, 1.7f, 2.0f, 1.0f},  // which is limited too
      {0.1f, 2.1f, 0.2f, 0.1f, 0.0f},  // not above the minimum speed: silent
  };
  for (const Case& c : cases) {
    w.scene.materials[2].setSfxVelocities(c.minVelocity, c.maxVelocity);
    w.scene.materials[2].SfxMinVolume = c.minVolume;
    w.scene.preSfx();
    hit(c.vn, 2);
    EXPECT_FLOAT_EQ(ball->collisionRequest.volume, c.volume) << c.vn;
    EXPECT_EQ(ball->collisionRequest.sound, c.volume > 0.0f ? hitA : -1);
  }
}

TEST_F(BallSounds, LouderOfTwoHitsPlaysAndTheContactPassIsSilent) {
  w.scene.preSfx();
  hit(0.6f, 2);
  hit(1.6f, 3);
  hit(1.0f, 2);
  hit(3.0f, 2, 0.0f);  // the contact pass never sounds
  EXPECT_EQ(ball->collisionRequest.sound, hitB);
  EXPECT_FLOAT_EQ(ball->collisionRequest.volume, 0.95f);
  w.scene.postSfx();
  const SfxManager::SourceVoiceNode* played = nodeOf(ball->collisionVoices[0].voice);
  ASSERT_NE(played, nullptr);
  EXPECT_EQ(played->sfx, hitB);
  EXPECT_EQ(played->type, SfxManager::typePhysicalEffects);
  EXPECT_FLOAT_EQ(played->volume, 0.95f);
  EXPECT_TRUE(played->voice.isPlaying());
  EXPECT_TRUE(ball->collisionVoices[1].voice.isEmpty());
  EXPECT_TRUE(ball->collisionVoices[2].voice.isEmpty());
  // A frame without hits plays nothing new.
  w.scene.preSfx();
  w.scene.postSfx();
  EXPECT_TRUE(ball->collisionVoices[1].voice.isEmpty());
}

TEST_F(BallSounds, FourthHitReplacesTheQuietestStartedVoice) {
  const float speeds[] = {1.1f, 0.5f, 1.7f};  // volumes 0.7, 0.4, 1.0
  for (float vn : speeds) {
    w.scene.preSfx();
    hit(vn, 2);
    w.scene.postSfx();
  }
  SfxManager::SourceVoiceNode* quietest = ball->collisionVoices[1].voice.get();
  ASSERT_NE(quietest, nullptr);
  EXPECT_FLOAT_EQ(ball->collisionVoices[1].volume, 0.4f);
  w.scene.preSfx();
  hit(0.9f, 3);
  w.scene.postSfx();
  EXPECT_FALSE(quietest->voice.isPlaying() && quietest->sfx == hitA) << "the quietest voice was stopped";
  EXPECT_EQ(ball->collisionVoices[1].voice->sfx, hitB);
  EXPECT_FLOAT_EQ(ball->collisionVoices[1].volume, 0.6f);
  EXPECT_FLOAT_EQ(ball->collisionVoices[0].volume, 0.7f);
  EXPECT_FLOAT_EQ(ball->collisionVoices[2].volume, 1.0f);
}

TEST_F(BallSounds, RollingVoiceFadesToTheRequestAndHoldsForTheDecayCounter) {
  Physics::MaterialProperties& m = w.scene.materials[2];
  m.RollingSfx = roll;
  m.RollingSfxVelocityDotNormalMax = 0.05f;
  m.RollingSfxContactNormalYMax = -0.5f;
  m.RollingSfxMinVelocity = 0.1f;
  m.RollingSfxVolumeDelta = 0.5f;
  m.RollingSfxMaxVolume = 0.8f;
  m.RollingSfxPitchMultiplier = 0.2f;
  m.RollingSfxPitchOffset = -0.5f;
  m.RollingSfxDecayCounter = 3;

  struct Case {
    float sliding, volume, pitch;
  };
  // volume = min((s − 0.1)·0.5, 0.8); pitch = min(s·0.2 − 0.5, 0).
  const Case cases[] = {{0.9f, 0.4f, -0.32f}, {2.5f, 0.8f, 0.0f}, {4.0f, 0.8f, 0.0f}};
  for (const Case& c : cases) {
    w.scene.preSfx();
    Physics::Contact contactOnFloor = contact(0.01f, 2, Jy::Vector3_float(c.sliding, 0, 0));
    Physics::resolveStaticContact(*wall, w.scene, contactOnFloor, h, 0.0f);
    EXPECT_EQ(ball->rollingHoldCounter, 3);
    w.scene.postSfx();
    const SfxManager::SourceVoiceNode* node = nodeOf(ball->rollingVoice);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->sfx, roll);
    EXPECT_TRUE(node->voice.isPlaying());
    EXPECT_NEAR(node->targetVolume, c.volume, 1e-6f) << c.sliding;
    EXPECT_FLOAT_EQ(node->pitch, c.pitch);
    EXPECT_EQ(node->fadeSpeed, 25.0f);
    EXPECT_FALSE(node->stopAtTarget);
  }
  // A slow slide or a contact pressing in hard is no rolling.
  w.scene.preSfx();
  ball->rollingHoldCounter = 0;
  Physics::Contact slow = contact(0.01f, 2, Jy::Vector3_float(0.05f, 0, 0));
  Physics::resolveStaticContact(*wall, w.scene, slow, h, 0.0f);
  Physics::Contact hard = contact(0.5f, 2, Jy::Vector3_float(1.0f, 0, 0));
  Physics::resolveStaticContact(*wall, w.scene, hard, h, 0.0f);
  EXPECT_EQ(ball->rollingRequest.sound, -1);
  EXPECT_EQ(ball->rollingHoldCounter, 0);

  // Off the surface: held for three substeps, then stopped.
  SfxManager::SourceVoiceNode* node = ball->rollingVoice.get();
  ball->rollingHoldCounter = 3;
  for (int substep = 0; substep < 3; ++substep) {
    w.scene.postSfx();
    EXPECT_TRUE(node->voice.isPlaying()) << substep;
    w.scene.processA(h);
  }
  EXPECT_EQ(ball->rollingHoldCounter, 0);
  w.scene.processA(h);
  EXPECT_EQ(ball->rollingHoldCounter, 0) << "never below 0";
  w.scene.postSfx();
  EXPECT_TRUE(ball->rollingVoice.isEmpty());
  EXPECT_FALSE(node->voice.isPlaying());
}

TEST_F(BallSounds, AnotherRollingSoundRestartsTheVoiceAndPhysicsOffSilencesIt) {
  for (Sfx s : {roll, rollOther}) {
    w.scene.preSfx();
    ball->rollingRequest = {s, 0.1f, 0.5f, 0.0f};
    w.scene.postSfx();
    ASSERT_FALSE(ball->rollingVoice.isEmpty());
    EXPECT_EQ(ball->rollingVoice->sfx, s);
    EXPECT_EQ(ball->rollingVoice->volume, 0.0f) << "starts silent and fades in";
  }
  SfxManager::SourceVoiceNode* node = ball->rollingVoice.get();
  ball->physicsOn = false;
  w.scene.postSfx();
  EXPECT_TRUE(ball->rollingVoice.isEmpty());
  EXPECT_FALSE(node->voice.isPlaying());
}

TEST_F(BallSounds, BallPairHitsSoundOnTheQuieterBall) {
  Physics::Ball& other = w.ball({0.0265f, 0.0135f, 0.0f});
  other.material = 1;
  EXPECT_TRUE(w.scene.addBallSfx(0, 1, hitA));
  Physics::BallPairProperties& pair = w.scene.ballPairs[0 + 4 * 1];
  // No range: the pair's minimum volume, where a division would give infinity.
  for (Physics::BallPairProperties* p : {&pair, &w.scene.ballPairs[1 + 4 * 0]}) {
    p->SfxMinVelocity = p->SfxMaxVelocity = 0.2f;
    p->SfxMinVolume = 0.35f;
  }
  w.scene.preSfx();
  ball->collisionRequest.volume = 0.1f;  // as if it had a quiet hit already
  ball->position = ball->previousPosition = Jy::Point3_float(0, 0.0135f, 0);
  other.position = other.previousPosition = Jy::Point3_float(0.026f, 0.0135f, 0);
  ball->velocity = Jy::Vector3_float(1.0f, 0, 0);
  other.velocity = Jy::Vector3_float(0, 0, 0);
  ball->needsCheck = other.needsCheck = true;
  w.scene.makeClean();
  ASSERT_TRUE(w.scene.doIteration(h, 1.0f));
  EXPECT_EQ(other.collisionRequest.sound, hitA);
  EXPECT_FLOAT_EQ(other.collisionRequest.volume, 0.35f);
  EXPECT_EQ(other.collisionRequest.position, Jy::Point3_float(0.026f, 0.0135f, 0)) << "where it was hit";
  EXPECT_FLOAT_EQ(ball->collisionRequest.volume, 0.1f);
}

TEST(BallPairSounds, AddAndRemoveKeepBothEntries) {
  Physics::Scene scene;
  const auto count = [&](int a, int b) { return scene.ballPairs[a + 4 * b].soundCount; };
  EXPECT_TRUE(scene.addBallSfx(1, 2, 7));
  EXPECT_TRUE(scene.addBallSfx(3, 3, 9));
  EXPECT_EQ(count(2, 1), 1);
  EXPECT_EQ(count(1, 2), 1);
  EXPECT_EQ(count(3, 3), 1) << "once when the materials are the same";
  EXPECT_FALSE(scene.addBallSfx(4, 0, 7));
  EXPECT_FALSE(scene.addBallSfx(0, -1, 7));
  for (int i = 1; i < Physics::maxContactSounds; ++i) EXPECT_TRUE(scene.addBallSfx(1, 2, 100 + i));
  EXPECT_FALSE(scene.addBallSfx(2, 1, 5)) << "an entry holds sixteen";
  EXPECT_EQ(count(1, 2), 16);
  EXPECT_TRUE(scene.removeBallSfx(2, 1, 7));
  EXPECT_EQ(count(2, 1), 15);
  EXPECT_EQ(count(1, 2), 15);
  EXPECT_EQ(scene.ballPairs[2 + 4 * 1].sounds[0], 101);
  EXPECT_FALSE(scene.removeBallSfx(2, 1, 7));
  EXPECT_TRUE(scene.removeBallSfx(3, 3, 9));
  EXPECT_EQ(count(3, 3), 0);
}

TEST_F(BallSounds, ContactEffectEmitsAlongTheRelativeVelocity) {
  RecordingEmitter sparks;
  ball->materialFxSlots[2].emitter = &sparks;
  ball->materialFxSlots[2].threshold = 0.5f;
  hit(0.3f, 2);  // slower than the threshold
  EXPECT_TRUE(sparks.emitted.empty());
  Physics::Contact c = contact(1.0f, 2);
  Physics::resolveStaticContact(*wall, w.scene, c, h, 1.0f);
  ASSERT_EQ(sparks.emitted.size(), 1u);
  EXPECT_EQ(sparks.emitted[0], h);
  const Jy::Matrix_float& f = sparks.frames[0];
  // Looking along −y from the contact point: an orthonormal frame there.
  EXPECT_EQ(f.axisZ(), Jy::Vector3_float(0, -1, 0));
  EXPECT_EQ(f.translation(), c.point);
  EXPECT_NEAR(Jy::dot(f.axisX(), f.axisY()), 0.0f, 1e-6f);
  EXPECT_NEAR(f.axisX().length(), 1.0f, 1e-6f);
}

TEST_F(BallSounds, ImpactEffectsPlayWhenAHitTakesTheSpeed) {
  w.scene.setGravity(Jy::Vector3_float(0, -9.81f, 0));
  w.scene.materials[2].RestitutionCoefficient = 0.0f;
  RecordingEmitter wallFx, landingFx;
  ball->wallFx = {&wallFx, 0.5f};
  ball->landingFx = {&landingFx, 0.5f};
  // Falling onto the floor: the landing effect, moved under the ball.
  landingFx.local.m[0] = 2.0f;  // its orientation is kept
  hit(2.0f, 2);
  EXPECT_EQ(landingFx.restarts, 1);
  EXPECT_EQ(wallFx.restarts, 0);
  EXPECT_EQ(landingFx.local.m[0], 2.0f);
  // 2 mm back from the contact point, along the normal.
  EXPECT_NEAR(landingFx.local.m[13], 0.002f, 1e-6f);
  // While its particles live it does not restart.
  landingFx.live = 3;
  hit(2.0f, 2);
  EXPECT_EQ(landingFx.restarts, 1);

  // A sideways hit into a wall: the wall effect, looking along the old velocity.
  Physics::Contact c =
      PhysicsTest::contactAt(*ball, *wall, {0.0135f, 0.0135f, 0}, {1, 0, 0}, Jy::Vector3_float(2.0f, 0, 0));
  Physics::resolveStaticContact(*wall, w.scene, c, h, 1.0f);
  EXPECT_EQ(wallFx.restarts, 1);
  EXPECT_EQ(wallFx.local.axisZ(), Jy::Vector3_float(1, 0, 0));
  EXPECT_EQ(wallFx.local.translation(), c.point);
  // A glancing touch that keeps the speed plays nothing.
  wallFx.restarts = 0;
  Physics::Contact glancing = contact(0.2f, 2, Jy::Vector3_float(3.0f, 0, 0));
  Physics::resolveStaticContact(*wall, w.scene, glancing, h, 1.0f);
  EXPECT_EQ(wallFx.restarts, 0);
}

TEST(EffectFrame, UpVectorComesFromTheSmallestComponent) {
  // Checked through a ball-ball hit's effect, which uses the same frame.
  World w;
  RecordingEmitter fx;
  Physics::Ball& a = w.ball({0, 0.0135f, 0}, {1.0f, 0, 0});
  Physics::Ball& b = w.ball({0.026f, 0.0135f, 0});
  a.ballFxSlots[0] = {&fx, 0.1f};
  w.scene.makeClean();
  a.needsCheck = b.needsCheck = true;
  a.previousPosition = a.position;
  b.previousPosition = b.position;
  ASSERT_TRUE(w.scene.doIteration(h, 1.0f));
  ASSERT_EQ(fx.frames.size(), 1u);
  EXPECT_EQ(fx.emitted[0], 0.1f);
  const Jy::Matrix_float& f = fx.frames[0];
  // d = +x: y is not below z, so the axis is z; up = d × z = −y and
  // X = up × d = +z.
  EXPECT_EQ(f.axisZ(), Jy::Vector3_float(1, 0, 0));
  EXPECT_EQ(f.axisX(), Jy::Vector3_float(0, 0, 1));
  EXPECT_EQ(f.axisY(), Jy::Vector3_float(0, -1, 0));
  EXPECT_EQ(f.translation(), Jy::Point3_float(0.0135f, 0.0135f, 0));
}

}  // namespace

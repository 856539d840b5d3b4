// The world's saved state: a save read back is the same bytes and the same
// future; a damaged state fails and leaves the world as it was; stepping
// allocates nothing once the world has settled.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "tests/support/AllocationCounter.h"
#include "tests/table/physics/PhysicsTestSupport.h"

namespace {

using PhysicsTest::floorQuad;
using PhysicsTest::World;

// Byte offsets in the record of the first ball (the state starts with it).
constexpr std::size_t splineByte = 69;
constexpr std::size_t radiusOffset = 70;
constexpr std::size_t ballContactCount = 106;
constexpr std::size_t firstBallContactIndex = 110;

void putS32(std::vector<std::uint8_t>& b, std::size_t at, std::int32_t v) { std::memcpy(&b[at], &v, 4); }
std::int32_t getS32(const std::vector<std::uint8_t>& b, std::size_t at) {
  std::int32_t v;
  std::memcpy(&v, &b[at], 4);
  return v;
}

// Two balls rolling down a short incline against a wall, a third on a guide
// path, every kind of sensor and a magnet.
class FullWorld {
 public:
  World world;
  Physics::BallSpline spline;
  Physics::WireSensor wire;
  Physics::PointMagnet magnet;

  FullWorld() {
    Physics::Scene& scene = world.scene;
    scene.setGravity(PhysicsTest::tableGravity);
    scene.materials[2].StaticFriction = 0.5f;
    scene.materials[2].KineticFriction = 0.3f;
    std::vector<PhysTool::Triangle> box = floorQuad(-0.1f, 0.0f, 0.1f, 0.3f, 2, 3);
    PhysTool::appendQuad(box, {-0.1f, 0, 0.3f}, {0.1f, 0, 0.3f}, {0.1f, 0.1f, 0.3f}, {-0.1f, 0.1f, 0.3f}, 2,
                         1, 2);
    world.body(box).reportThreshold = 0.0f;
    world.sphereSensor({0.0f, 0.0f, 0.28f}, 0.02f);
    std::vector<PhysTool::Triangle> gate;
    PhysTool::appendQuad(gate, {-0.1f, 0, 0}, {0.1f, 0, 0}, {0.1f, 0.1f, 0}, {-0.1f, 0.1f, 0}, 1, 1, 1);
    world.meshSensor(gate, {0.0f, 0.0f, 0.2f});
    wire.points[0] = Jy::Point3_float(-0.05f, 0.005f, 0.0f);
    wire.points[1] = Jy::Point3_float(0.0f, 0.005f, 0.0f);
    wire.points[2] = Jy::Point3_float(0.05f, 0.005f, 0.0f);
    wire.stepCount = 20;
    wire.setTransformable(world.node({0.0f, 0.0f, 0.25f}));
    scene.add(wire);
    magnet.node = &world.node({0.5f, 0.0f, 0.5f});
    magnet.strength = 1.0e-5f;
    scene.add(magnet);
    const Jy::Point3_float path[] = {{0.5f, 0.05f, 0.0f}, {0.5f, 0.05f, 1.0f}};
    spline.setPoints(path, 2);
    spline.node = &world.node();
    spline.material = 2;
    scene.add(spline);
    world.ball({0.0f, 0.0135f, 0.25f});
    world.ball({0.0f, 0.0135f, 0.05f}, {0, 0, 0.3f});
    world.ball({0.5f, 0.05f, 0.1f}, {0, 0, 0.2f}).setSpline(&spline);
  }

  // Steps until a frame in which the first two balls hit each other, so a
  // saved state holds a ball contact.
  void runToBallHit() {
    for (int frame = 0; frame < 300; ++frame) {
      world.run(1);
      if (world.balls[0]->ballContacts.count > 0) return;
    }
    FAIL() << "the balls never met";
  }
};

TEST(WorldState, SaveLoadSaveIsByteIdenticalAndRestoresTheFuture) {
  FullWorld a;
  a.runToBallHit();
  const std::vector<std::uint8_t> saved = a.world.save();
  a.world.run(20);
  const std::vector<std::uint8_t> later = a.world.save();
  ASSERT_NE(later, saved);

  ASSERT_TRUE(a.world.load(saved));
  EXPECT_EQ(a.world.save(), saved);

  // A world registered alike, loaded from the bytes, steps the same way.
  FullWorld b;
  ASSERT_TRUE(b.world.load(saved));
  EXPECT_EQ(b.world.save(), saved);
  a.world.run(20);
  b.world.run(20);
  EXPECT_EQ(a.world.save(), b.world.save());
  EXPECT_EQ(b.world.save(), later);
}

// A saved ball names its spline in a byte: a world of as many splines as a
// table may hold restores a ball on the last of them.
TEST(WorldState, ABallOnTheLastSplineATableMayHoldKeepsItsGuide) {
  struct Guides {
    World world;
    std::vector<std::unique_ptr<Physics::BallSpline>> splines;
    Guides() {
      for (std::int32_t i = 0; i < Physics::Ball::maxSplines; ++i) {
        auto spline = std::make_unique<Physics::BallSpline>();
        const Jy::Point3_float path[] = {{0.01f * static_cast<float>(i), 0.05f, 0.0f},
                                         {0.01f * static_cast<float>(i), 0.05f, 1.0f}};
        spline->setPoints(path, 2);
        spline->node = &world.node();
        spline->material = 2;
        world.scene.add(*spline);
        splines.push_back(std::move(spline));
      }
      world.ball({0.0f, 0.05f, 0.1f}, {0, 0, 0.2f});
    }
  };
  Guides a;
  ASSERT_EQ(a.world.scene.ballSplines.count, 255);
  a.world.balls[0]->setSpline(a.splines.back().get());
  const std::vector<std::uint8_t> saved = a.world.save();
  EXPECT_EQ(saved[splineByte], 254);
  Guides b;
  ASSERT_TRUE(b.world.load(saved));
  EXPECT_EQ(b.world.balls[0]->spline, b.splines.back().get());
  EXPECT_EQ(b.world.save(), saved);
}

TEST(WorldState, BodiesTakeTheRecordsShakeOffsetWhateverTheWorldHadBefore) {
  FullWorld a;
  a.world.scene.setAdditionalPosition({0.0f, 0.002f, 0.0f});
  const std::vector<std::uint8_t> saved = a.world.save();
  // The world shaken far away, then the record loaded: the body's node is
  // where the body and the record's offset put it.
  a.world.scene.setAdditionalPosition({0.0f, 5.0f, 0.0f});
  ASSERT_TRUE(a.world.load(saved));
  const Physics::RigidBody& body = *a.world.bodies[0];
  EXPECT_EQ(body.additionalPosition.y, 0.002f);
  EXPECT_EQ(a.world.nodes[0]->localMatrix.m[13], body.translation().y + 0.002f);
  EXPECT_EQ(a.world.save(), saved);
}

TEST(WorldState, DamagedStateFailsAndLeavesTheWorldAsItWas) {
  FullWorld source;
  source.runToBallHit();
  const std::vector<std::uint8_t> good = source.world.save();
  ASSERT_EQ(good[splineByte], 255);  // the first ball rides no spline
  ASSERT_GT(getS32(good, ballContactCount), 0);

  struct Case {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> damage;
  };
  const Case cases[] = {
      {"a spline beyond the list", [](auto& b) { b[splineByte] = 3; }},
      {"a radius of zero", [](auto& b) { putS32(b, radiusOffset, 0); }},
      {"a NaN position", [](auto& b) { putS32(b, 0, 0x7FC00000); }},
      {"a negative contact count", [](auto& b) { putS32(b, ballContactCount, -1); }},
      {"more contacts than balls", [](auto& b) { putS32(b, ballContactCount, 4); }},
      {"a contact count beyond the bytes", [](auto& b) { putS32(b, ballContactCount, 0x7FFFFFFF); }},
      {"a contact naming a missing ball", [](auto& b) { putS32(b, firstBallContactIndex, 3); }},
      {"a contact naming a negative ball", [](auto& b) { putS32(b, firstBallContactIndex, -2); }},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bad = good;
    c.damage(bad);
    FullWorld target;
    target.world.run(10);
    const std::vector<std::uint8_t> before = target.world.save();
    EXPECT_FALSE(target.world.load(bad)) << c.what;
    EXPECT_EQ(target.world.save(), before) << c.what;
  }
  for (std::size_t size = 0; size < good.size(); size += 23) {
    FullWorld target;
    const std::vector<std::uint8_t> before = target.world.save();
    EXPECT_FALSE(target.world.load(
        std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size))))
        << size;
    EXPECT_EQ(target.world.save(), before) << size;
  }
}

// The body's reported contacts carry indexes too: find the body record's
// contact count after the three ball records and damage what follows.
TEST(WorldState, BodyContactIndexesAreChecked) {
  FullWorld source;
  source.runToBallHit();
  const std::vector<std::uint8_t> good = source.world.save();
  std::size_t at = 0;
  for (int ball = 0; ball < 3; ++ball) at += 110 + 24 * static_cast<std::size_t>(getS32(good, at + 106));
  const std::size_t bodyContactCount = at + 48 + 24 + 4 + 1;
  ASSERT_GT(getS32(good, bodyContactCount), 0);
  const std::size_t first = bodyContactCount + 4;
  struct Case {
    const char* what;
    std::size_t offset;
    std::int32_t value;
  };
  const Case cases[] = {
      {"a ball beyond the list", first, 3},
      {"a body beyond the list", first + 4, 1},
      {"a material beyond the table", first + 52, 32},
      {"a negative material", first + 52, -1},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bad = good;
    putS32(bad, c.offset, c.value);
    FullWorld target;
    EXPECT_FALSE(target.world.load(bad)) << c.what;
  }
  FullWorld target;
  EXPECT_TRUE(target.world.load(good));
}

// Once every list has grown to what the table needs, a frame allocates
// nothing: multiball on a playfield with sensors, a wire and a magnet.
TEST(WorldStep, SettledWorldStepsWithoutAllocating) {
  FullWorld full;
  World& world = full.world;
  PhysTool::PlayfieldOptions options;
  options.triangles = 2000;
  world.body(PhysTool::makePlayfield(options), {0.0f, -0.2f, 0.0f}).reportThreshold = 0.5f;
  for (int i = 0; i < 8; ++i) {
    world.ball({-0.2f + 0.05f * static_cast<float>(i), -0.15f, 0.1f + 0.02f * static_cast<float>(i)},
               {0.3f * static_cast<float>(i % 3) - 0.3f, 0.0f, 0.5f});
  }
  world.run(120);
  {
    JyTest::ScopedAllocationCount count;
    const std::vector<int> probe(4);
    ASSERT_EQ(count.count(), 1) << "the counter must see the program's allocations";
  }
  std::int64_t allocations = 0;
  {
    JyTest::ScopedAllocationCount count;
    world.run(300);
    allocations = count.count();
  }
  EXPECT_EQ(allocations, 0);
}

// A body that reports every contact records more of them in a busy frame
// than in any before it; its list is sized for the frame before stepping.
TEST(WorldStep, ReportingBodyRecordsWithoutAllocating) {
  World world;
  world.scene.setGravity(PhysicsTest::tableGravity);
  world.scene.materials[2].RestitutionCoefficient = 0.8f;
  world.body(PhysicsTest::floorQuad(-0.3f, -0.3f, 0.3f, 0.3f)).reportThreshold = 0.0f;
  std::vector<Physics::Ball*> balls;
  for (int i = 0; i < 8; ++i) {
    balls.push_back(&world.ball({-0.2f + 0.05f * static_cast<float>(i), 0.05f, 0.0f}, {0, -2.0f, 0}));
    balls.back()->physicsOn = false;
  }
  world.run(1);
  for (Physics::Ball* b : balls) b->physicsOn = true;
  std::int64_t allocations = 0;
  std::int32_t mostRecorded = 0;
  {
    JyTest::ScopedAllocationCount count;
    for (int frame = 0; frame < 30; ++frame) {
      world.run(1);
      mostRecorded = std::max(mostRecorded, world.bodies[0]->contacts.count);
    }
    allocations = count.count();
  }
  EXPECT_GE(mostRecorded, 8) << "every ball hit it";
  EXPECT_EQ(allocations, 0);
}

}  // namespace

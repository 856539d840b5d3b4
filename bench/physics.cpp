// The table physics beside Bullet (Debian's libbullet): the same balls
// (radius 13.5 mm) on the same generated playfield meshes (2k, 10k and 50k
// triangles), stepped at the same fixed substeps. Bullet runs spheres on a
// BVH triangle mesh in its discrete dynamics world with the sequential
// impulse solver, deactivation off (our balls never sleep either), and a
// fixed step of exactly frame / n so that both take the same n substeps per
// 1/60 s frame. Also: a whole table (two flippers cycling, three bumpers,
// two slingshot faces, a spinner and a chain on the 2k playfield, sound
// requests made and played each frame) for one and two tables against the
// 16.7 ms frame; a resting multiball trough, the contact kernel at cell
// lists of 8, 32 and 128 triangles beside a brute-force search of every
// triangle (and Bullet's contact query), and loading a 50k-triangle block
// beside building Bullet's BVH from the same triangles.
//
// Our frames are also counted for heap allocations once settled (the test
// suite's counter, which replaces operator new): any allocation while
// stepping fails the benchmark.

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "jy/core/Random.h"
#include "jy/scene/Space.h"
#include "table/physics/Arm.h"
#include "table/physics/BlockReader.h"
#include "table/physics/Chain.h"
#include "table/physics/Kickers.h"
#include "table/physics/Scene.h"
#include "table/physics/Spinner.h"
#include "tests/support/AllocationCounter.h"
#include "tools/physblock/PhysicsBlockWriter.h"
#include "tools/physblock/Playfield.h"

namespace {

// One 60 Hz frame, the time each frame call steps both worlds by.
constexpr float kFrame = 1.0f / 60.0f;
// 13.5 mm in metres, shared by our balls, Bullet's sphere shape and the contact kernels.
constexpr float kBallRadius = 0.0135f;
// Mostly down the y axis with a small +z part, about 9.81 m/s² in all (√(9.7469² + 1.1105²)); the
// +z part is the tilt that rolls balls toward +z.
const Jy::Vector3_float kGravity{0.0f, -9.746940f, 1.110523f};
// Balls are launched again every this many frames, so they keep moving.
constexpr int kRelaunchFrames = 240;
// One second of frames run before timing in the moving-ball and whole-table benchmarks.
constexpr int kWarmUpFrames = 60;

// ---------------------------------------------------------------- shared scenes

struct Field {
  // Triangles go to Bullet, which builds its own BVH from them, and the block written from the
  // same triangles goes to our mesh loader.
  std::vector<PhysTool::Triangle> triangles;
  std::vector<std::uint8_t> block;
};

// The exporter's cell size for each density: finer cells for denser meshes.
float cellSizeFor(int triangles) { return triangles <= 2000 ? 0.05f : triangles <= 10000 ? 0.03f : 0.02f; }

// Builds each density once and keeps it in a static std::map, whose references stay valid as later
// densities are added, so callers may hold the returned Field.
const Field& playfield(int triangles) {
  static std::map<int, Field> fields;
  auto it = fields.find(triangles);
  if (it != fields.end()) return it->second;
  Field& f = fields[triangles];
  PhysTool::PlayfieldOptions options;
  options.triangles = triangles;
  f.triangles = PhysTool::makePlayfield(options);
  PhysTool::MeshOptions mesh;
  // The cell size follows the density: 2,000 triangles get 0.05, 10,000 get 0.03, 50,000 get 0.02.
  mesh.cellSize = cellSizeFor(triangles);
  std::string error;
  if (!PhysTool::writeMeshBlock(f.triangles, mesh, f.block, error)) std::abort();
  return f;
}

std::unique_ptr<Physics::Mesh> loadMesh(const std::vector<std::uint8_t>& block) {
  auto mesh = std::make_unique<Physics::Mesh>();
  Physics::BlockReader reader(block.data(), static_cast<std::int64_t>(block.size()));
  // A block that fails to load aborts the run.
  if (!mesh->load(reader)) std::abort();
  return mesh;
}

struct Launch {
  Jy::Point3_float position;
  Jy::Vector3_float velocity;
};

// Seeded starts over the far half of the table, 1 to 3 m/s in any flat direction.
std::vector<Launch> launches(int balls) {
  // A fixed seed, so every world asked for n balls gets the same starts, and the first k starts
  // are the same for any n of at least k.
  Jy::FastRandom random(12345);
  std::vector<Launch> out;
  for (int i = 0; i < balls; ++i) {
    // x in [−0.2, 0.2) m, z in [0.05, 0.5) m, and the height 2 mm above a ball resting on y = 0.
    const float x = (random.getUnitFloat() - 0.5f) * 0.4f;
    const float z = 0.05f + random.getUnitFloat() * 0.45f;
    const float angle = random.getUnitFloat() * 6.2831853f;
    const float speed = 1.0f + 2.0f * random.getUnitFloat();
    out.push_back({{x, kBallRadius + 0.002f, z}, {speed * std::cos(angle), 0.0f, speed * std::sin(angle)}});
  }
  return out;
}

// ---------------------------------------------------------------- our world

class OurWorld {
 public:
  // The mesh becomes one static rigid body; each ball is a separate Physics::Ball added to the
  // same scene, then placed by relaunch.
  OurWorld(const std::vector<std::uint8_t>& block, int balls, float maximumStep) : mesh_(loadMesh(block)) {
    scene.setGravity(kGravity);
    scene.maximumStep = maximumStep;
    // Materials 2 to 4 share one set of coefficients, with restitution and static friction at 0.5,
    // the values Bullet's floor and balls are given.
    for (int m = 2; m <= 4; ++m) {
      scene.materials[m].RestitutionCoefficient = 0.5f;
      scene.materials[m].StaticFriction = 0.5f;
      scene.materials[m].KineticFriction = 0.3f;
    }
    body_.setTransformable(node_);
    // The body refers to the mesh that mesh_ owns, so the mesh lives as long as the world.
    body_.setCollidable(*mesh_);
    scene.add(body_);
    launches_ = launches(balls);
    for (int i = 0; i < balls; ++i) {
      balls_.push_back(std::make_unique<Physics::Ball>());
      scene.add(*balls_.back());
    }
    relaunch();
  }

  void setLaunches(std::vector<Launch> starts) {
    launches_ = std::move(starts);
    relaunch();
  }

  // Puts every ball back at its start with zero spin; launches_ must hold at least one start per
  // ball.
  void relaunch() {
    for (std::size_t i = 0; i < balls_.size(); ++i) {
      balls_[i]->position = launches_[i].position;
      balls_[i]->velocity = launches_[i].velocity;
      balls_[i]->angularVelocity = Jy::Vector3_float(0, 0, 0);
    }
  }

  int frame() {
    // The count is advanced first, so the first relaunch comes on frame 240, 4 s in, and then
    // every 240 frames; returns the substeps the step took.
    if (++frames_ % kRelaunchFrames == 0) relaunch();
    return scene.step(kFrame);
  }

  // Mean length of the cell lists the balls stand in, sampled over frames.
  double visitedListLength(int frames) {
    long total = 0, lookups = 0;
    for (int f = 0; f < frames; ++f) {
      frame();
      for (const auto& ball : balls_) {
        // The grid is in mesh space, so the ball's position is taken relative to the body's
        // translation; the first entry of a list is its length.
        const std::uint16_t* list = mesh_->grid.lookup(ball->position - body_.translation());
        // A position outside the grid has no list and is left out of the mean; with no lookups at
        // all the mean is 0.
        if (list == nullptr) continue;
        total += list[0];
        ++lookups;
      }
    }
    return lookups > 0 ? static_cast<double>(total) / static_cast<double>(lookups) : 0.0;
  }

  const Physics::Mesh& mesh() const { return *mesh_; }
  Physics::Ball& ball(int i) { return *balls_[static_cast<std::size_t>(i)]; }
  Physics::RigidBody& body() { return body_; }

  // Public so benchmarks can step the scene directly, without frame's relaunches.
  Physics::Scene scene;

 private:
  std::unique_ptr<Physics::Mesh> mesh_;
  Jy::Fp::Transformable node_;
  Physics::RigidBody body_;
  std::vector<std::unique_ptr<Physics::Ball>> balls_;
  std::vector<Launch> launches_;
  int frames_ = 0;
};

// ---------------------------------------------------------------- Bullet

class BulletWorld {
 public:
  // Each substep is exactly kFrame / substeps: 14 substeps give 1/840 s.
  BulletWorld(const std::vector<PhysTool::Triangle>& triangles, int balls, int substeps)
      : dispatcher_(&configuration_),
        world_(&dispatcher_, &broadphase_, &solver_, &configuration_),
        step_(kFrame / static_cast<float>(substeps)),
        substeps_(substeps),
        sphere_(kBallRadius) {
    // The same tilted gravity as our scene.
    world_.setGravity(btVector3(kGravity.x, kGravity.y, kGravity.z));
    buildMesh(triangles);
    // Mass 0 and no motion state make the mesh a static body.
    btRigidBody::btRigidBodyConstructionInfo floorInfo(0.0f, nullptr, meshShape_.get());
    floor_ = std::make_unique<btRigidBody>(floorInfo);
    floor_->setRestitution(0.5f);
    floor_->setFriction(0.5f);
    world_.addRigidBody(floor_.get());
    btVector3 inertia;
    sphere_.calculateLocalInertia(0.08f, inertia);
    launches_ = launches(balls);
    for (int i = 0; i < balls; ++i) {
      btRigidBody::btRigidBodyConstructionInfo info(0.08f, nullptr, &sphere_, inertia);
      balls_.push_back(std::make_unique<btRigidBody>(info));
      btRigidBody& b = *balls_.back();
      b.setRestitution(0.5f);
      b.setFriction(0.5f);
      b.setActivationState(DISABLE_DEACTIVATION);
      world_.addRigidBody(&b);
    }
    relaunch();
  }

  // Members are destroyed after this body runs, balls_ before world_, so the bodies are taken out
  // of the world while both still exist.
  ~BulletWorld() {
    for (auto& b : balls_) world_.removeRigidBody(b.get());
    world_.removeRigidBody(floor_.get());
  }

  void setLaunches(std::vector<Launch> starts) {
    launches_ = std::move(starts);
    relaunch();
  }

  void relaunch() {
    for (std::size_t i = 0; i < balls_.size(); ++i) {
      const Launch& l = launches_[i];
      btTransform t;
      t.setIdentity();
      t.setOrigin(btVector3(l.position.x, l.position.y, l.position.z));
      balls_[i]->setWorldTransform(t);
      balls_[i]->setLinearVelocity(btVector3(l.velocity.x, l.velocity.y, l.velocity.z));
      balls_[i]->setAngularVelocity(btVector3(0, 0, 0));
    }
  }

  int frame() {
    if (++frames_ % kRelaunchFrames == 0) relaunch();
    return frameWithoutRelaunch();
  }
  // stepSimulation takes fixed steps of step_ and returns how many it took; the limit of substeps_
  // + 1 leaves room for one more when time carried over from earlier frames adds up to a step.
  int frameWithoutRelaunch() { return world_.stepSimulation(kFrame, substeps_ + 1, step_); }

  btDiscreteDynamicsWorld& world() { return world_; }
  btBvhTriangleMeshShape& meshShape() { return *meshShape_; }

 private:
  void buildMesh(const std::vector<PhysTool::Triangle>& triangles) {
    mesh_ = std::make_unique<btTriangleMesh>();
    for (const PhysTool::Triangle& t : triangles) {
      mesh_->addTriangle(btVector3(t.p0.x, t.p0.y, t.p0.z), btVector3(t.p1.x, t.p1.y, t.p1.z),
                         btVector3(t.p2.x, t.p2.y, t.p2.z));
    }
    // The BVH is built in the shape's constructor over mesh_, which must outlive it; mesh_ is
    // declared before meshShape_ and so is destroyed after it.
    meshShape_ = std::make_unique<btBvhTriangleMeshShape>(mesh_.get(), true);
  }

  // The world is built from pointers to the four members above it, so they must stay declared
  // before world_ to be constructed first.
  btDefaultCollisionConfiguration configuration_;
  btCollisionDispatcher dispatcher_;
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_;
  float step_;
  int substeps_;
  std::unique_ptr<btTriangleMesh> mesh_;
  std::unique_ptr<btBvhTriangleMeshShape> meshShape_;
  std::unique_ptr<btRigidBody> floor_;
  // One sphere shape is shared by every ball; declared before balls_, it is destroyed after them.
  btSphereShape sphere_;
  std::vector<std::unique_ptr<btRigidBody>> balls_;
  std::vector<Launch> launches_;
  int frames_ = 0;
};

// ---------------------------------------------------------------- moving balls

// Args: triangles, balls, substep in µs.
void BM_Frame_Ours(benchmark::State& state) {
  const Field& f = playfield(static_cast<int>(state.range(0)));
  // The third argument is in µs: 1200 becomes a maximum step of 0.0012 s.
  OurWorld world(f.block, static_cast<int>(state.range(1)), static_cast<float>(state.range(2)) * 1e-6f);
  // Also the warm-up: these 60 frames run before timing, so the list length is measured while the
  // balls move.
  const double listLength = world.visitedListLength(kWarmUpFrames);
  long substeps = 0;
  std::int64_t allocations = 0;
  {
    // Counting covers only the timed frames, after the warm-up has made any first-use allocations.
    JyTest::ScopedAllocationCount count;
    for (auto _ : state) substeps += world.frame();
    allocations = count.count();
  }
  // A single allocation marks the run as an error instead of reporting a time.
  if (allocations != 0) state.SkipWithError("the world allocated while stepping");
  // Mean substeps per timed frame, to check that both engines took the same number.
  state.counters["substeps"] = static_cast<double>(substeps) / static_cast<double>(state.iterations());
  state.counters["list"] = listLength;
}

void BM_Frame_Bullet(benchmark::State& state) {
  const Field& f = playfield(static_cast<int>(state.range(0)));
  // Bullet gets the substep count our scene takes for this maximum step, so both take the same
  // steps per frame.
  const int substeps = Physics::substepCount(kFrame, static_cast<float>(state.range(2)) * 1e-6f);
  BulletWorld world(f.triangles, static_cast<int>(state.range(1)), substeps);
  // The same 60 warm-up frames our world runs while measuring list lengths.
  for (int i = 0; i < kWarmUpFrames; ++i) world.frame();
  long taken = 0;
  for (auto _ : state) taken += world.frame();
  state.counters["substeps"] = static_cast<double>(taken) / static_cast<double>(state.iterations());
}

void frameArgs(benchmark::internal::Benchmark* b) {
  // Substeps of 1200 and 1000 µs over three meshes and four ball counts: 24 runs each.
  for (int step : {1200, 1000}) {
    for (int triangles : {2000, 10000, 50000}) {
      for (int balls : {1, 3, 8, 32}) b->Args({triangles, balls, step});
    }
  }
}

BENCHMARK(BM_Frame_Ours)->Apply(frameArgs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame_Bullet)->Apply(frameArgs)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------- whole table

std::vector<std::uint8_t> blockOf(const std::vector<PhysTool::Triangle>& triangles, float cellSize = 0.05f) {
  // Writes a mesh block for a mechanism's own triangles, at 0.05 m cells unless told otherwise.
  PhysTool::MeshOptions options;
  options.cellSize = cellSize;
  std::vector<std::uint8_t> block;
  std::string error;
  if (!PhysTool::writeMeshBlock(triangles, options, block, error)) std::abort();
  return block;
}

std::vector<PhysTool::Triangle> boxTriangles(const PhysTool::Vec3& lo, const PhysTool::Vec3& hi,
                                             std::uint8_t material) {
  std::vector<PhysTool::Triangle> t;
  PhysTool::appendBox(t, lo, hi, material);
  return t;
}

// The playfield with the mechanisms of a whole table on it. The flippers
// are powered for 10 frames of every 30, the two out of step.
class TableWorld {
 public:
  // The playfield is the 2,000-triangle one, stepped at the scene's default maximum step.
  explicit TableWorld(int balls) : field_(playfield(2000).block, balls, Physics::defaultMaximumStep) {
    Physics::Scene& scene = field_.scene;
    // Materials 5 to 7 are the mechanisms' surfaces: the flipper box uses 5, slingshots and
    // spinner use 7, and each plays contact sound 1.
    for (int m = 5; m <= 7; ++m) {
      scene.materials[m].RestitutionCoefficient = 0.6f;
      scene.materials[m].StaticFriction = 0.4f;
      scene.materials[m].KineticFriction = 0.2f;
      scene.materials[m].setSfxVelocities(0.2f, 2.0f);
      scene.materials[m].contactSounds[0] = 1;
      scene.materials[m].contactSoundCount = 1;
    }
    // Rolling sound 2 is set on material 2 with its velocity, normal and decay limits.
    scene.materials[2].RollingSfx = 2;
    scene.materials[2].RollingSfxVelocityDotNormalMax = 0.05f;
    scene.materials[2].RollingSfxContactNormalYMax = -0.5f;
    scene.materials[2].RollingSfxMinVelocity = 0.05f;
    scene.materials[2].RollingSfxDecayCounter = 10;
    // A box 8 cm along +x from its node's origin, 2 cm high and 3 cm across.
    flipperMesh_ = mesh(boxTriangles({0.0f, -0.01f, -0.015f}, {0.08f, 0.01f, 0.015f}, 5));
    bumperMesh_ = mesh([] {
      std::vector<PhysTool::Triangle> t;
      PhysTool::appendPost(t, {0, 0, 0}, 0.025f, 0.04f, 16, 6);
      return t;
    }());
    slingMesh_ = mesh(boxTriangles({0.0f, 0.0f, -0.01f}, {0.09f, 0.03f, 0.0f}, 7));
    spinnerMesh_ = mesh(boxTriangles({-0.02f, -0.015f, -0.001f}, {0.02f, 0.015f, 0.001f}, 7));
    // Left flipper: bar along +x, turning about +y; right: along −x about −y.
    addFlipper({-0.12f, 0.015f, 0.95f}, {1, 0, 0, 0, 0, -1, 0, 1, 0});
    addFlipper({0.12f, 0.015f, 0.95f}, {-1, 0, 0, 0, 0, -1, 0, -1, 0});
    // Bumper positions as x, z pairs on the playfield.
    const float bumpers[3][2] = {{-0.08f, 0.25f}, {0.08f, 0.25f}, {0.0f, 0.35f}};
    for (const auto& at : bumpers) {
      bumpers_.push_back(std::make_unique<Physics::Bumper>());
      Physics::Bumper& b = *bumpers_.back();
      b.setTransformable(node({at[0], 0.0f, at[1]}, {1, 0, 0, 0, 1, 0, 0, 0, 1}));
      b.setCollidable(*bumperMesh_);
      scene.add(b);
      b.kickThreshold = b.reportThreshold = 0.2f;
      b.strength = 1.5f;
      b.randomness = 0.2f;
      b.initialize();
    }
    // The two faces kick inward and up the table.
    addSling({-0.2f, 0.0f, 0.75f}, {0.6f, 0, 0.8f, 0, 1, 0, -0.8f, 0, 0.6f});
    // Axes are the rows of a turn about y by ±53.13° (cos 0.6, sin 0.8), the right face mirroring
    // the left.
    addSling({0.2f, 0.0f, 0.75f}, {0.6f, 0, -0.8f, 0, 1, 0, 0.8f, 0, 0.6f});
    spinner_.setTransformable(node({0.15f, 0.03f, 0.45f}, {1, 0, 0, 0, 1, 0, 0, 0, 1}));
    spinner_.setCollidable(*spinnerMesh_);
    scene.add(spinner_);
    spinner_.mass = 0.005f;
    spinner_.momentOfInertiaInverse = 2000.0f;
    spinner_.centerOfMass = 0.005f;
    spinner_.friction0 = 0.5f;
    spinner_.initialize();
    // Eight chain nodes; the nodes below are placed 0.012 apart in x, the same value given here.
    chain_.initialize(8, 10.0f, 0.012f);
    for (int i = 0; i < 8; ++i) {
      chain_.initializeNode(
          i, node({-0.15f + 0.012f * static_cast<float>(i), 0.02f, 0.55f}, {1, 0, 0, 0, 1, 0, 0, 0, 1}));
    }
    // The chain's nodes were the last eight added, so this is its first node, the one anchored.
    chain_.addAnchor(0, *nodes_[nodes_.size() - 8]);
    scene.add(chain_);
  }

  int frame() {
    ++frames_;
    // Powered on frames 0 to 9 of every 30 for the left and 15 to 24 for the right: frame 5 powers
    // the left, and frame 17 gives (17 + 15) % 30 = 2, which powers the right.
    arms_[0]->setPower(frames_ % 30 < 10 ? 1.0f : 0.0f);
    arms_[1]->setPower((frames_ + 15) % 30 < 10 ? 1.0f : 0.0f);
    // preSfx comes before the step and postSfx after it, bracketing the sound requests the step
    // makes.
    field_.scene.preSfx();
    const int substeps = field_.frame();
    field_.scene.postSfx();
    // Kicks and contacts are summed every frame from the hit flags and contact counts the step
    // left.
    for (const auto& b : bumpers_) kicks += b->hit ? 1 : 0;
    for (const auto& s : slings_) kicks += s->hit ? 1 : 0;
    for (const auto& a : arms_) flipperContacts += a->contacts.count;
    return substeps;
  }

  // Kicks of bumpers and slingshots, and contacts the flippers recorded.
  std::int64_t kicks = 0;
  std::int64_t flipperContacts = 0;

 private:
  // Each mechanism mesh is written and loaded through the same path as the playfield.
  std::unique_ptr<Physics::Mesh> mesh(const std::vector<PhysTool::Triangle>& triangles) {
    return loadMesh(blockOf(triangles));
  }
  // Each group of three axes is a row copied into the upper-left 3×3 of the 4×4 matrix (stride 4),
  // with the position in elements 12 to 14. Nodes are held by pointer, so the references handed
  // out survive vector growth.
  Jy::Fp::Transformable& node(const Jy::Vector3_float& at, const std::array<float, 9>& axes) {
    nodes_.push_back(std::make_unique<Jy::Fp::Transformable>());
    Jy::Fp::Transformable& n = *nodes_.back();
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) n.localMatrix.m[4 * i + j] = axes[static_cast<std::size_t>(3 * i + j)];
    }
    n.localMatrix.m[12] = at.x;
    n.localMatrix.m[13] = at.y;
    n.localMatrix.m[14] = at.z;
    return n;
  }
  // Each flipper gets its own node but shares flipperMesh_.
  void addFlipper(const Jy::Vector3_float& at, const std::array<float, 9>& axes) {
    arms_.push_back(std::make_unique<Physics::Arm>());
    Physics::Arm& arm = *arms_.back();
    arm.setTransformable(node(at, axes));
    arm.setCollidable(*flipperMesh_);
    field_.scene.add(arm);
    arm.maxAngle = 0.9f;
    arm.accelerationUp = 3000.0f;
    arm.accelerationUpRandomness = 0.05f;
    arm.accelerationDown = 150.0f;
    arm.velocityMax = 40.0f;
    arm.momentOfInertiaInverse = 400.0f;
    arm.setInertiaTensorInverse();
    arm.momentOfInertiaInverseRandomness = 0.05f;
    arm.reportThreshold = 0.0f;
    arm.initialize();
  }
  // Slingshots share slingMesh_ and, like the flippers, each get their own node.
  void addSling(const Jy::Vector3_float& at, const std::array<float, 9>& axes) {
    slings_.push_back(std::make_unique<Physics::HalfSlingShot>());
    Physics::HalfSlingShot& s = *slings_.back();
    s.setTransformable(node(at, axes));
    s.setCollidable(*slingMesh_);
    field_.scene.add(s);
    s.kickThreshold = s.reportThreshold = 0.01f;
    s.baseStrength = 0.5f;
    s.strength = 10.0f;
    s.randomness = 0.1f;
    s.initialize();
  }

  OurWorld field_;
  std::unique_ptr<Physics::Mesh> flipperMesh_, bumperMesh_, slingMesh_, spinnerMesh_;
  std::vector<std::unique_ptr<Jy::Fp::Transformable>> nodes_;
  std::vector<std::unique_ptr<Physics::Arm>> arms_;
  std::vector<std::unique_ptr<Physics::Bumper>> bumpers_;
  std::vector<std::unique_ptr<Physics::HalfSlingShot>> slings_;
  Physics::Spinner spinner_;
  Physics::Chain chain_;
  int frames_ = 0;
};

// Args: tables stepped one after the other, balls on each.
void BM_Table_Ours(benchmark::State& state) {
  std::vector<std::unique_ptr<TableWorld>> tables;
  // range(0) tables, each with range(1) balls and its own scene, stepped in turn within one
  // iteration.
  for (int t = 0; t < state.range(0); ++t)
    tables.push_back(std::make_unique<TableWorld>(static_cast<int>(state.range(1))));
  for (int i = 0; i < kWarmUpFrames; ++i) {
    for (auto& table : tables) table->frame();
  }
  std::int64_t allocations = 0;
  {
    JyTest::ScopedAllocationCount count;
    for (auto _ : state) {
      for (auto& table : tables) table->frame();
    }
    allocations = count.count();
  }
  if (allocations != 0) state.SkipWithError("the world allocated while stepping");
  std::int64_t kicks = 0, flips = 0;
  for (const auto& table : tables) {
    kicks += table->kicks;
    flips += table->flipperContacts;
  }
  // Kicks are counted from the warm-up on, so the warm-up frames join the divisor; at 60 frames a
  // second, 120 kicks over 1,200 frames read as 6 kicks/s.
  const double frames =
      static_cast<double>(state.iterations()) * static_cast<double>(tables.size()) + kWarmUpFrames;
  state.counters["kicks/s"] = static_cast<double>(kicks) * 60.0 / frames;
  state.counters["flips/s"] = static_cast<double>(flips) * 60.0 / frames;
}

void tableArgs(benchmark::internal::Benchmark* b) {
  // One or two tables with 1, 2, 4 or 8 balls each: 8 runs.
  for (int tables : {1, 2}) {
    for (int balls : {1, 2, 4, 8}) b->Args({tables, balls});
  }
}

BENCHMARK(BM_Table_Ours)->Apply(tableArgs)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------- resting trough

// Eight balls come to rest in a trough one ball wide at the foot of the
// table, held against its end by the tilt.
std::vector<PhysTool::Triangle> trough() {
  std::vector<PhysTool::Triangle> t;
  // 32 mm between the walls holds a single 27 mm ball; the trough is 30 cm long with 3 cm walls.
  const float w = 0.016f, l = 0.3f, h = 0.03f;
  PhysTool::appendQuad(t, {-w, 0, 0}, {w, 0, 0}, {w, 0, l}, {-w, 0, l}, 1, 8, 2);
  PhysTool::appendQuad(t, {-w, 0, 0}, {-w, 0, l}, {-w, h, l}, {-w, h, 0}, 8, 1, 3);
  PhysTool::appendQuad(t, {w, 0, 0}, {w, 0, l}, {w, h, l}, {w, h, 0}, 8, 1, 3);
  // The closed end sits at z = 0.3, the side the +z part of gravity pushes the balls toward.
  PhysTool::appendQuad(t, {-w, 0, l}, {w, 0, l}, {w, h, l}, {-w, h, l}, 1, 1, 3);
  return t;
}

std::vector<Launch> troughLaunches() {
  std::vector<Launch> out;
  // Balls start at rest on the floor, centres 3 cm apart from z = 0.28 down to 0.07, leaving 3 mm
  // between neighbours.
  for (int i = 0; i < 8; ++i)
    out.push_back({{0.0f, kBallRadius, 0.28f - 0.03f * static_cast<float>(i)}, {0, 0, 0}});
  return out;
}

// Builds its own one-off block at 0.05 m cells rather than using a playfield.
void BM_Trough_Ours(benchmark::State& state) {
  PhysTool::MeshOptions options;
  options.cellSize = 0.05f;
  std::vector<std::uint8_t> block;
  std::string error;
  PhysTool::writeMeshBlock(trough(), options, block, error);
  OurWorld world(block, 8, Physics::defaultMaximumStep);
  world.setLaunches(troughLaunches());
  // 10 s of frames to settle; scene.step is called directly, so nothing relaunches the balls every
  // 240 frames.
  for (int i = 0; i < 600; ++i) world.scene.step(kFrame);
  std::int64_t allocations = 0;
  {
    JyTest::ScopedAllocationCount count;
    for (auto _ : state) world.scene.step(kFrame);
    allocations = count.count();
  }
  if (allocations != 0) state.SkipWithError("the world allocated while stepping");
  // Resting: the last ball barely moves.
  state.counters["speed"] = world.ball(7).velocity.length();
}

void BM_Trough_Bullet(benchmark::State& state) {
  // The same substep count as ours at its default maximum step.
  BulletWorld world(trough(), 8, Physics::substepCount(kFrame, Physics::defaultMaximumStep));
  world.setLaunches(troughLaunches());
  // frameWithoutRelaunch, like scene.step above, leaves the balls to come to rest.
  for (int f = 0; f < 600; ++f) world.frameWithoutRelaunch();
  for (auto _ : state) world.frameWithoutRelaunch();
}

BENCHMARK(BM_Trough_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Trough_Bullet)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------- contact kernel

// A 1 m floor of 2,048 triangles; the cell size sets how many of them the
// ball's cell lists: 8, 31 and 128.
float kernelCellSize(int list) { return list <= 8 ? 0.0122318f : list <= 32 ? 0.068f : 0.194f; }

struct KernelScene {
  explicit KernelScene(int list) {
    std::vector<PhysTool::Triangle> floor;
    // A 1 m square at y = 0 split 32 × 32, two triangles per cell: 2,048 triangles.
    PhysTool::appendQuad(floor, {-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}, 32,
                         32, 2);
    triangles = floor;
    PhysTool::MeshOptions options;
    options.cellSize = kernelCellSize(list);
    std::string error;
    PhysTool::writeMeshBlock(floor, options, block, error);
    world = std::make_unique<OurWorld>(block, 1, Physics::defaultMaximumStep);
    Physics::Ball& ball = world->ball(0);
    // y = 13.4 mm puts the ball 0.1 mm into the floor, so there is a contact to find.
    ball.position = Jy::Point3_float(0.0123f, 0.0134f, 0.0311f);
    ball.velocity = Jy::Vector3_float(0.0f, -0.1f, 0.0f);
    world->scene.reset(false);
    world->scene.coarseProcess(kFrame);
    world->scene.process5(0.0f);
    // The ball's position relative to the body, after these calls, is the mesh-space point every
    // kernel uses.
    point = ball.position - world->body().translation();
    cellList = world->mesh().grid.lookup(point);
    // A point outside the grid aborts, so the grid benchmarks never time an empty lookup.
    if (cellList == nullptr) std::abort();
    // all is laid out like a cell list, length first, then every triangle index from 0 to 2,047;
    // the brute-force runs use it.
    all.push_back(static_cast<std::uint16_t>(floor.size()));
    for (std::size_t t = 0; t < floor.size(); ++t) all.push_back(static_cast<std::uint16_t>(t));
  }

  std::vector<PhysTool::Triangle> triangles;
  std::vector<std::uint8_t> block;
  std::unique_ptr<OurWorld> world;
  Jy::Point3_float point;
  const std::uint16_t* cellList = nullptr;
  std::vector<std::uint16_t> all;
};

// Args: list length, 1 for the grid's cell list or 0 for every triangle.
void BM_Kernel_Search(benchmark::State& state) {
  KernelScene k(static_cast<int>(state.range(0)));
  const bool grid = state.range(1) != 0;
  Physics::RigidBody& body = k.world->body();
  for (auto _ : state) {
    Physics::Contact c;
    c.ball = &k.world->ball(0);
    // The search is bounded by the ball's radius, squared to match distanceSq.
    c.distanceSq = kBallRadius * kBallRadius;
    // In the grid case the lookup itself is timed along with the search.
    const std::uint16_t* list = grid ? body.mesh.lookup(k.point) : k.all.data();
    if (list == nullptr) continue;
    body.getContact(c, k.point, Jy::Vector3_float(0.0f, 0.0f, 0.0f), list);
    benchmark::DoNotOptimize(c);
  }
  // Reports the length searched: the cell list's, or 2,048 for every triangle.
  state.counters["list"] = grid ? k.cellList[0] : static_cast<double>(k.all[0]);
}

void BM_Kernel_GetDeepestContact(benchmark::State& state) {
  KernelScene k(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    Physics::BallContact bc;
    Physics::Contact c;
    // The scene's own deepest-contact query for ball 0, lookup included, on the same scene.
    k.world->scene.getDeepestContact(0, bc, c);
    benchmark::DoNotOptimize(c);
  }
  state.counters["list"] = k.cellList[0];
}

// Runs a per-triangle kernel over the ball's cell list (grid) or every
// triangle (brute force), folding its results.
template <class Kernel>
void listKernel(benchmark::State& state, Kernel kernel) {
  KernelScene k(static_cast<int>(state.range(0)));
  const bool grid = state.range(1) != 0;
  const Physics::MeshGrid& g = k.world->body().mesh;
  for (auto _ : state) {
    const std::uint16_t* list = grid ? g.lookup(k.point) : k.all.data();
    if (list == nullptr) continue;
    float folded = 0.0f;
    // Entries start at 1 because element 0 holds the list's length.
    for (std::uint16_t j = 1; j <= list[0]; ++j) folded += kernel(g.triangles[list[j]], k.point);
    benchmark::DoNotOptimize(folded);
  }
  state.counters["list"] = grid ? k.cellList[0] : static_cast<double>(k.all[0]);
}

void BM_Kernel_NearestPoint(benchmark::State& state) {
  listKernel(state, [](const Physics::Triangle& t, const Jy::Point3_float& p) {
    // Sums the squared distances from the point to each triangle's nearest point.
    return (t.nearestPoint(p) - p).lengthSquared();
  });
}

void BM_Kernel_HasContact(benchmark::State& state) {
  listKernel(state, [](const Physics::Triangle& t, const Jy::Point3_float& p) {
    // Counts the triangles for which hasContact holds at the ball's radius.
    return t.hasContact(p, kBallRadius) ? 1.0f : 0.0f;
  });
}

// Bullet's query for the same ball on the same floor: a sphere object's
// contact test against the BVH mesh.
void BM_Kernel_BulletContactTest(benchmark::State& state) {
  // The same ball point as the 8-triangle kernel; Bullet's world holds only the floor, and its 14
  // substeps are never used since it is not stepped.
  KernelScene k(8);
  BulletWorld world(k.triangles, 0, 14);
  btSphereShape sphere(kBallRadius);
  btCollisionObject object;
  // The query sphere is a lone collision object, never added to the world.
  object.setCollisionShape(&sphere);
  btTransform t;
  t.setIdentity();
  t.setOrigin(btVector3(k.point.x, k.point.y, k.point.z));
  object.setWorldTransform(t);
  struct Deepest : btCollisionWorld::ContactResultCallback {
    btScalar deepest = 0;
    btScalar addSingleResult(btManifoldPoint& p, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
      // Penetrations have negative distance; the smallest is kept.
      deepest = std::fmin(deepest, p.getDistance());
      return 0;
    }
  };
  for (auto _ : state) {
    Deepest callback;
    world.world().contactTest(&object, callback);
    benchmark::DoNotOptimize(callback.deepest);
  }
}

void kernelArgs(benchmark::internal::Benchmark* b) {
  // Each list length runs once with the grid and once over all 2,048 triangles: 6 runs.
  for (int list : {8, 32, 128}) {
    b->Args({list, 1});
    b->Args({list, 0});
  }
}

BENCHMARK(BM_Kernel_Search)->Apply(kernelArgs);
BENCHMARK(BM_Kernel_NearestPoint)->Apply(kernelArgs);
BENCHMARK(BM_Kernel_HasContact)->Apply(kernelArgs);
// Only list lengths here, since the scene's own query takes no list.
BENCHMARK(BM_Kernel_GetDeepestContact)->Arg(8)->Arg(32)->Arg(128);
BENCHMARK(BM_Kernel_BulletContactTest);

// ---------------------------------------------------------------- block load

void BM_Load_Ours(benchmark::State& state) {
  const Field& f = playfield(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // A fresh mesh each iteration, so its construction, load and destruction are all timed.
    Physics::Mesh mesh;
    Physics::BlockReader reader(f.block.data(), static_cast<std::int64_t>(f.block.size()));
    if (!mesh.load(reader)) state.SkipWithError("the block did not load");
    benchmark::DoNotOptimize(mesh.triangles.items);
  }
  // The block's size in bytes, for comparing loads of the same data.
  state.counters["bytes"] = static_cast<double>(f.block.size());
}

void BM_Load_Bullet(benchmark::State& state) {
  const Field& f = playfield(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    btTriangleMesh mesh;
    for (const PhysTool::Triangle& t : f.triangles) {
      mesh.addTriangle(btVector3(t.p0.x, t.p0.y, t.p0.z), btVector3(t.p1.x, t.p1.y, t.p1.z),
                       btVector3(t.p2.x, t.p2.y, t.p2.z));
    }
    // The shape's constructor builds the BVH, so the timed work is copying the triangles and
    // building the tree.
    btBvhTriangleMeshShape shape(&mesh, true);
    benchmark::DoNotOptimize(&shape);
  }
}

BENCHMARK(BM_Load_Ours)->Arg(50000)->Unit(benchmark::kMillisecond);
// Both at 50,000 triangles, reported in milliseconds.
BENCHMARK(BM_Load_Bullet)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace

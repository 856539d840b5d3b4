#pragma once

// The physics world of one table. It owns nothing it simulates: the table
// host creates the balls, bodies, sensors, magnets and splines, registers
// them here and keeps them. Once per frame the world runs a broad phase
// over the whole frame time, then eleven passes per substep:
//
//   process0  rigid bodies follow their animated nodes
//   process1  effectors likewise
//   process2  responsive bodies run their own dynamics
//   process3  processable bodies run their own process
//   process4  balls are integrated (damping, emitters, splines, constraints)
//   process5  near bodies per ball from the frame's candidates
//   process6  collision pass: contacts bounce with restitution
//   process7  magnets pull; gravity enters the velocities
//   process8  contact pass: approaching velocity removed, no bounce
//   process9  separation pass: overlaps pushed out
//   processA  splines and constraints again, sensors, processables, wires
//
// Stepping allocates nothing: every list a pass fills is sized by makeClean
// to the most it can hold and only emptied and refilled.

#include <cstdint>

#include "jy/containers/Array.h"
#include "jy/containers/DynamicArray.h"
#include "jy/core/Bounding.h"
#include "jy/core/Random.h"
#include "jy/core/Tuple.h"
#include "table/physics/Ball.h"
#include "table/physics/BallSpline.h"
#include "table/physics/Material.h"
#include "table/physics/PointMagnet.h"
#include "table/physics/RigidBody.h"
#include "table/physics/Sensor.h"
#include "table/physics/WireSensor.h"

namespace Jy {
class InputStream;
class OutputStream;
}  // namespace Jy

namespace Physics {

// The longest substep a frame is cut into by default (833 Hz); a table's
// physics descriptor may set another.
inline constexpr float defaultMaximumStep = 0.0012f;
// The most balls a world holds: every ball set is a 32-bit mask.
inline constexpr std::int32_t maxBalls = 32;

// ceil(dt / maximumStep) substeps; none for a frame time that is not a
// positive number.
std::int32_t substepCount(float dt, float maximumStep);

class Scene {
 public:
  // dirty bits.
  static constexpr std::uint32_t dirtyBalls = 1u << 0;
  static constexpr std::uint32_t dirtyBodies = 1u << 1;
  static constexpr std::uint32_t dirtySensors = 1u << 2;

  MaterialProperties materials[materialCount];
  BallPairProperties ballPairs[ballPairCount];
  Jy::Vector3_float gravity{0.0f, 0.0f, 0.0f};
  // Shake of the whole playfield (nudge), copied into bodies and wires.
  Jy::Vector3_float additionalPosition{0.0f, 0.0f, 0.0f};
  Jy::Vector3_float additionalVelocity{0.0f, 0.0f, 0.0f};

  Jy::DynamicArray<Ball*> balls;
  Jy::DynamicArray<RigidBody*> rigidBodies;
  Jy::DynamicArray<ProcessableRigidBody*> processableRigidBodies;
  Jy::DynamicArray<ResponsiveRigidBody*> responsiveRigidBodies;
  Jy::DynamicArray<Effector*> effectors;
  Jy::DynamicArray<Processable*> processables;
  Jy::DynamicArray<Sensor*> sphereSensors;
  Jy::DynamicArray<Sensor*> meshSensors;
  Jy::DynamicArray<WireSensor*> wireSensors;
  Jy::DynamicArray<PointMagnet*> pointMagnets;
  Jy::DynamicArray<BallSpline*> ballSplines;

  // Rebuilt by makeClean: rigid, processable rigid, responsive bodies, effectors.
  Jy::FenceArray<RigidBodyBase*> allBodies;
  // World centre and bounding radius of each sensor, refreshed every frame.
  Jy::Array<Jy::BoundingSphere_float> sphereSensorSpheres;
  Jy::Array<Jy::BoundingSphere_float> meshSensorSpheres;
  // Balls in collisions this frame (physics on, not on a spline), resp. in
  // sensing (physics on).
  Jy::FenceArray<Ball*> freeBalls;
  Jy::FenceArray<Ball*> activeBalls;
  std::uint32_t dirty = 0;

  // Upper bounds of the three iterated passes (the host sets them from the
  // table's physics descriptor).
  std::int32_t collisionIterations = 3;
  std::int32_t contactIterations = 3;
  std::int32_t separationIterations = 3;
  float maximumStep = defaultMaximumStep;
  // Draws the variant of a hit sound.
  Jy::FastRandom random{0};

  Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // Registration while the table loads; nothing is ever removed.
  // A ball gets its mask bit; a 33rd ball is refused (false, logged).
  bool add(Ball& ball);
  // A body whose shape has a triangle of material 0 or 1 (or no shape) is
  // not added (false).
  bool add(RigidBody& body);
  bool add(ProcessableRigidBody& body);
  bool add(ResponsiveRigidBody& body);
  void add(Effector& effector);
  void add(Processable& processable);
  void add(PointMagnet& magnet);
  void add(BallSpline& spline);
  void add(Sensor& sensor);
  void add(WireSensor& wire);
  void postInitialize();

  void setGravity(const Jy::Vector3_float& g);
  void setAdditionalPosition(const Jy::Vector3_float& p);
  void setAdditionalVelocity(const Jy::Vector3_float& v);

  // Sizes the derived lists after registrations.
  void makeClean();
  // The per-frame reset (full: a table reset, which also stops plain
  // bodies, restarts responsive ones and frees balls from splines).
  void reset(bool full);
  // The broad phase over the frame time dt.
  void coarseProcess(float dt);
  void process0(float h);
  void process1(float h);
  void process2(float h);
  void process3(float h);
  void process4(float h);
  void process5(float h);
  void process6(float h);
  void process7(float h);
  void process8(float h);
  void process9(float h);
  void processA(float h);
  void updateRigidBodyVelocitiesAccordingToTransformables(float dt);
  void updateRigidBodiesAccordingToTransformables();
  // Pushes balls, bodies, processables and wires to their nodes.
  void actualize();

  // One frame of dt: velocities from the nodes, reset, broad phase, the
  // substeps of at most maximumStep, the bodies back on their nodes, and the
  // push to the nodes. Returns the number of substeps.
  std::int32_t step(float dt);

  // The frame's sound requests: cleared before the physics step, played
  // after it (three hit voices per ball, a fading rolling voice).
  void preSfx();
  void postSfx();
  // The ball-pair sounds of balls of materials m0 and m1 (0 to 3), kept in
  // both pair entries; false when a material is outside or an entry is full,
  // resp. does not hold the sound.
  bool addBallSfx(std::int32_t m0, std::int32_t m1, Sfx sound);
  bool removeBallSfx(std::int32_t m0, std::int32_t m1, Sfx sound);

  // Contact resolution (one iteration each); true when something was
  // resolved, resp. moved.
  bool doIteration(float h, float e);
  bool doSeparationIteration();
  // The deepest approaching contact of ball i: another ball in bc or a body
  // in c (c.body null when none).
  void getDeepestContact(std::int32_t i, BallContact& bc, Contact& c);

  // The world's state: no counts, no version; the world that reads it must
  // hold the same objects in the same order. A load that fails (short,
  // unusable values, an index outside its list) leaves the world as it was
  // and answers false.
  void saveState(Jy::OutputStream& out);
  bool loadState(Jy::InputStream& in);

  // Positions in the lists, -1 when absent.
  std::int32_t ballIndex(const Ball* ball) const;
  std::int32_t bodyIndex(const RigidBodyBase* body) const;
  std::int32_t splineIndex(const BallSpline* spline) const;

 private:
  bool addBody(RigidBodyBase& body);
  void sizeBallLists(Ball& ball);
  // Room in every reporting body's contact list for all it can record in a
  // frame of that many substeps, so recording never allocates mid-frame.
  void reserveReportedContacts(std::int32_t substeps);
  void detectSensors(Ball& ball);
  bool loadStateRecords(Jy::InputStream& in);
  void saveStateRecords(Jy::OutputStream& out);
};

}  // namespace Physics

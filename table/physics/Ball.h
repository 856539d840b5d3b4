#pragma once

// One pinball in the physics world: pose and velocities, mass properties,
// damping, the nodes of its model, the particle emitters it carries, the
// guide path it may ride, its constraints, and the scratch lists the world's
// passes fill (candidate bodies and sensors, balls hit this frame).

#include <cstdint>

#include "jy/containers/Array.h"
#include "jy/containers/DynamicArray.h"
#include "jy/core/IString.h"
#include "jy/core/Matrix.h"
#include "jy/core/Tuple.h"
#include "sound/SfxManager.h"
#include "table/physics/Contact.h"
#include "table/physics/Material.h"
#include "table/physics/Mesh.h"

namespace Jy::Fp {
class Transformable;
}

namespace Physics {

class BallConstraint;
class BallSpline;
class RigidBodyBase;
class Scene;
class StateReader;
class StateWriter;

// A particle emitter of the ball's model as the ball drives it: the particle
// system's emitter node behind a small face, so the physics needs nothing of
// the particle system but these three operations.
class Emitter {
 public:
  virtual ~Emitter() = default;
  // The emitter node's name.
  virtual Jy::PureString name() const = 0;
  // Emits for dt: clears the emission-off flag, advances the node by dt in
  // its own frame, sets the flag again.
  virtual void emitFor(float dt) = 0;
  // Removes every live particle.
  virtual void reset() = 0;
  // Emits for dt in the given world frame: emission on, the particle system
  // stepped under the frame, emission off again.
  virtual void emitAt(float dt, const Jy::Matrix_float& frame) = 0;
  virtual std::int32_t liveParticleCount() const = 0;
  // The emitter node's local matrix.
  virtual const Jy::Matrix_float& localMatrix() const = 0;
  // Plays the effect from its start with the node at `local`: the node is
  // marked dirty and moved, live particles removed, emission switched on.
  virtual void restartAt(const Jy::Matrix_float& local) = 0;

 protected:
  Emitter() = default;
  Emitter(const Emitter&) = default;
  Emitter& operator=(const Emitter&) = default;
};

// q advanced by the world-frame angular velocity w over dt, renormalised.
Jy::Quaternion_float rotate(const Jy::Quaternion_float& q, const Jy::Vector3_float& w, float dt);

class Ball {
 public:
  // A saved ball names its spline by its index in the world's list in one
  // byte, 255 meaning none: a world whose splines a saved ball could not all
  // name is refused when its table loads.
  static constexpr std::int32_t maxSplines = 255;
  static constexpr std::int32_t maxConstraints = 4;
  static constexpr std::int32_t particleSlotCount = 32;
  // The integration slows a faster ball to this speed (m/s).
  static constexpr float maxSpeed = 4.0f;

  struct SphereSensor {
    Jy::Point3_float centre;
    float radiusSq;  // (R + ball radius)²
    std::uint32_t* mask;
  };
  struct MeshSensor {
    Jy::Point3_float centre;
    float radiusSq;
    std::uint32_t* mask;
    Jy::Matrix3x4c_float matrix;  // the sensor node's world matrix
    MeshGrid grid;
  };
  struct ParticleSlot {
    Emitter* emitter = nullptr;
    float threshold = 1.0e15f;  // emits while the ball is faster than this
  };
  // An effect at a contact: plays when the relative speed (for the impact
  // effects: the speed lost) exceeds the threshold.
  struct EffectSlot {
    Emitter* emitter = nullptr;
    float threshold = 0.0001f;
  };
  static constexpr std::int32_t collisionVoiceCount = 3;
  // The loudest hit of the frame.
  struct CollisionRequest {
    Sfx sound = noSfx;
    float volume = 0.0f;
    Jy::Point3_float position{0.0f, 0.0f, 0.0f};
  };
  struct CollisionVoice {
    SfxInstance voice;
    // The volume it was started with.
    float volume = 0.0f;
  };
  // The rolling contact pressing hardest into its surface this frame.
  struct RollingRequest {
    Sfx sound = noSfx;
    float pressure = 0.0f;
    float volume = 0.0f;
    float pitch = 0.0f;
  };

  Jy::Point3_float position{0.0f, 0.0f, 0.0f};
  std::uint32_t mask = 0;
  Jy::Fp::Transformable* ballNode = nullptr;
  Jy::Fp::Transformable* shadowNode = nullptr;
  Jy::Fp::Transformable* centerNode = nullptr;
  Jy::Quaternion_float orientation{0.0f, 0.0f, 0.0f, 1.0f};
  Jy::Vector3_float velocity{0.0f, 0.0f, 0.0f};
  Jy::Vector3_float angularVelocity{0.0f, 0.0f, 0.0f};  // world frame, rad/s
  // Per substep, resp. per frame (sized by the world to hold every body).
  Jy::FenceArray<RigidBodyBase*> nearBodies;
  Jy::FenceArray<RigidBodyBase*> candidateBodies;
  Jy::FenceArray<SphereSensor> sphereSensorCandidates;
  Jy::FenceArray<MeshSensor> meshSensorCandidates;
  float radius = defaultBallRadius;
  float inverseInertia = 1.0f / (0.4f * defaultBallRadius * defaultBallRadius);
  float inverseMass = 1.0f;
  // Speed loss a + b·s + c·s² per second.
  float linearDamping[3] = {0.0f, 0.0f, 0.0f};
  float angularDamping[3] = {0.0f, 0.0f, 0.0f};
  float restLinearSpeedSq = 0.0002f;
  float restAngularSpeedSq = 0.6f;
  float gravityMultiplier = 1.0f;
  bool physicsOn = true;
  // Kept for the ball's owner; the physics does not read it.
  bool captured = false;
  BallSpline* spline = nullptr;
  Jy::Point3_float previousPosition{0.0f, 0.0f, 0.0f};
  Jy::Quaternion_float previousOrientation{0.0f, 0.0f, 0.0f, 1.0f};
  float maxContactSpeed = 0.0f;
  // One entry per other ball hit this frame (room for every ball).
  Jy::DynamicArray<BallContact> ballContacts;
  // Row of the ball-pair table (0 to 3).
  std::int32_t material = 0;
  float restitutionMultiplier = 1.0f;
  bool needsCheck = false;
  float shadowHeight = 0.0f;
  BallConstraint* constraints[maxConstraints] = {};
  std::int32_t constraintCount = 0;
  ParticleSlot particleSlots[particleSlotCount];
  // Per surface material, resp. per other ball's material.
  EffectSlot materialFxSlots[materialCount];
  EffectSlot ballFxSlots[ballMaterialCount];
  EffectSlot wallFx;
  EffectSlot landingFx;
  CollisionRequest collisionRequest;
  CollisionVoice collisionVoices[collisionVoiceCount];
  RollingRequest rollingRequest;
  // Substeps the rolling sound is still held without a rolling contact.
  std::int32_t rollingHoldCounter = 0;
  SfxInstance rollingVoice;

  Ball() = default;
  Ball(const Ball&) = delete;
  Ball& operator=(const Ball&) = delete;

  // Sets radius, inverse mass and the inverse inertia of a solid sphere.
  void setMassProperties(float ballRadius, float ballInverseMass);

  // Attaches the ball to a guide path, or detaches it with null.
  void setSpline(BallSpline* path) { spline = path; }
  // False when the ball already has four constraints.
  bool addConstraint(BallConstraint& constraint);
  // False when the constraint is not the ball's.
  bool removeConstraint(BallConstraint& constraint);

  // The first filled particle slot whose emitter has that name (the search
  // ends at the first empty slot); 0 when none has it.
  std::int32_t particleIndex(const Jy::PureString& name) const;

  // An impulse J on the ball at `lever` from its centre (as a moving body
  // gives it), then the ball re-integrated over the substep.
  void applyImpulse(const Jy::Vector3_float& lever, const Jy::Vector3_float& J, float h,
                    const Jy::Vector3_float& gravity);
  // Integration over h: a ball faster than 4 m/s is first slowed to 4 m/s,
  // then integrate_.
  void update(float h, const Jy::Vector3_float& gravity);
  // Position and orientation over h from the substep start, gravity applied
  // to the position only; the velocity is left as it is. A velocity above
  // the cap (a contact or a kick within the substep set it) moves the ball
  // only as far as the cap allows: no substep carries a ball farther.
  void integrate_(float h, const Jy::Vector3_float& gravity);
  // The velocity the position moves with: the velocity, slowed to the cap.
  Jy::Vector3_float stepVelocity() const;
  // The ball's whole substep (the world's fourth pass): integration,
  // damping, speed-driven emitters, spline guidance, constraints; then it is
  // marked for contact checking with its near-body list emptied.
  void process(float h, const Jy::Vector3_float& gravity, const Jy::Vector3_float& shake,
               const MaterialProperties* materials);
  // Keeps the ball on its spline: position on the path's centre line,
  // velocity along it (reversed with the material's restitution past an
  // end), rolling without sliding.
  void applySpline_(const Jy::Vector3_float& shake, const MaterialProperties* materials);
  void applyConstraints();

  // Writes the ball to its nodes (ball, shadow, centre); called at the end
  // of every frame and after a state load.
  void actualize();
  // Places the centre node at the ball without its rolling.
  void actualizeForParticleSystem();

  // False, with the reader failed, when the state names a spline or ball the
  // world does not have or holds unusable values.
  bool loadState(Scene& world, StateReader& in);
  void saveState(const Scene& world, StateWriter& out) const;

 private:
  void dampLinear(float h, float& speed);
  void dampAngular(float h);
};

}  // namespace Physics

#pragma once

// Everything a ball collides with besides other balls. A body is tied to a
// node of the table model: a plain body follows its animated node (deriving
// velocities from the node's motion so balls feel it), a self-driven body
// writes its own pose to the node. Kinds: RigidBody (moved only by its
// node: static meshes, colliders), ResponsiveRigidBody (own dynamics and
// contact response), ProcessableRigidBody (own per-substep process) and
// Effector (kicks the ball). Processable and BallConstraint are the
// non-body objects the world steps.

#include <cstdint>
#include <limits>

#include "jy/containers/DynamicArray.h"
#include "jy/core/Matrix.h"
#include "jy/core/Tuple.h"
#include "table/physics/Contact.h"
#include "table/physics/Mesh.h"

namespace Jy::Fp {
class Transformable;
}

namespace Physics {

class Ball;
class Collidable;
class Scene;
class StateReader;
class StateWriter;

class RigidBodyBase {
 public:
  // motionFlags bits.
  static constexpr std::uint8_t writePoseToNode = 1u << 0;
  static constexpr std::uint8_t moving = 1u << 1;
  static constexpr std::uint8_t rotating = 1u << 2;

  ContactResponse contactResponse = resolveStaticContact;
  // Axes X, Y, Z and translation T in world coordinates without the shake.
  Jy::Matrix3x4c_float pose = Jy::Matrix3x4c_float::identity;
  float nearRadiusSq = 0.0f;     // (R + 2·r0)² of the shape
  float contactRadiusSq = 0.0f;  // (R + r0)² of the shape
  std::uint8_t motionFlags = 0xff;
  bool enabled = true;
  bool followsNode = true;
  Collidable* shape = nullptr;
  // The shape's mesh data, so the contact search reads one object; empty for
  // a sphere, which no contact search finds.
  MeshGrid mesh;
  Jy::Fp::Transformable* node = nullptr;
  Jy::Vector3_float additionalPosition{0.0f, 0.0f, 0.0f};
  Jy::Vector3_float additionalVelocity{0.0f, 0.0f, 0.0f};
  Jy::Vector3_float velocity{0.0f, 0.0f, 0.0f};
  Jy::Vector3_float angularVelocity{0.0f, 0.0f, 0.0f};
  // Contacts approaching faster than this are recorded in `contacts`.
  float reportThreshold = std::numeric_limits<float>::max();
  Jy::DynamicArray<Contact> contacts;

  RigidBodyBase();
  virtual ~RigidBodyBase();
  RigidBodyBase(const RigidBodyBase&) = delete;
  RigidBodyBase& operator=(const RigidBodyBase&) = delete;

  // False, with the reader failed, when the saved values cannot be used.
  virtual bool loadState(Scene& world, StateReader& in);
  virtual void saveState(const Scene& world, StateWriter& out) const;

  // Takes the shape, its two squares and its mesh data.
  void setCollidable(Collidable& collidable);
  // Ties the body to its node: the pose becomes the node's world matrix (to
  // be written back), the velocities zero.
  void setTransformable(Jy::Fp::Transformable& transformable);

  // Velocities from the node's motion since the pose (once per frame).
  void updateVelocitiesAccordingToTransformable_(float dt);
  // The translation-only form, for self-driven bodies.
  void updateVelocityAccordingToTransformable_(float dt);
  // Advances the pose along the derived velocities (once per substep).
  void updateMatrixAccordingToTransformable_(float h);
  void updatePositionAccordingToTransformable_(float h);
  // The pose's translation, resp. whole pose, from the node.
  void setPositionAccordingToTransformable_();
  void setMatrixAccordingToTransformable_();
  // Writes the pose (plus the shake) to the node when asked to.
  void actualize();
  // The pose with the shake as a world matrix: where the node is put.
  Jy::Matrix_float worldPose() const;
  // The node's local translation (its local matrix brought up to date
  // first), resp. the node put back there with its transform marked dirty;
  // the origin and nothing without a node.
  Jy::Vector3_float nodeLocalTranslation() const;
  void setNodeLocalTranslation(const Jy::Vector3_float& t);

  // Improves c with the triangles of one grid cell's list, for the ball
  // centre P in the body's axes, which moved by `moved` (world axes) since
  // the substep's start. A centre that went through a triangle's face
  // meanwhile meets the face from the side it came from, deepest of all, so
  // that no substep carries a ball through a wall however thin.
  void getContact(Contact& c, const Jy::Point3_float& P, const Jy::Vector3_float& moved,
                  const std::uint16_t* list);

  Jy::Vector3_float axisX() const { return {pose.c[0], pose.c[1], pose.c[2]}; }
  Jy::Vector3_float axisY() const { return {pose.c[3], pose.c[4], pose.c[5]}; }
  Jy::Vector3_float axisZ() const { return {pose.c[6], pose.c[7], pose.c[8]}; }
  Jy::Point3_float translation() const { return {pose.c[9], pose.c[10], pose.c[11]}; }
  void setTranslation(const Jy::Tuple3_float& t) {
    pose.c[9] = t.x;
    pose.c[10] = t.y;
    pose.c[11] = t.z;
  }
};

class RigidBody : public RigidBodyBase {};

class ResponsiveRigidBody : public RigidBodyBase {
 public:
  virtual void setGravity(const Jy::Vector3_float&) {}
  virtual void reset() = 0;
  virtual void restart() = 0;
  virtual void updateVelocitiesAccordingToTransformable(float dt) = 0;
  virtual void setMatrixAccordingToTransformable() = 0;
  virtual void process(float h) = 0;
};

// A responsive body that writes its own rotation and takes only its
// translation from its node, which it puts back at its rest place every
// frame (flipper, spinner, diverter).
class SelfDrivenBody : public ResponsiveRigidBody {
 public:
  // The node's local translation at initialize.
  Jy::Vector3_float restTranslation{0.0f, 0.0f, 0.0f};

  void reset() override { setNodeLocalTranslation(restTranslation); }
  void updateVelocitiesAccordingToTransformable(float dt) override {
    updateVelocityAccordingToTransformable_(dt);
  }
  void setMatrixAccordingToTransformable() override { setPositionAccordingToTransformable_(); }
};

class ProcessableRigidBody : public RigidBodyBase {
 public:
  virtual void postInitialize() = 0;
  virtual void reset() = 0;
  virtual void process(float h) = 0;
  // Its own push to the node, in place of the pose write.
  virtual void actualize() = 0;
};

class Effector : public RigidBodyBase {
 public:
  virtual void reset() = 0;
};

class Processable {
 public:
  virtual ~Processable() = default;
  virtual void reset() = 0;
  virtual void process(float h, const Jy::Vector3_float& gravity) = 0;
  virtual void processCollision(float h, std::int32_t ballIndex, Ball& ball, float e) = 0;
  virtual void actualize() = 0;
  // False, with the reader failed, when the saved values cannot be used.
  virtual bool loadState(StateReader& in) = 0;
  virtual void saveState(StateWriter& out) const = 0;

 protected:
  Processable() = default;
  Processable(const Processable&) = default;
  Processable& operator=(const Processable&) = default;
};

class BallConstraint {
 public:
  virtual ~BallConstraint() = default;
  virtual void apply(Ball& ball) = 0;
  virtual void actualize(Ball& ball) = 0;

 protected:
  BallConstraint() = default;
  BallConstraint(const BallConstraint&) = default;
  BallConstraint& operator=(const BallConstraint&) = default;
};

}  // namespace Physics

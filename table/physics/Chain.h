#pragma once

// A chain: a rope of point masses, one per model node, kept together by
// position-based constraints (fixed link lengths, nodes pinned to anchor
// nodes, nodes glued to balls) under gravity with a constant speed loss.
// Free balls push its nodes out of their way; the chain writes each node's
// transform back so the links point along the rope, and reports the balls
// that touched it this frame and how much it moves.

#include <cstdint>

#include "jy/containers/Array.h"
#include "jy/containers/DynamicArray.h"
#include "jy/core/Tuple.h"
#include "table/physics/RigidBody.h"
#include "table/physics/Scene.h"

namespace Jy::Fp {
class Transformable;
}

namespace Physics {

// A ball that pushed the chain this frame and the speed of its largest push.
struct ChainBallContact {
  Ball* ball = nullptr;
  float speed = 0.0f;
};

class Chain : public Processable {
 public:
  struct Node {
    Jy::Point3_float position{0.0f, 0.0f, 0.0f};
    Jy::Vector3_float velocity{0.0f, 0.0f, 0.0f};
    Jy::Fp::Transformable* node = nullptr;
    // The node's local Z axis at initializeNode: the links roll about it.
    Jy::Vector3_float restZ{0.0f, 0.0f, 1.0f};
    float inverseMass = 0.0f;
    // Rest distance to the next node.
    float linkLength = 0.0f;
    Jy::Point3_float startPosition{0.0f, 0.0f, 0.0f};
  };
  struct BallNode {
    std::int32_t node;
    Ball* ball;
    Jy::Point3_float savedPosition;
  };
  struct AnchorNode {
    std::int32_t node;
    Jy::Fp::Transformable* anchor;
  };
  // Per world ball: the ball that pushed the chain and its largest squared push.
  struct BallSlot {
    Ball* ball = nullptr;
    float largestPushSq = 0.0f;
  };

  std::int32_t iterations = 6;
  float tolerance = 1.0e-5f;
  // Speed every node loses per second.
  float damping = 0.1f;
  Jy::Array<Node> nodes;
  Jy::DynamicArray<BallNode> ballLinks;
  Jy::DynamicArray<AnchorNode> anchors;
  BallSlot ballContacts[maxBalls];
  // Sum of the squared node speeds (all but the last), from actualize.
  float motion = 0.0f;

  Chain() = default;

  // count nodes, each with the inverse mass and link length when they are
  // not negative.
  void initialize(std::int32_t count, float inverseMass, float length);
  // Node i at n's world position, at rest; inverse mass and link length
  // replaced only by values that are not negative. False for an i outside.
  bool initializeNode(std::int32_t i, Jy::Fp::Transformable& n, float inverseMass = -1.0f,
                      float length = -1.0f);
  // Glues the ball to node i, resp. pins node i to the anchor node; false
  // for an i outside. There is no removal.
  bool addBall(std::int32_t i, Ball& ball);
  bool addAnchor(std::int32_t i, Jy::Fp::Transformable& anchor);
  // The balls that pushed the chain this frame, in world ball order, at most
  // capacity of them; their number.
  std::int32_t getBallContacts(ChainBallContact* out, std::int32_t capacity) const;

  void reset() override;
  void process(float h, const Jy::Vector3_float& gravity) override;
  void processCollision(float h, std::int32_t ballIndex, Ball& ball, float e) override;
  void actualize() override;
  bool loadState(StateReader& in) override;
  void saveState(StateWriter& out) const override;

  // The constraint iterations; kn and kb turn the nodes' and the glued balls'
  // displacements into velocity.
  void apply(float h, float kn, float kb);
};

}  // namespace Physics

#include "table/physics/Chain.h"

#include <algorithm>
#include <cmath>

#include "jy/scene/Space.h"
#include "table/physics/Ball.h"
#include "table/physics/StateStream.h"

namespace Physics {

namespace {

// Below this squared distance a ball centre sits on a node and gives no
// direction to push along.
constexpr float coincidentSq = 1.0e-24f;
// Slower than this after the damping, a node stops.
constexpr float restSpeed = 1.0e-5f;

Jy::Vector3_float column(const Jy::Matrix_float& m, int axis) {
  return {m.m[4 * axis], m.m[4 * axis + 1], m.m[4 * axis + 2]};
}

}  // namespace

void Chain::initialize(std::int32_t count, float inverseMass, float length) {
  iterations = 6;
  tolerance = 1.0e-5f;
  damping = 0.1f;
  nodes.allocate(std::max(count, 0));
  for (Node& n : nodes) {
    n = Node();
    if (inverseMass >= 0.0f) n.inverseMass = inverseMass;
    if (length >= 0.0f) n.linkLength = length;
  }
}

bool Chain::initializeNode(std::int32_t i, Jy::Fp::Transformable& n, float inverseMass, float length) {
  if (i < 0 || i >= nodes.count) return false;
  Node& node = nodes[i];
  node.position = n.worldMatrix().translation();
  node.velocity = Jy::Vector3_float(0.0f, 0.0f, 0.0f);
  node.node = &n;
  n.calculateMatrix();
  node.restZ = column(n.localMatrix, 2);
  if (inverseMass >= 0.0f) node.inverseMass = inverseMass;
  if (length >= 0.0f) node.linkLength = length;
  return true;
}

bool Chain::addBall(std::int32_t i, Ball& ball) {
  if (i < 0 || i >= nodes.count) return false;
  ballLinks.add({i, &ball, ball.position});
  return true;
}

bool Chain::addAnchor(std::int32_t i, Jy::Fp::Transformable& anchor) {
  if (i < 0 || i >= nodes.count) return false;
  anchors.add({i, &anchor});
  return true;
}

std::int32_t Chain::getBallContacts(ChainBallContact* out, std::int32_t capacity) const {
  std::int32_t n = 0;
  for (const BallSlot& slot : ballContacts) {
    if (n >= capacity) break;
    if (slot.ball == nullptr) continue;
    // The push per substep of a millisecond's order read as a speed.
    out[n++] = {slot.ball, std::sqrt(slot.largestPushSq) * 1000.0f};
  }
  return n;
}

void Chain::reset() {
  motion = 0.0f;
  for (BallSlot& slot : ballContacts) slot = BallSlot();
}

void Chain::process(float h, const Jy::Vector3_float& gravity) {
  // Gravity enters the velocity before the move, so that the constraints
  // take back in the same substep all it added: a chain hanging still has
  // no speed left (moved first, each node of a resting chain would keep
  // gravity's g·h and a long chain would never count as still).
  for (Node& n : nodes) {
    n.velocity += gravity * h;
    n.position += n.velocity * h;
  }
  apply(h, 1.0f / h, 1.0f / h);
}

void Chain::apply(float h, float kn, float kb) {
  for (Node& n : nodes) n.startPosition = n.position;
  for (BallNode& link : ballLinks) link.savedPosition = link.ball->position;
  const float toleranceSq = tolerance * tolerance;
  const auto fixLink = [this](std::int32_t k) {
    Node& a = nodes[k];
    Node& b = nodes[k + 1];
    const Jy::Vector3_float D = b.position - a.position;
    const float L = D.length();
    if (!(std::fabs(L - a.linkLength) >= tolerance) || !(L > 0.0f)) return false;
    // Both ends move alike, whatever their masses.
    const Jy::Point3_float c = a.position + D * 0.5f;
    const Jy::Vector3_float half = D * (a.linkLength * 0.5f / L);
    a.position = c - half;
    b.position = c + half;
    return true;
  };
  bool moved = true;
  for (std::int32_t it = 0; it < iterations && moved; ++it) {
    moved = false;
    for (BallNode& link : ballLinks) {
      Node& N = nodes[link.node];
      Ball& B = *link.ball;
      if (!((B.position - N.position).lengthSquared() >= toleranceSq)) continue;
      const float masses = N.inverseMass + B.inverseMass;
      if (!(masses > 0.0f)) continue;
      // The common point that keeps their mass centre.
      const Jy::Point3_float meet((B.position.x * N.inverseMass + N.position.x * B.inverseMass) / masses,
                                  (B.position.y * N.inverseMass + N.position.y * B.inverseMass) / masses,
                                  (B.position.z * N.inverseMass + N.position.z * B.inverseMass) / masses);
      N.position = B.position = meet;
      moved = true;
    }
    for (const AnchorNode& anchor : anchors)
      nodes[anchor.node].position = anchor.anchor->worldMatrix().translation();
    for (std::int32_t k = 0; k + 1 < nodes.count; ++k) moved |= fixLink(k);
    for (std::int32_t k = nodes.count - 2; k >= 0; --k) moved |= fixLink(k);
  }
  const float loss = damping * h;
  for (Node& n : nodes) {
    n.velocity += (n.position - n.startPosition) * kn;
    const float s = n.velocity.length();
    const float slowed = s - loss;
    if (slowed < restSpeed) {
      n.velocity = Jy::Vector3_float(0.0f, 0.0f, 0.0f);
    } else {
      n.velocity *= slowed / s;
    }
  }
  for (BallNode& link : ballLinks) link.ball->velocity += (link.ball->position - link.savedPosition) * kb;
}

void Chain::processCollision(float h, std::int32_t ballIndex, Ball& ball, float) {
  for (const BallNode& link : ballLinks) {
    if (link.ball == &ball) return;
  }
  const float r = ball.radius;
  for (Node& N : nodes) {
    const Jy::Vector3_float d = N.position - ball.position;
    const float dSq = d.lengthSquared();
    if (!(dSq < r * r) || !(dSq > coincidentSq)) continue;
    const float masses = N.inverseMass + ball.inverseMass;
    if (!(masses > 0.0f)) continue;
    const Jy::Vector3_float u = d / std::sqrt(dSq);
    // From the node out to the ball's surface, shared by inverse mass: the
    // node takes H, the ball moves away by the rest.
    const Jy::Vector3_float P = ball.position + u * r - N.position;
    const Jy::Vector3_float H = P * (N.inverseMass / masses);
    const Jy::Vector3_float toBall = H - P;
    N.position += H;
    N.velocity += H / h;
    ball.position += toBall;
    ball.velocity += toBall / h;
    if (ballIndex >= 0 && ballIndex < maxBalls) {
      BallSlot& slot = ballContacts[ballIndex];
      slot.ball = &ball;
      slot.largestPushSq = std::max(slot.largestPushSq, H.lengthSquared());
    }
  }
}

void Chain::actualize() {
  motion = 0.0f;
  if (nodes.count < 2) return;
  for (std::int32_t k = 0; k + 1 < nodes.count; ++k) {
    const Node& node = nodes[k];
    motion += node.velocity.lengthSquared();
    Jy::Fp::Transformable* n = node.node;
    if (n == nullptr) continue;
    Jy::Matrix_float inverse = Jy::Matrix_float::identity;
    if (n->parent != nullptr) n->parent->worldMatrix().getInverse(inverse);
    Jy::Vector3_float x = inverse.transformVector(nodes[k + 1].position - node.position);
    // restZ × x (not x × restZ): a link lying as it rests keeps its rest
    // frame instead of being turned half round its own axis.
    Jy::Vector3_float y = Jy::cross(node.restZ, x);
    // Two nodes on one spot, or a link along the roll axis, give no frame:
    // the node keeps its last one.
    if (!(x.lengthSquared() > coincidentSq) || !(y.lengthSquared() > coincidentSq)) continue;
    x.normalize();
    y.normalize();
    const Jy::Vector3_float z = Jy::cross(x, y);
    const Jy::Point3_float t = inverse.transformPoint(node.position);
    // A joint's local matrix lives in its skeleton: the pointer reaches it.
    Jy::Matrix_float& local = n->localMatrixPointer != nullptr ? *n->localMatrixPointer : n->localMatrix;
    n->setDirty(Jy::Fp::Space::dirtyAll);
    local = Jy::Matrix_float{
        {x.x, x.y, x.z, 0.0f, y.x, y.y, y.z, 0.0f, z.x, z.y, z.z, 0.0f, t.x, t.y, t.z, 1.0f}};
  }
}

void Chain::saveState(StateWriter& out) const {
  for (const Node& n : nodes) {
    out.vector(n.position);
    out.vector(n.velocity);
    out.f32(n.inverseMass);
    out.f32(n.linkLength);
  }
}

bool Chain::loadState(StateReader& in) {
  for (Node& n : nodes) {
    const Jy::Vector3_float position = in.vector();
    const Jy::Vector3_float velocity = in.vector();
    const float inverseMass = in.f32();
    const float linkLength = in.f32();
    if (!in.ok()) return false;
    n.position = position;
    n.velocity = velocity;
    n.inverseMass = inverseMass;
    n.linkLength = linkLength;
  }
  actualize();
  return true;
}

}  // namespace Physics

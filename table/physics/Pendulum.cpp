#include "table/physics/Pendulum.h"

#include <cmath>

#include "jy/scene/Space.h"
#include "table/physics/Ball.h"

namespace Physics {

namespace {

constexpr float degenerateSq = 1.0e-10f;
// Below this squared distance the ball sits on its centre and the line to
// it has no direction.
constexpr float coincidentSq = 1.0e-24f;

// A unit vector perpendicular to the unit vector v.
Jy::Vector3_float perpendicular(const Jy::Vector3_float& v) {
  const float ax = std::fabs(v.x), ay = std::fabs(v.y), az = std::fabs(v.z);
  if (ax >= ay) return ay >= az ? Jy::Vector3_float(v.y, -v.x, 0.0f) : Jy::Vector3_float(-v.z, 0.0f, v.x);
  return ax >= az ? Jy::Vector3_float(v.y, -v.x, 0.0f) : Jy::Vector3_float(0.0f, v.z, -v.y);
}

// a without its part along the unit vector n, normalised; n's perpendicular
// when nothing is left.
Jy::Vector3_float across(const Jy::Vector3_float& a, const Jy::Vector3_float& n) {
  Jy::Vector3_float r = a - n * Jy::dot(n, a);
  if (r.lengthSquared() < degenerateSq) r = perpendicular(n);
  return r.normalized();
}

Jy::Vector3_float ballAxis(const Ball& ball, int axis) {
  Jy::Matrix_float m = Jy::Matrix_float::identity;
  ball.orientation.setRotationTo(m);
  return {m.m[4 * axis], m.m[4 * axis + 1], m.m[4 * axis + 2]};
}

// The unit direction from `from` to the ball and their distance; on one
// spot, the ball's own X axis, so the ball is pushed out along it.
Jy::Vector3_float directionFrom(const Jy::Point3_float& from, const Ball& ball, float& distance) {
  const Jy::Vector3_float d = ball.position - from;
  const float dSq = d.lengthSquared();
  if (!(dSq > coincidentSq)) {
    distance = 0.0f;
    return ballAxis(ball, 0);
  }
  distance = std::sqrt(dSq);
  return d / distance;
}

}  // namespace

void PendulumBallConstraint::setCenter(Jy::Fp::Transformable& n) {
  pivot = &n;
  n.calculateMatrix();
  upAxis = Jy::Vector3_float(n.localMatrix.m[4], n.localMatrix.m[5], n.localMatrix.m[6]);
  partner = nullptr;
}

void PendulumBallConstraint::apply(Ball& ball) {
  if (pivot != nullptr) {
    applyToPivot(ball);
  } else if (partner != nullptr) {
    applyToPartner(ball);
  }
}

void PendulumBallConstraint::applyToPivot(Ball& A) {
  const Jy::Point3_float P = pivot->worldMatrix().translation();
  float L = 0.0f;
  const Jy::Vector3_float n = directionFrom(P, A, L);
  const Jy::Vector3_float y = across(ballAxis(A, 1), n);
  const Jy::Vector3_float z = Jy::cross(n, y);
  float bound = L;
  Jy::Vector3_float v = A.velocity;
  if (L < minLength || L > maxLength) {
    bound = L < minLength ? minLength : maxLength;
    v = v - n * Jy::dot(n, v);
  }
  A.position += n * (bound - L);
  Jy::Matrix_float frame = Jy::Matrix_float::identity;
  const float axes[9] = {n.x, n.y, n.z, y.x, y.y, y.z, z.x, z.y, z.z};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) frame.m[4 * i + j] = axes[3 * i + j];
  }
  frame.setRotationTo(A.orientation);
  A.velocity = v;
  A.angularVelocity = Jy::Vector3_float(0.0f, 0.0f, 0.0f);

  // The pivot turns toward the ball, in its parent's frame.
  Jy::Vector3_float nl = n;
  if (pivot->parent != nullptr) {
    const Jy::Matrix_float& W = pivot->parent->worldMatrix();
    nl = Jy::Vector3_float(Jy::dot(W.axisX(), n), Jy::dot(W.axisY(), n), Jy::dot(W.axisZ(), n));
  }
  pivot->setDirty(Jy::Fp::Space::dirtyAll);
  const Jy::Vector3_float a = across(upAxis, nl);
  const Jy::Vector3_float x = Jy::cross(a, nl);
  float* m = pivot->localMatrix.m;
  const float columns[9] = {x.x, x.y, x.z, a.x, a.y, a.z, nl.x, nl.y, nl.z};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) m[4 * i + j] = columns[3 * i + j];
  }
}

void PendulumBallConstraint::applyToPartner(Ball& A) {
  Ball& B = *partner;
  float L = 0.0f;
  const Jy::Vector3_float n = directionFrom(B.position, A, L);
  if (L < minLength || L > maxLength) {
    const float bound = L < minLength ? minLength : maxLength;
    const Jy::Point3_float middle = B.position + (A.position - B.position) * 0.5f;
    A.position = middle + n * (bound * 0.5f);
    B.position = middle - n * (bound * 0.5f);
    A.velocity -= n * Jy::dot(n, A.velocity);
    B.velocity -= n * Jy::dot(n, B.velocity);
  }
  A.angularVelocity = Jy::Vector3_float(0.0f, 0.0f, 0.0f);
  B.angularVelocity = Jy::Vector3_float(0.0f, 0.0f, 0.0f);
}

}  // namespace Physics

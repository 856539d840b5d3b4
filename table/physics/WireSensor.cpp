/*
 * Tests a ball against a rollover wire and turns the wire's model by the deflection found. update
 * moves the ball into the wire's frame and, starting at the current step, tries the wire turned by
 * growing steps until it clears the ball, keeping the step reached. actualize then rebuilds the
 * node's matrix from that step. The two masks and the step make up the saved record.
 */
#include "table/physics/WireSensor.h"

#include <algorithm>
#include <cmath>

#include "jy/scene/Space.h"
#include "table/physics/Ball.h"
#include "table/physics/StateStream.h"

namespace Physics {

namespace {

// sin and cos of k·π/76 for k = 0 … 37, to six decimals.
constexpr float stepSin[WireSensor::maxStepCount] = {
    0.000000f, 0.041325f, 0.082579f, 0.123693f, 0.164595f, 0.205215f, 0.245485f, 0.285336f,
    0.324699f, 0.363508f, 0.401695f, 0.439197f, 0.475947f, 0.511885f, 0.546948f, 0.581077f,
    0.614213f, 0.646299f, 0.677282f, 0.707107f, 0.735724f, 0.763084f, 0.789141f, 0.813849f,
    0.837166f, 0.859054f, 0.879474f, 0.898391f, 0.915773f, 0.931591f, 0.945817f, 0.958427f,
    0.969400f, 0.978717f, 0.986361f, 0.992321f, 0.996584f, 0.999146f};
constexpr float stepCos[WireSensor::maxStepCount] = {
    1.000000f, 0.999146f, 0.996584f, 0.992321f, 0.986361f, 0.978717f, 0.969400f, 0.958427f,
    0.945817f, 0.931591f, 0.915773f, 0.898391f, 0.879474f, 0.859054f, 0.837166f, 0.813849f,
    0.789141f, 0.763084f, 0.735724f, 0.707107f, 0.677282f, 0.646299f, 0.614213f, 0.581077f,
    0.546948f, 0.511885f, 0.475947f, 0.439197f, 0.401695f, 0.363508f, 0.324699f, 0.285336f,
    0.245485f, 0.205215f, 0.164595f, 0.123693f, 0.082579f, 0.041325f};

// Whether the sphere (p, r) meets the segment a–b: a root of |a + t·D − p|
// = r within the segment. A segment without length meets the sphere when
// its point lies inside.
bool meets(const Jy::Point3_float& p, float r, const Jy::Point3_float& a, const Jy::Point3_float& b) {
  // Solves A·t² + 2B·t + C = 0 for t in [0, 1] by testing −B ± s against [0, A], without dividing
  // by A. For a = (0,0,0), b = (2,0,0), p = (1,0.5,0) and r = 1: A is 4, B is −2, C is 0.25, s is
  // √3, and t1 ≈ 0.268 lies in range, so they meet.
  const Jy::Vector3_float D = b - a;
  const Jy::Vector3_float m = a - p;
  const float A = Jy::dot(D, D);
  const float B = Jy::dot(m, D);
  const float C = Jy::dot(m, m) - r * r;
  if (A == 0.0f) return C <= 0.0f;
  const float discriminant = B * B - A * C;
  if (discriminant < 0.0f) return false;
  const float s = std::sqrt(discriminant);
  const float t1 = -B - s;
  const float t2 = s - B;
  return (t1 >= 0.0f && t1 <= A) || (t2 >= 0.0f && t2 <= A);
}

Jy::Point3_float turned(const Jy::Point3_float& p, std::int32_t k) {
  // Turns the point about the x axis by the k-th table step.
  return {p.x, stepCos[k] * p.y - stepSin[k] * p.z, stepSin[k] * p.y + stepCos[k] * p.z};
}

}  // namespace

void WireSensor::setTransformable(Jy::Fp::Transformable& transformable) {
  baseMatrix = transformable.localMatrix;
  node = &transformable;
}

bool WireSensor::update(const Ball& ball) {
  // The ball's position in the wire frame, with additionalPosition taken off.
  const Jy::Vector3_float rel = ball.position - additionalPosition - baseMatrix.translation();
  const Jy::Point3_float p(Jy::dot(rel, baseMatrix.axisX()), Jy::dot(rel, baseMatrix.axisY()),
                           Jy::dot(rel, baseMatrix.axisZ()));
  const float r = ball.radius;
  const std::int32_t n = std::clamp(stepCount, 0, maxStepCount);
  std::int32_t k = step;
  bool result = false;
  // An undeflected wire reports only a ball that touches it as it stands, and the search then
  // starts at step 1.
  if (k == 0) {
    if (!meets(p, r, points[0], points[1]) && !meets(p, r, points[1], points[2])) return false;
    k = 1;
    result = true;
  }
  if (alwaysReport) result = true;
  // Starting at step means the deflection never shrinks here. A ball that clears the wire at its
  // current step is reported only with alwaysReport.
  while (k < n) {
    const Jy::Point3_float a = turned(points[0], k);
    const Jy::Point3_float b = turned(points[1], k);
    const Jy::Point3_float c = turned(points[2], k);
    if (!meets(p, r, a, b) && !meets(p, r, b, c)) {
      step = k;
      return result;
    }
    ++k;
    result = true;
  }
  // Met at every step: the wire is pushed as far as it goes.
  step = std::max(step, std::min(k, n));
  return result;
}

void WireSensor::actualize() {
  if (node == nullptr) return;
  node->setDirty(Jy::Fp::Space::dirtyTransform);
  node->localMatrix = baseMatrix;
  // Rebuilt from baseMatrix each time, so rotations do not pile up; step 19 turns the wire by π/4.
  node->localMatrix.rotateX_float(static_cast<float>(step) * stepAngle);
}

void WireSensor::saveState(StateWriter& out) const {
  out.u32(previousMask);
  out.u32(currentMask);
  out.s32(step);
}

bool WireSensor::loadState(StateReader& in) {
  const std::uint32_t previous = in.u32();
  const std::uint32_t current = in.u32();
  const std::int32_t newStep = in.s32();
  // Step 38 is allowed; a negative step or one beyond 38 fails the reader.
  if (in.ok() && (newStep < 0 || newStep > maxStepCount))
    in.fail("a wire deflection is beyond the wire's steps");
  if (!in.ok()) return false;
  previousMask = previous;
  currentMask = current;
  step = newStep;
  return true;
}

}  // namespace Physics

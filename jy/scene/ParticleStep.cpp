// The simulation step of a particle emitter: the emission cycle, ageing,
// force fields, motion, texture frames and spawning. The order of the
// random draws is part of the behaviour.

#include <cmath>

#include "jy/scene/ForceField.h"
#include "jy/scene/ParticleEmitter.h"

namespace Jy::Fp {

namespace {

Vector3_float row(const Matrix_float& m, int r) { return {m.m[4 * r], m.m[4 * r + 1], m.m[4 * r + 2]}; }

void setRow(Matrix_float& m, int r, const Vector3_float& v) {
  m.m[4 * r] = v.x;
  m.m[4 * r + 1] = v.y;
  m.m[4 * r + 2] = v.z;
}

// Scale removed; a mirroring matrix has its three axis rows negated so that
// it becomes a rotation. True when it mirrored.
bool rotationPart(const Matrix_float& world, Matrix_float& rotation) {
  rotation = world;
  rotation.removeScale();
  if (determinant3x3(rotation) >= 0.0f) return false;
  for (int r = 0; r < 3; ++r) setRow(rotation, r, row(rotation, r) * -1.0f);
  return true;
}

}  // namespace

void ParticleEmitter::wrapFrame(Particle& particle, float span) const {
  const float top = static_cast<float>(frameCount);
  if (particle.frame < top) return;
  if (!std::isfinite(particle.frame)) {
    particle.frame = top - span;
    return;
  }
  // A frame far past the end (a very short life) would take many
  // subtractions, or none that change it: wrap by the remainder instead.
  if (particle.frame >= top + 4.0f * span) {
    particle.frame = top - span + std::fmod(particle.frame - (top - span), span);
    return;
  }
  while (particle.frame >= top) particle.frame -= span;
}

Matrix_float ParticleEmitter::spawnTransform(const Matrix_float& world, std::int32_t k,
                                             std::int32_t n) const {
  Matrix_float previous;
  Matrix_float current;
  rotationPart(previousWorld, previous);
  const bool mirrored = rotationPart(world, current);
  const float sign = mirrored ? -1.0f : 1.0f;
  const float scales[3] = {row(world, 0).length() * sign, row(world, 1).length() * sign,
                           row(world, 2).length() * sign};
  Quaternion_float a;
  Quaternion_float b;
  previous.setRotationTo(a);
  current.setRotationTo(b);
  const float wb = static_cast<float>(k + 1);
  const float wa = static_cast<float>(n - 1 - k);
  Quaternion_float q{b.x * wb + a.x * wa, b.y * wb + a.y * wa, b.z * wb + a.z * wa, b.w * wb + a.w * wa};
  const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  q = {q.x / length, q.y / length, q.z / length, q.w / length};
  Matrix_float m = Matrix_float::identity;
  q.setRotationTo(m);
  for (int r = 0; r < 3; ++r) setRow(m, r, row(m, r) * scales[r]);
  const Point3_float from = previousWorld.translation();
  const Point3_float to = world.translation();
  setRow(m, 3, (Vector3_float(from) * wa + Vector3_float(to) * wb) * (1.0f / static_cast<float>(n)));
  return m;
}

void ParticleEmitter::process(float dt, const Matrix_float& world) {
  // 1. The step's share of the cycle; an idle stopped emitter only runs its
  // cycle on.
  float h = std::fmin(dt / cycleDuration, 1.0f);
  if (count == 0) {
    previousWorld = world;
    if ((flags & flagEmissionStopped) != 0) {
      cyclePosition += h;
      if (cyclePosition > 1.0f) {
        if ((flags & flagLoop) != 0) {
          cyclePosition -= 1.0f;
          ++completedCycles;
        } else {
          cyclePosition = 1.0f;
        }
      }
      return;
    }
  }

  // 2.
  if (fillVariant == -1) setOptimizeType();

  // 3. Cycle advance and the emission integral.
  const ParticleParameter& rate = parameters[curveRate];
  const float p = cyclePosition;
  const float J = p + h;
  float position;
  float integral;
  if ((flags & flagLoop) != 0) {
    if (J > 1.0f) {
      integral = rate.integrate_(p, 1.0f) + rate.integrate_(0.0f, J - 1.0f);
      ++completedCycles;
      position = J - 1.0f;
    } else {
      integral = rate.integrate_(p, J);
      position = J;
    }
  } else {
    // A finished emitter keeps its particles frozen until reset.
    if (p >= 1.0f) return;
    position = std::fmin(J, 1.0f);
    if (J > 1.0f) h = 1.0f - p;
    integral = rate.integrate_(p, position);
  }

  // 4. Particles owed; a stopped emitter drops the whole ones.
  const float owed = cycleDuration * integral + emissionRemainder;
  const float whole = std::floor(owed);
  emissionRemainder = std::isfinite(owed) ? owed - whole : 0.0f;
  std::int32_t n = 0;
  if (whole >= 1.0f)
    n = whole >= static_cast<float>(maxOwedPerStep) ? maxOwedPerStep : static_cast<std::int32_t>(whole);
  if ((flags & flagEmissionStopped) != 0) n = 0;

  // 5. Ageing: the dead are replaced by the last live particle, which is
  // examined next.
  Particle* pool = pool_.get();
  for (std::int32_t i = 0; i < count;) {
    Particle& particle = pool[i];
    particle.age += dt / particle.life;
    if (particle.age > 1.0f) {
      --count;
      if (i != count) particle = pool[count];
      continue;
    }
    particle.force = {0.0f, 0.0f, 0.0f};
    ++i;
  }

  // 6. Force fields on the pool.
  Matrix_float inverse;
  world.getInverse(inverse);
  const bool local = (flags & flagLocalSpace) != 0;
  for (const ForceField* field : forceFields) {
    if (local)
      field->affect(world, inverse, pool, count);
    else
      field->affect(pool, count);
  }
  const float worldScale = local ? 1.0f : row(world, 0).length();

  // 7. Motion and texture frames; the key segments move forward with age.
  const std::uint32_t mode = textureMode();
  const bool sprite = spriteKind();
  const ParticleParameter& speedFactor = parameters[curveSpeedFactor];
  for (std::int32_t i = 0; i < count; ++i) {
    Particle& particle = pool[i];
    const float a = particle.age;
    const Vector3_float acceleration{parameters[curveAccelerationX].evaluate(a) + particle.force.x,
                                     parameters[curveAccelerationY].evaluate(a) + particle.force.y,
                                     parameters[curveAccelerationZ].evaluate(a) + particle.force.z};
    particle.velocity += acceleration * dt;
    particle.position += particle.velocity * (speedFactor.evaluate(a) * dt);
    if (mode == textureFrameRate) {
      particle.frame += frameRate * dt;
      wrapFrame(particle, static_cast<float>(frameCount - loopStartFrame));
    } else if (mode == textureRunsPerLife) {
      particle.frame += static_cast<float>(runsPerLife) * static_cast<float>(frameCount) * dt / particle.life;
      wrapFrame(particle, static_cast<float>(frameCount));
    }
    if (!sprite) continue;
    for (int c = 0; c < 3; ++c) {
      const ParticleParameter& curve = parameters[segmentCurves[c]];
      std::uint8_t& segment = particle.segments[c];
      while (segment + 2 < curve.keys.count && curve.keys.items[segment + 1].time < a) ++segment;
    }
  }

  // 8. Spawning at random moments inside the step.
  const bool interpolate = (flags & flagInterpolateSpawn) != 0;
  const bool mirrorFix = (flags & (kindMask | flagLocalSpace)) == (kindStretched << kindShift);
  for (std::int32_t k = 0; k < n; ++k) {
    // a. A full pool drops the rest of the step's spawns.
    if (count == capacity) {
      cyclePosition = position;
      return;
    }
    // b, c, d. The spawn moment, the life, and whether it outlives the step.
    const float u = random.getUnitFloat() * h;
    float L = p + u;
    if (L > 1.0f) L -= 1.0f;
    const float life = range(curveLifeLower, curveLifeUpper, L);
    const float remaining = cycleDuration * (h - u);
    if (remaining >= life) continue;

    // e.
    Particle& particle = pool[count++];
    particle = Particle{};
    // f. The spawn transform.
    const Matrix_float m = interpolate ? spawnTransform(world, k, n) : world;
    const float d = interpolate ? row(m, 0).length() : worldScale;
    // g, h.
    Vector3_float direction;
    if (local)
      shape_->emit(random, particle.position, direction);
    else
      shape_->emit(random, m, particle.position, direction);
    particle.velocity = direction * range(curveSpeedLower, curveSpeedUpper, L);
    // i. Raw bits: the mirror choices and the spin direction.
    const std::uint32_t bits = random.step();
    particle.age = remaining / life;
    particle.life = life;
    particle.flags = (bits >> 12) & flags & (flagMirrorAcross | flagMirrorUp);
    if (mirrorFix && determinant3x3(m) < 0.0f) particle.flags ^= Particle::mirrorUp;
    // j, k, l.
    particle.size = range(curveSizeLower, curveSizeUpper, L) * d;
    particle.rotationSpeed = range(curveSpinLower, curveSpinUpper, L);
    if ((flags & flagRandomSpin) != 0 && (bits & (1u << 30)) != 0)
      particle.rotationSpeed = -particle.rotationSpeed;
    particle.startAngle =
        startAngleRange[0] + random.getUnitFloat() * (startAngleRange[1] - startAngleRange[0]);
    // m.
    if (!sprite) {
      particle.axis.setToRandom_unit(random);
    } else {
      for (int c = 0; c < 3; ++c) {
        const ParticleParameter& curve = parameters[segmentCurves[c]];
        if (curve.hasKeys()) particle.segments[c] = static_cast<std::uint8_t>(curve.segmentAt(particle.age));
      }
    }
    // n, o. Fields and motion for the rest of the step; no acceleration
    // curves here.
    for (const ForceField* field : forceFields) {
      if (local)
        field->affect(world, inverse, particle);
      else
        field->affect(particle);
    }
    particle.velocity += particle.force * remaining;
    particle.position += particle.velocity * (speedFactor.evaluate(particle.age) * remaining);
    // p.
    if (mode == textureFrameRate) {
      particle.frame = frameRate * remaining;
      wrapFrame(particle, static_cast<float>(frameCount - loopStartFrame));
    } else if (mode == textureRunsPerLife) {
      particle.frame = static_cast<float>(frameCount) * static_cast<float>(runsPerLife) * particle.age;
      wrapFrame(particle, static_cast<float>(frameCount));
    }
  }

  // 9.
  previousWorld = world;
  cyclePosition = position;
}

}  // namespace Jy::Fp

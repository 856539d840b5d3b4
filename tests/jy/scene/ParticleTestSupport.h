#pragma once

// Comparing emitters in tests.

#include <cstring>

#include "jy/scene/ParticleEmitter.h"

namespace SceneTest {

// A curve without keys that holds the value.
inline Jy::Fp::ParticleParameter constant(float v) {
  Jy::Fp::ParticleParameter p;
  p.start = p.end = v;
  return p;
}

// Whether two emitters hold the same live particles, bit for bit, in the
// same order (every field the simulation writes).
inline bool sameParticles(const Jy::Fp::ParticleEmitter& a, const Jy::Fp::ParticleEmitter& b) {
  if (a.count != b.count) return false;
  for (std::int32_t i = 0; i < a.count; ++i) {
    const Jy::Fp::Particle& p = a.particles()[i];
    const Jy::Fp::Particle& q = b.particles()[i];
    const float x[] = {p.position.x, p.position.y, p.position.z, p.velocity.x, p.velocity.y,
                       p.velocity.z, p.age,        p.life,       p.size,       p.rotationSpeed,
                       p.startAngle, p.frame,      p.axis.x,     p.axis.y,     p.axis.z};
    const float y[] = {q.position.x, q.position.y, q.position.z, q.velocity.x, q.velocity.y,
                       q.velocity.z, q.age,        q.life,       q.size,       q.rotationSpeed,
                       q.startAngle, q.frame,      q.axis.x,     q.axis.y,     q.axis.z};
    if (std::memcmp(x, y, sizeof x) != 0 || p.flags != q.flags ||
        std::memcmp(p.segments, q.segments, sizeof p.segments) != 0)
      return false;
  }
  return true;
}

}  // namespace SceneTest

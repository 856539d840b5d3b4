#pragma once

// Force fields push the particles of emitters: each adds its acceleration to
// the particles' accumulators. A field's world matrix places and orients it.
// The world-space forms take particles whose positions are world positions;
// the emitter-space forms take the emitter's world matrix A and its inverse
// B, positions being in emitter space.

#include <cstdint>

#include "jy/io/InputStream.h"
#include "jy/scene/Particle.h"
#include "jy/scene/Space.h"

namespace Jy::Fp {

class ForceField : public TypeInfoableDerived<0xA000, Transformable, ForceField> {
 public:
  static constexpr const char* typeInfoName = "Fp::ForceField";

  ForceField() = default;

  virtual void affect(Particle& particle) const = 0;
  virtual void affect(Particle* particles, std::int32_t count) const = 0;
  virtual void affect(const Matrix_float& a, const Matrix_float& b, Particle& particle) const = 0;
  virtual void affect(const Matrix_float& a, const Matrix_float& b, Particle* particles,
                      std::int32_t count) const = 0;
};

class ForceField_Constant
    : public TypeInfoableDerived<0xA001, ForceField, ForceField_Constant, Node_creator<ForceField_Constant>> {
 public:
  static constexpr const char* typeInfoName = "Fp::ForceField_Constant";

  Vector3_float vector{0.0f, 0.0f, 0.0f};

  ForceField_Constant() = default;

  void load_(InputStream& stream);
  // The kind's fields; false when the record is shorter.
  bool loadOwn_(InputStream& stream, ModelMeta&) {
    if (!stream.mayHold_(12)) return false;
    load_(stream);
    return true;
  }
  ForceField_Constant* clone(std::uint32_t flags = cloneShareName) const;
  Space* clone(std::uint32_t flags, const ModelMeta&, ModelMeta&) const override { return clone(flags); }

  void affect(Particle& particle) const override;
  void affect(Particle* particles, std::int32_t count) const override;
  void affect(const Matrix_float& a, const Matrix_float& b, Particle& particle) const override;
  void affect(const Matrix_float& a, const Matrix_float& b, Particle* particles,
              std::int32_t count) const override;
};

// Kept so that models holding one load; it has no force law, and running it
// on an emitter is a fatal stop.
class ForceField_PointQuadraticDecay
    : public TypeInfoableDerived<0xA002, ForceField, ForceField_PointQuadraticDecay,
                                 Node_creator<ForceField_PointQuadraticDecay>> {
 public:
  static constexpr const char* typeInfoName = "Fp::ForceField_PointQuadraticDecay";

  float strength = 0.0f;

  ForceField_PointQuadraticDecay() = default;

  void load_(InputStream& stream);
  // The kind's fields; false when the record is shorter.
  bool loadOwn_(InputStream& stream, ModelMeta&) {
    if (!stream.mayHold_(4)) return false;
    load_(stream);
    return true;
  }

  void affect(Particle& particle) const override;
  void affect(Particle* particles, std::int32_t count) const override;
  void affect(const Matrix_float& a, const Matrix_float& b, Particle& particle) const override;
  void affect(const Matrix_float& a, const Matrix_float& b, Particle* particles,
              std::int32_t count) const override;
};

// Pulls towards the field's origin with s·exp(-k·r). A particle at the
// centre (r < 1e-20) gets nothing; in the array forms it also ends the pass.
class ForceField_PointExponentialDecay
    : public TypeInfoableDerived<0xA003, ForceField, ForceField_PointExponentialDecay,
                                 Node_creator<ForceField_PointExponentialDecay>> {
 public:
  static constexpr const char* typeInfoName = "Fp::ForceField_PointExponentialDecay";

  float strength = 0.0f;
  float decay = 0.0f;

  ForceField_PointExponentialDecay() = default;

  void load_(InputStream& stream);
  // The kind's fields; false when the record is shorter.
  bool loadOwn_(InputStream& stream, ModelMeta&) {
    if (!stream.mayHold_(8)) return false;
    load_(stream);
    return true;
  }

  void affect(Particle& particle) const override;
  void affect(Particle* particles, std::int32_t count) const override;
  void affect(const Matrix_float& a, const Matrix_float& b, Particle& particle) const override;
  void affect(const Matrix_float& a, const Matrix_float& b, Particle* particles,
              std::int32_t count) const override;

 private:
  // The pull on a world position; false at the centre.
  bool force_(const Point3_float& centre, const Point3_float& position, Vector3_float& force) const;
};

// Common node base of particle-emitter and sprite nodes; no fields. It is
// abstract: a record that names it cannot be used.
class EffectElement : public TypeInfoableDerived<0x4000, Transformable, EffectElement> {
 public:
  static constexpr const char* typeInfoName = "Fp::EffectElement";

  EffectElement() = default;
};

}  // namespace Jy::Fp

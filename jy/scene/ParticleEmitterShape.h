#pragma once

// Where a new particle starts and in which direction it leaves. Every
// emitter owns one shape, read from its record by type id. Shapes draw from
// the emitter's generator, and the number and order of their draws is part
// of the behaviour: the same seed and steps give the same particles.
//
// emit without a matrix answers in the shape's own space; with a matrix m
// the position becomes x·row0 + y·row1 + z·row2 + row3 and the direction
// x·row0 + y·row1 + z·row2, not renormalised, so a scale in m scales the
// particle's speed.

#include <cstdint>

#include "jy/core/Matrix.h"
#include "jy/core/Random.h"
#include "jy/core/Tuple.h"
#include "jy/core/TypeInfo.h"
#include "jy/io/InputStream.h"

namespace Jy::Fp {

class ParticleEmitterShape;

// Builds a shape from its record; null when the record is shorter than the
// kind's fields. The base serves the abstract root, which no record may name.
class ParticleEmitterShape_creator {
 public:
  ParticleEmitterShape_creator() = default;
  virtual ~ParticleEmitterShape_creator() = default;
  virtual ParticleEmitterShape* create(InputStream& stream) const;

 protected:
  ParticleEmitterShape_creator(const ParticleEmitterShape_creator&) = default;
  ParticleEmitterShape_creator& operator=(const ParticleEmitterShape_creator&) = default;
};

// The creator of kind T: T's fields, read by T::load.
template <class T>
class ParticleEmitterShape_creatorOf : public ParticleEmitterShape_creator {
 public:
  ParticleEmitterShape* create(InputStream& stream) const override {
    if (!stream.mayHold_(T::recordSize)) return nullptr;
    T* shape = new T;
    shape->load(stream);
    return shape;
  }
};

class ParticleEmitterShape
    : public TypeInfoableRoot<0x2000, ParticleEmitterShape, ParticleEmitterShape_creator> {
 public:
  static constexpr const char* typeInfoName = "Fp::ParticleEmitterShape";

  ParticleEmitterShape() = default;
  virtual ~ParticleEmitterShape() = default;
  ParticleEmitterShape& operator=(const ParticleEmitterShape&) = delete;

  virtual ParticleEmitterShape* clone() const = 0;
  // Multiplies the shape's lengths.
  virtual void scaleSize(float factor) = 0;
  virtual void emit(FastRandom& random, Point3_float& position, Vector3_float& direction) const = 0;
  virtual void emit(FastRandom& random, const Matrix_float& m, Point3_float& position,
                    Vector3_float& direction) const;

  // Reads a u32 kind id and that kind's fields. True with a new shape;
  // false for id 0, an id that names no kind and a short record.
  static bool ecreateStored(InputStream& stream, ParticleEmitterShape*& shape);

 protected:
  // Copies are made by clone.
  ParticleEmitterShape(const ParticleEmitterShape&) = default;
};

// From the origin, in a zone of directions between two angles from +z.
class ParticleEmitterShape_OmniZ
    : public TypeInfoableDerived<0x2001, ParticleEmitterShape, ParticleEmitterShape_OmniZ,
                                 ParticleEmitterShape_creatorOf<ParticleEmitterShape_OmniZ>> {
 public:
  static constexpr const char* typeInfoName = "Fp::ParticleEmitterShape_OmniZ";
  static constexpr std::int32_t recordSize = 8;

  float angle0 = 0.0f;
  float angle1 = 0.0f;

  ParticleEmitterShape_OmniZ() = default;
  void load(InputStream& stream);
  ParticleEmitterShape* clone() const override;
  void scaleSize(float) override {}
  void emit(FastRandom& random, Point3_float& position, Vector3_float& direction) const override;
  void emit(FastRandom& random, const Matrix_float& m, Point3_float& position,
            Vector3_float& direction) const override;
};

// From a width x height rectangle centred in the xy plane, in a zone of
// directions.
class ParticleEmitterShape_PlaneZ
    : public TypeInfoableDerived<0x2002, ParticleEmitterShape, ParticleEmitterShape_PlaneZ,
                                 ParticleEmitterShape_creatorOf<ParticleEmitterShape_PlaneZ>> {
 public:
  static constexpr const char* typeInfoName = "Fp::ParticleEmitterShape_PlaneZ";
  static constexpr std::int32_t recordSize = 16;

  float width = 0.0f;
  float height = 0.0f;
  float angle0 = 0.0f;
  float angle1 = 0.0f;

  ParticleEmitterShape_PlaneZ() = default;
  void load(InputStream& stream);
  ParticleEmitterShape* clone() const override;
  void scaleSize(float factor) override;
  void emit(FastRandom& random, Point3_float& position, Vector3_float& direction) const override;
  using ParticleEmitterShape::emit;
};

// From an elliptic disc in the xy plane, tilted outward from +z the more the
// farther from the centre.
class ParticleEmitterShape_DiskJetZ
    : public TypeInfoableDerived<0x2003, ParticleEmitterShape, ParticleEmitterShape_DiskJetZ,
                                 ParticleEmitterShape_creatorOf<ParticleEmitterShape_DiskJetZ>> {
 public:
  static constexpr const char* typeInfoName = "Fp::ParticleEmitterShape_DiskJetZ";
  static constexpr std::int32_t recordSize = 16;

  float width = 0.0f;
  float height = 0.0f;
  float tilt0 = 0.0f;
  float tilt1 = 0.0f;

  ParticleEmitterShape_DiskJetZ() = default;
  void load(InputStream& stream);
  ParticleEmitterShape* clone() const override;
  void scaleSize(float factor) override;
  void emit(FastRandom& random, Point3_float& position, Vector3_float& direction) const override;
  using ParticleEmitterShape::emit;
};

// From the mantle of an elliptic cylinder along +z and its caps, the caps'
// share of particles by area. The record's radius signs carry the cap
// switches: a negative radius x turns the bottom cap off, a negative radius
// y the top cap.
class ParticleEmitterShape_CylinderSurface
    : public TypeInfoableDerived<0x2004, ParticleEmitterShape, ParticleEmitterShape_CylinderSurface,
                                 ParticleEmitterShape_creatorOf<ParticleEmitterShape_CylinderSurface>> {
 public:
  static constexpr const char* typeInfoName = "Fp::ParticleEmitterShape_CylinderSurface";
  static constexpr std::int32_t recordSize = 20;

  float radiusX = 0.0f;
  float radiusY = 0.0f;
  float height = 0.0f;
  float spread0 = 0.0f;
  float spread1 = 0.0f;
  std::uint8_t bottomCap = 1;
  std::uint8_t topCap = 1;

  ParticleEmitterShape_CylinderSurface() = default;
  void load(InputStream& stream);
  ParticleEmitterShape* clone() const override;
  void scaleSize(float factor) override;
  void emit(FastRandom& random, Point3_float& position, Vector3_float& direction) const override;
  using ParticleEmitterShape::emit;
};

// From a shell between two radii, leaving near the outward normal.
class ParticleEmitterShape_Sphere
    : public TypeInfoableDerived<0x2005, ParticleEmitterShape, ParticleEmitterShape_Sphere,
                                 ParticleEmitterShape_creatorOf<ParticleEmitterShape_Sphere>> {
 public:
  static constexpr const char* typeInfoName = "Fp::ParticleEmitterShape_Sphere";
  static constexpr std::int32_t recordSize = 16;

  float radius1 = 0.0f;
  float radius0 = 0.0f;
  float spread0 = 0.0f;
  float spread1 = 0.0f;

  ParticleEmitterShape_Sphere() = default;
  void load(InputStream& stream);
  ParticleEmitterShape* clone() const override;
  void scaleSize(float factor) override;
  void emit(FastRandom& random, Point3_float& position, Vector3_float& direction) const override;
  using ParticleEmitterShape::emit;
};

using ParticleEmitterShape_OmniZ_creator = ParticleEmitterShape_creatorOf<ParticleEmitterShape_OmniZ>;
using ParticleEmitterShape_PlaneZ_creator = ParticleEmitterShape_creatorOf<ParticleEmitterShape_PlaneZ>;
using ParticleEmitterShape_DiskJetZ_creator = ParticleEmitterShape_creatorOf<ParticleEmitterShape_DiskJetZ>;
using ParticleEmitterShape_CylinderSurface_creator =
    ParticleEmitterShape_creatorOf<ParticleEmitterShape_CylinderSurface>;
using ParticleEmitterShape_Sphere_creator = ParticleEmitterShape_creatorOf<ParticleEmitterShape_Sphere>;

// v (a unit vector) turned away from itself by an angle drawn between lower
// and upper, in a random azimuth about v; two draws.
Vector3_float randomRotate(const Vector3_float& v, FastRandom& random, float lower, float upper);

}  // namespace Jy::Fp

/*
 * Reads and copies the guide-shape nodes' own values. Each loadOwn_ reads only its kind's fields
 * and checks the remaining data first, so a short record fails before anything is read. Each clone
 * builds a new node of the same kind, hands it to copyTransformTo_ with the caller's flags, and
 * then copies the kind's values. The rectangle's segment test works out its corners from the
 * node's current world matrix.
 */
#include "jy/scene/GuideShapes.h"

#include "jy/core/Bounding.h"
#include "jy/io/InputStream.h"
#include "jy/scene/ForceLink.h"

// Named by the link aggregators (ForceLink.h).
namespace Jy::ForceLink::Fp {
const std::uint8_t guideShapes = 1;
}  // namespace Jy::ForceLink::Fp

namespace Jy::Fp {

namespace {

// Calling each kind's staticTypeInfo here runs at static initialization; the array itself is never
// read.
[[maybe_unused]] const TypeInfo* const registered[] = {
    &Transformable_CorneredUnitCube::staticTypeInfo(), &Transformable_MaxBox::staticTypeInfo(),
    &Transformable_MaxCapsule::staticTypeInfo(),       &Transformable_MaxRectangle::staticTypeInfo(),
    &Transformable_Sphere::staticTypeInfo(),           &Transformable_LineStrips3::staticTypeInfo()};

// n floats, when the record holds them.
bool readFloats(InputStream& stream, float* values, int n) {
  // The check covers four bytes per float, so n = 3 needs 12 bytes. On failure nothing is read and
  // the values keep their earlier contents.
  if (!stream.mayHold_(4 * n)) return false;
  for (int i = 0; i < n; ++i) values[i] = stream.fread_float();
  return true;
}

constexpr float kDeterminantTolerance = 1e-6f;

}  // namespace

Space* Transformable_CorneredUnitCube::clone(std::uint32_t flags, const ModelMeta&, ModelMeta&) const {
  auto* copy = new Transformable_CorneredUnitCube;
  copyTransformTo_(*copy, flags);
  return copy;
}

bool Transformable_MaxBox::loadOwn_(InputStream& stream, ModelMeta&) {
  return readFloats(stream, extents, 3);
}

Space* Transformable_MaxBox::clone(std::uint32_t flags, const ModelMeta&, ModelMeta&) const {
  auto* copy = new Transformable_MaxBox;
  copyTransformTo_(*copy, flags);
  for (int i = 0; i < 3; ++i) copy->extents[i] = extents[i];
  return copy;
}

bool Transformable_MaxCapsule::loadOwn_(InputStream& stream, ModelMeta&) {
  return readFloats(stream, values, 2);
}

Space* Transformable_MaxCapsule::clone(std::uint32_t flags, const ModelMeta&, ModelMeta&) const {
  auto* copy = new Transformable_MaxCapsule;
  copyTransformTo_(*copy, flags);
  copy->values[0] = values[0];
  copy->values[1] = values[1];
  return copy;
}

// Reads into a temporary so that length and width change only when both floats are present. The
// record stores length first, then width.
bool Transformable_MaxRectangle::loadOwn_(InputStream& stream, ModelMeta&) {
  float v[2];
  if (!readFloats(stream, v, 2)) return false;
  length = v[0];
  width = v[1];
  return true;
}

Space* Transformable_MaxRectangle::clone(std::uint32_t flags, const ModelMeta&, ModelMeta&) const {
  auto* copy = new Transformable_MaxRectangle;
  copyTransformTo_(*copy, flags);
  copy->length = length;
  copy->width = width;
  return copy;
}

// The world axes carry the node's scale. With an identity rotation at the origin, width 2 and
// length 4 give a = (1,0,0) and b = (0,2,0), so the corners are (-1,-2,0), (1,-2,0) and (1,2,0).
float Transformable_MaxRectangle::intersectSegmentMin(const Point3_float& p, const Vector3_float& v) const {
  const Matrix_float& world = worldMatrix();
  const Point3_float c = world.translation();
  const Vector3_float a = world.axisX() * (0.5f * width);
  const Vector3_float b = world.axisY() * (0.5f * length);
  // Corners P0 = C - A - B, P1 = C + A - B, P2 = C + A + B; the fourth
  // follows from them.
  return intersectSegmentVsRectangle(p, v, c - a - b, c + a - b, c + a + b, kDeterminantTolerance);
}

bool Transformable_Sphere::loadOwn_(InputStream& stream, ModelMeta&) {
  return readFloats(stream, &radius, 1);
}

Space* Transformable_Sphere::clone(std::uint32_t flags, const ModelMeta&, ModelMeta&) const {
  auto* copy = new Transformable_Sphere;
  copyTransformTo_(*copy, flags);
  copy->radius = radius;
  return copy;
}

bool Transformable_LineStrips3::loadOwn_(InputStream& stream, ModelMeta&) {
  if (!stream.mayHold_(4)) return false;
  const std::uint32_t n = stream.fread_u32();
  // Every strip is at least its point count and its closed byte.
  if (n > 0x7FFFFFFFu / 5 || !stream.mayHold_(std::int64_t{n} * 5)) return false;
  strips.allocate(static_cast<std::int32_t>(n));
  for (LineStrip& strip : strips) {
    if (!stream.mayHold_(4)) return false;
    const std::uint32_t points = stream.fread_u32();
    // Twelve bytes per point plus the closed byte, so two points need 25 bytes. The bound keeps
    // the cast to int32 exact.
    if (points > 0x7FFFFFFFu / 12 || !stream.mayHold_(std::int64_t{points} * 12 + 1)) return false;
    strip.points.allocate(static_cast<std::int32_t>(points));
    for (Point3_float& point : strip.points) {
      point.x = stream.fread_float();
      point.y = stream.fread_float();
      point.z = stream.fread_float();
    }
    strip.closed = stream.fread_u8() != 0;
  }
  return true;
}

}  // namespace Jy::Fp

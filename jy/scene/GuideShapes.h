#pragma once

// Guide shapes: transform nodes that an exporting artist placed to mark
// areas and volumes (box, capsule, rectangle, sphere, unit cube) and
// polylines. The application reads them by name (the GUI's touch areas and
// text boxes, the table host's physics); they draw nothing and contribute no
// geometry to bounding spheres. Copies keep the kind and its values, except
// polylines, which copy as plain transform nodes.

#include <cstdint>

#include "jy/containers/Array.h"
#include "jy/core/Tuple.h"
#include "jy/scene/Space.h"

namespace Jy::Fp {

// A marker without values of its own.
class Transformable_CorneredUnitCube
    : public TypeInfoableDerived<0x1006, Transformable, Transformable_CorneredUnitCube,
                                 Node_creator<Transformable_CorneredUnitCube>> {
 public:
  static constexpr const char* typeInfoName = "Fp::Transformable_CorneredUnitCube";

  Transformable_CorneredUnitCube() = default;
  Space* clone(std::uint32_t flags, const ModelMeta& source, ModelMeta& target) const override;
};

// Three stored extents; the engine keeps and copies them.
class Transformable_MaxBox : public TypeInfoableDerived<0x1007, Transformable, Transformable_MaxBox,
                                                        Node_creator<Transformable_MaxBox>> {
 public:
  static constexpr const char* typeInfoName = "Fp::Transformable_MaxBox";

  float extents[3] = {0.0f, 0.0f, 0.0f};

  Transformable_MaxBox() = default;
  bool loadOwn_(InputStream& stream, ModelMeta& meta);
  Space* clone(std::uint32_t flags, const ModelMeta& source, ModelMeta& target) const override;
};

// Two stored values; the engine keeps and copies them.
class Transformable_MaxCapsule : public TypeInfoableDerived<0x1008, Transformable, Transformable_MaxCapsule,
                                                            Node_creator<Transformable_MaxCapsule>> {
 public:
  static constexpr const char* typeInfoName = "Fp::Transformable_MaxCapsule";

  float values[2] = {0.0f, 0.0f};

  Transformable_MaxCapsule() = default;
  bool loadOwn_(InputStream& stream, ModelMeta& meta);
  Space* clone(std::uint32_t flags, const ModelMeta& source, ModelMeta& target) const override;
};

// A rectangle in the node's XY plane, centred on its origin and scaled by
// its axes: length along Y, width along X.
class Transformable_MaxRectangle
    : public TypeInfoableDerived<0x1009, Transformable, Transformable_MaxRectangle,
                                 Node_creator<Transformable_MaxRectangle>> {
 public:
  static constexpr const char* typeInfoName = "Fp::Transformable_MaxRectangle";

  float length = 0.0f;
  float width = 0.0f;

  Transformable_MaxRectangle() = default;
  bool loadOwn_(InputStream& stream, ModelMeta& meta);
  Space* clone(std::uint32_t flags, const ModelMeta& source, ModelMeta& target) const override;

  // The smallest t in [0, 1] at which the segment p + t·v meets the
  // rectangle (from either side), or 2 when it does not; a segment lying in
  // the rectangle's plane does not meet it.
  float intersectSegmentMin(const Point3_float& p, const Vector3_float& v) const;
};

class Transformable_Sphere : public TypeInfoableDerived<0x1004, Transformable, Transformable_Sphere,
                                                        Node_creator<Transformable_Sphere>> {
 public:
  static constexpr const char* typeInfoName = "Fp::Transformable_Sphere";

  float radius = 0.0f;

  Transformable_Sphere() = default;
  bool loadOwn_(InputStream& stream, ModelMeta& meta);
  Space* clone(std::uint32_t flags, const ModelMeta& source, ModelMeta& target) const override;
};

// Polylines in the node's space (the table host makes physics from them).
class Transformable_LineStrips3 : public TypeInfoableDerived<0x1020, Transformable, Transformable_LineStrips3,
                                                             Node_creator<Transformable_LineStrips3>> {
 public:
  static constexpr const char* typeInfoName = "Fp::Transformable_LineStrips3";

  struct LineStrip {
    Array<Point3_float> points;
    // The last point joins the first.
    bool closed = false;
  };

  Array<LineStrip> strips;

  Transformable_LineStrips3() = default;
  // A u32 strip count; per strip a u32 point count, the points (three f32
  // each) and a closed byte (non-zero: closed). False when a count cannot
  // fit the data left.
  bool loadOwn_(InputStream& stream, ModelMeta& meta);
};

}  // namespace Jy::Fp

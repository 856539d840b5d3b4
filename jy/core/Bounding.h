#pragma once

// Bounding volumes and segment tests. A segment is an origin o and a
// displacement d (it runs from o to o + d); a hit is reported as the parameter
// t in [0, 1] of the point o + t·d, and 2 means no hit, so a caller testing
// many shapes starts from 2 and keeps the minimum.

#include "jy/core/Matrix.h"
#include "jy/core/Tuple.h"

namespace Jy {

class InputStream;

inline constexpr float kNoHit = 2.0f;

struct BoundingSphere_float {
  Point3_float centre;
  float radius;

  // A sphere holding the triangle (a, b, c), enlarged by the fraction
  // tolerance: the sphere over one edge when it holds the third corner,
  // otherwise the circumsphere.
  void calculate(const Point3_float& a, const Point3_float& b, const Point3_float& c, float tolerance);
  // The sphere moved by m: the centre as a point, the radius times the
  // largest axis scale of m. out may be this sphere.
  void getTransformed(const Matrix_float& m, BoundingSphere_float& out) const;

  // Sixteen bytes: centre x, y, z, then the radius.
  void readFromBytes_le(const unsigned char* p) {
    centre.readFromBytes_le(p);
    radius = floatFromBytes_le(p + 12);
  }
  void readFromBytes_be(const unsigned char* p) {
    centre.readFromBytes_be(p);
    radius = floatFromBytes_be(p + 12);
  }
  // The same sixteen bytes from a stream (defined with the streams, jy/io); a
  // short read takes the stream's error path.
  void read_le(InputStream& stream);
  void read_be(InputStream& stream);
};

// Axis-aligned box: centre and half-extents. A box is empty while its x
// half-extent is negative.
struct Aabb_float {
  Point3_float centre;
  Vector3_float halfExtent;

  void setEmpty() { halfExtent.x = -1.0f; }
  bool isEmpty() const { return halfExtent.x < 0.0f; }
  // Grows the box to hold p; an empty box becomes the point.
  void add(const Point3_float& p);

  // Twenty-four bytes: centre, then half-extents.
  void readFromBytes_le(const unsigned char* p) {
    centre.readFromBytes_le(p);
    halfExtent.readFromBytes_le(p + 12);
  }
  // From a stream (jy/io); a short read takes the stream's error path.
  void read_le(InputStream& stream);
};

static_assert(sizeof(BoundingSphere_float) == 16 && sizeof(Aabb_float) == 24);

// Two-sided test of the segment (o, d) against the triangle (a, b, c); the
// bounds are inclusive, so edges, corners and segment ends count. A segment
// parallel to the plane (|det| <= epsilon) or a degenerate triangle gives 2.
float intersectSegmentVsTriangle(const Point3_float& o, const Vector3_float& d, const Point3_float& a,
                                 const Point3_float& b, const Point3_float& c, float epsilon);

// The parallelogram with corners a, b, c and a + c - b (b the corner between
// a and c), tested as two triangles.
float intersectSegmentVsRectangle(const Point3_float& o, const Vector3_float& d, const Point3_float& a,
                                  const Point3_float& b, const Point3_float& c, float epsilon);

}  // namespace Jy

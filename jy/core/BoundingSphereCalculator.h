#pragma once

// Accumulators that find a sphere around geometry handed to them piece by
// piece (points and spheres). The fast one needs one pass and gives a sphere
// that may be somewhat larger than needed; the simple one needs the same
// geometry twice (first to find the centre of its box, then the radius) and
// gives the smallest sphere around that centre. Before anything is added the
// result is the empty sphere: centre 0 and radius -1.

#include <cstdint>

#include "jy/core/Bounding.h"

namespace Jy {

class BoundingSphereCalculator_Fast_float {
 public:
  // Grows the sphere just enough to hold the point, moving its centre
  // towards it.
  void add(const Point3_float& point);
  // Grows the sphere just enough to hold the other one; a sphere of negative
  // radius adds nothing.
  void add(const BoundingSphere_float& sphere);
  BoundingSphere_float sphere() const { return sphere_; }
  bool isEmpty() const { return sphere_.radius < 0.0f; }

 private:
  BoundingSphere_float sphere_{{0.0f, 0.0f, 0.0f}, -1.0f};
};

class BoundingSphereCalculator_Simple_float {
 public:
  // Pass 1: the box of everything added.
  void add_pass1(const Point3_float& point);
  void add_pass1(const BoundingSphere_float& sphere);
  // Ends pass 1: the centre becomes the box's centre.
  void beginPass2();
  // Pass 2: the radius grows to reach the point (or the far side of the
  // sphere) from the fixed centre.
  void add_pass2(const Point3_float& point);
  void add_pass2(const BoundingSphere_float& sphere);
  // The sphere after pass 2; empty when pass 1 saw nothing.
  BoundingSphere_float sphere() const;

 private:
  Aabb_float box_{{0.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}};
  Point3_float centre_{0.0f, 0.0f, 0.0f};
  float radiusSquared_ = -1.0f;
};

}  // namespace Jy

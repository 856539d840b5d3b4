#pragma once

// Tuples and colour records of the engine's single-precision math. Points,
// vectors and scales share the Tuple3_float layout (three floats x, y, z) and
// differ only in meaning; arithmetic works on the common base and converts
// back to any of them. Conventions (radians, right-handed space) are those of
// Matrix.h.

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "jy/core/FloatBytes.h"

namespace Jy {

class FastRandom;
class InputStream;

struct Tuple3_float {
  float x, y, z;

  Tuple3_float() = default;
  constexpr Tuple3_float(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  constexpr Tuple3_float& set(float x_, float y_, float z_) {
    x = x_;
    y = y_;
    z = z_;
    return *this;
  }

  constexpr float lengthSquared() const { return x * x + y * y + z * z; }
  float length() const { return std::sqrt(lengthSquared()); }
  // Divides by the length; a zero tuple gives non-finite values.
  Tuple3_float& normalize() {
    const float inverse = 1.0f / length();
    x *= inverse;
    y *= inverse;
    z *= inverse;
    return *this;
  }
  Tuple3_float normalized() const { return Tuple3_float(*this).normalize(); }

  constexpr Tuple3_float& operator+=(const Tuple3_float& o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
  }
  constexpr Tuple3_float& operator-=(const Tuple3_float& o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    return *this;
  }
  constexpr Tuple3_float& operator*=(float s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }

  // Twelve bytes, x first; the _be form reads each float big-endian.
  void readFromBytes_le(const unsigned char* p) {
    set(floatFromBytes_le(p), floatFromBytes_le(p + 4), floatFromBytes_le(p + 8));
  }
  void readFromBytes_be(const unsigned char* p) {
    set(floatFromBytes_be(p), floatFromBytes_be(p + 4), floatFromBytes_be(p + 8));
  }
  void writeToBytes_le(unsigned char* p) const {
    floatToBytes_le(x, p);
    floatToBytes_le(y, p + 4);
    floatToBytes_le(z, p + 8);
  }
  // The same twelve bytes from a stream (defined with the streams, jy/io); a
  // short read takes the stream's error path.
  void read_le(InputStream& stream);
  void read_be(InputStream& stream);
};

constexpr Tuple3_float operator+(const Tuple3_float& a, const Tuple3_float& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
constexpr Tuple3_float operator-(const Tuple3_float& a, const Tuple3_float& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
constexpr Tuple3_float operator-(const Tuple3_float& a) { return {-a.x, -a.y, -a.z}; }
constexpr Tuple3_float operator*(const Tuple3_float& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
constexpr Tuple3_float operator*(float s, const Tuple3_float& a) { return {a.x * s, a.y * s, a.z * s}; }
constexpr Tuple3_float operator/(const Tuple3_float& a, float s) { return {a.x / s, a.y / s, a.z / s}; }
constexpr bool operator==(const Tuple3_float& a, const Tuple3_float& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

constexpr float dot(const Tuple3_float& a, const Tuple3_float& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
constexpr Tuple3_float cross(const Tuple3_float& a, const Tuple3_float& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// A position.
struct Point3_float : Tuple3_float {
  Point3_float() = default;
  constexpr Point3_float(float x_, float y_, float z_) : Tuple3_float(x_, y_, z_) {}
  constexpr Point3_float(const Tuple3_float& t) : Tuple3_float(t) {}
};

// A direction or offset.
struct Vector3_float : Tuple3_float {
  Vector3_float() = default;
  constexpr Vector3_float(float x_, float y_, float z_) : Tuple3_float(x_, y_, z_) {}
  constexpr Vector3_float(const Tuple3_float& t) : Tuple3_float(t) {}

  // A random unit vector, uniform over the sphere; two steps of the generator.
  Vector3_float& setToRandom_unit(FastRandom& generator);
  // A random unit vector whose angle from +Z lies between angleA and angleB,
  // uniform over that zone; two steps of the generator.
  Vector3_float& setToRandom_unit_z(FastRandom& generator, float angleA, float angleB);
};

// A scale on each axis.
struct Scale3_float : Tuple3_float {
  Scale3_float() = default;
  constexpr Scale3_float(float x_, float y_, float z_) : Tuple3_float(x_, y_, z_) {}
  constexpr Scale3_float(const Tuple3_float& t) : Tuple3_float(t) {}
};

struct Tuple4_float {
  float x, y, z, w;

  Tuple4_float() = default;
  constexpr Tuple4_float(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  // Sixteen bytes, x first.
  void readFromBytes_le(const unsigned char* p) {
    *this = {floatFromBytes_le(p), floatFromBytes_le(p + 4), floatFromBytes_le(p + 8), floatFromBytes_le(p + 12)};
  }
  // From a stream (jy/io); a short read takes the stream's error path.
  void read_le(InputStream& stream);
};

struct Point4_float : Tuple4_float {
  Point4_float() = default;
  constexpr Point4_float(float x_, float y_, float z_, float w_) : Tuple4_float(x_, y_, z_, w_) {}
  constexpr Point4_float(const Tuple4_float& t) : Tuple4_float(t) {}
};

struct Tuple2_float {
  float x, y;

  Tuple2_float() = default;
  constexpr Tuple2_float(float x_, float y_) : x(x_), y(y_) {}
};

struct Point2_float : Tuple2_float {
  Point2_float() = default;
  constexpr Point2_float(float x_, float y_) : Tuple2_float(x_, y_) {}
  constexpr Point2_float(const Tuple2_float& t) : Tuple2_float(t) {}
};

struct Vector2_float : Tuple2_float {
  Vector2_float() = default;
  constexpr Vector2_float(float x_, float y_) : Tuple2_float(x_, y_) {}
  constexpr Vector2_float(const Tuple2_float& t) : Tuple2_float(t) {}
};

struct ColorRgb3f {
  float red, green, blue;
};

struct ColorRgba4f {
  float red, green, blue, alpha;
};

struct ColorRgba4u8 {
  std::uint8_t red, green, blue, alpha;
};

static_assert(sizeof(Tuple3_float) == 12 && sizeof(Point3_float) == 12 && sizeof(Vector3_float) == 12 &&
              sizeof(Scale3_float) == 12);
static_assert(sizeof(Tuple4_float) == 16 && sizeof(Point4_float) == 16);
static_assert(sizeof(Point2_float) == 8 && sizeof(Vector2_float) == 8);
static_assert(sizeof(ColorRgb3f) == 12 && sizeof(ColorRgba4f) == 16 && sizeof(ColorRgba4u8) == 4);
static_assert(std::is_trivially_copyable_v<Vector3_float> && std::is_standard_layout_v<Vector3_float>);

}  // namespace Jy

#pragma once

// Small pieces the point, rotation and transform channel kinds share.

#include <cmath>
#include <cstdint>
#include <memory>
#include <type_traits>

#include "jy/core/Matrix.h"
#include "jy/core/Pointer.h"
#include "jy/core/Tuple.h"
#include "jy/io/InputStream.h"

namespace Jy {

class InputStream;
class AnimationChannel;

namespace ChannelSupport {

// A channel of the kind with its body read from the stream; null, with
// nothing left behind, when the body is short or damaged.
template <class Kind>
AnimationChannel* createLoaded(InputStream& stream) {
  std::unique_ptr<Kind> channel(new Kind);
  return channel->load(stream) ? channel.release() : nullptr;
}

// One stored value exactly as it lies in memory (floats, words, records of
// floats); false when the stream holds less.
template <class T>
bool readStored(InputStream& stream, T& value) {
  static_assert(std::is_trivially_copyable_v<T>);
  return stream.read_(&value, static_cast<std::int32_t>(sizeof value)) ==
         static_cast<std::int32_t>(sizeof value);
}

inline constexpr Quaternion_float identityQuaternion{0.0f, 0.0f, 0.0f, 1.0f};

inline float dot(const Quaternion_float& a, const Quaternion_float& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

// q divided by its length. A zero quaternion (opposite keys mixed half way,
// a broken quantised key) has no direction: it gives the identity instead of
// spreading NaN into the node's matrix.
inline Quaternion_float normalized(const Quaternion_float& q) {
  const float lengthSquared = dot(q, q);
  if (!(lengthSquared > 0.0f)) return identityQuaternion;
  const float f = 1.0f / std::sqrt(lengthSquared);
  return {q.x * f, q.y * f, q.z * f, q.w * f};
}

// (1 - u) a + u b per component, not normalised.
inline Quaternion_float mix(const Quaternion_float& a, const Quaternion_float& b, float u) {
  const float v = 1.0f - u;
  return {v * a.x + u * b.x, v * a.y + u * b.y, v * a.z + u * b.z, v * a.w + u * b.w};
}

inline Tuple3_float mix(const Tuple3_float& a, const Tuple3_float& b, float u) {
  const float v = 1.0f - u;
  return {v * a.x + u * b.x, v * a.y + u * b.y, v * a.z + u * b.z};
}

// The normalised mix along whichever arc the keys span (no sign test).
inline Quaternion_float nlerp(const Quaternion_float& a, const Quaternion_float& b, float u) {
  return normalized(mix(a, b, u));
}

// The normalised mix along the shorter arc: snapshots are mixed this way.
inline Quaternion_float nlerpShortest(const Quaternion_float& a, Quaternion_float b, float w) {
  if (dot(a, b) < 0.0f) b = {-b.x, -b.y, -b.z, -b.w};
  return normalized(mix(a, b, w));
}

// The transform of translation T, rotation Q and (when given) per-axis scale
// S: the rotation in the 3 x 3 part, rows X, Y and Z scaled, T in row 3.
inline Matrix_float transformMatrix(const Tuple3_float& t, const Quaternion_float& q,
                                    const Tuple3_float* s = nullptr) {
  Matrix_float m = Matrix_float::identity;
  q.setRotationTo(m);
  if (s != nullptr) {
    for (int c = 0; c < 3; ++c) {
      m.m[c] *= s->x;
      m.m[4 + c] *= s->y;
      m.m[8 + c] *= s->z;
    }
  }
  m.m[12] = t.x;
  m.m[13] = t.y;
  m.m[14] = t.z;
  m.m[15] = 1.0f;
  return m;
}

inline void writeTuple(Pointer& p, const Tuple3_float& v) {
  p.writeFloat(v.x);
  p.writeFloat(v.y);
  p.writeFloat(v.z);
}
inline Tuple3_float readTuple(ConstPointer& p) {
  const float x = p.readFloat();
  const float y = p.readFloat();
  const float z = p.readFloat();
  return {x, y, z};
}
inline void writeQuaternion(Pointer& p, const Quaternion_float& q) {
  p.writeFloat(q.x);
  p.writeFloat(q.y);
  p.writeFloat(q.z);
  p.writeFloat(q.w);
}
inline Quaternion_float readQuaternion(ConstPointer& p) {
  const float x = p.readFloat();
  const float y = p.readFloat();
  const float z = p.readFloat();
  const float w = p.readFloat();
  return {x, y, z, w};
}

}  // namespace ChannelSupport
}  // namespace Jy

#pragma once

// The little-endian records of the physics world's saved state. A saved
// state comes back from storage, so the reader checks as it goes: a short
// read, a float that is not finite, a negative count or one the stream
// cannot hold, and an index outside its list each mark the reader failed;
// later reads yield 0 and touch nothing. Loaders read a record whole and
// test `ok()`.

#include <cstdint>

#include "jy/core/Matrix.h"
#include "jy/core/OutputStream.h"
#include "jy/core/Tuple.h"

namespace Jy {
class InputStream;
}

namespace Physics {

class StateReader {
 public:
  explicit StateReader(Jy::InputStream& stream) : stream_(stream) {}

  bool ok() const { return error_ == nullptr; }
  // The first failure's reason, or null.
  const char* error() const { return error_; }
  void fail(const char* reason) {
    if (error_ == nullptr) error_ = reason;
  }

  std::uint8_t u8();
  std::uint32_t u32();
  std::int32_t s32();
  float f32();
  Jy::Vector3_float vector();
  Jy::Quaternion_float quaternion();
  Jy::Matrix3x4c_float matrix3x4();
  // An s32 count of records of recordSize bytes each: 0 and a failure when
  // it is negative or more than the stream can still hold.
  std::int32_t count(std::int32_t recordSize);
  // An s32 index into a list of `limit` entries: 0 and a failure outside it.
  std::int32_t index(std::int32_t limit, const char* what);

 private:
  bool read(void* destination, std::int32_t n);

  Jy::InputStream& stream_;
  const char* error_ = nullptr;
};

class StateWriter {
 public:
  explicit StateWriter(Jy::OutputStream& stream) : stream_(stream) {}

  void u8(std::uint8_t v) { stream_.writeSafe(&v, 1); }
  void u32(std::uint32_t v) { stream_.writeSafe(&v, 4); }
  void s32(std::int32_t v) { stream_.writeSafe(&v, 4); }
  void f32(float v) { stream_.writeSafe(&v, 4); }
  void vector(const Jy::Tuple3_float& v) {
    f32(v.x);
    f32(v.y);
    f32(v.z);
  }
  void quaternion(const Jy::Quaternion_float& q) {
    f32(q.x);
    f32(q.y);
    f32(q.z);
    f32(q.w);
  }
  void matrix3x4(const Jy::Matrix3x4c_float& m) {
    for (float v : m.c) f32(v);
  }

 private:
  Jy::OutputStream& stream_;
};

}  // namespace Physics

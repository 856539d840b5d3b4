/*
 * Reads the checked state records. Every read goes through read, which reads nothing after the
 * first failure and zeroes its target, so the typed readers return 0 and a loader can read a whole
 * record before testing ok().
 */
#include "table/physics/StateStream.h"

#include <cmath>
#include <cstring>

#include "jy/io/InputStream.h"

namespace Physics {

bool StateReader::read(void* destination, std::int32_t n) {
  if (error_ == nullptr && stream_.read_(destination, n) == n) return true;
  fail("the state ends early");
  std::memset(destination, 0, static_cast<std::size_t>(n));
  return false;
}

std::uint8_t StateReader::u8() {
  std::uint8_t v;
  read(&v, 1);
  return v;
}

std::uint32_t StateReader::u32() {
  std::uint32_t v;
  read(&v, 4);
  return v;
}

std::int32_t StateReader::s32() {
  std::int32_t v;
  read(&v, 4);
  return v;
}

float StateReader::f32() {
  float v;
  if (!read(&v, 4)) return 0.0f;
  // Infinity and NaN fail the reader and read as 0.
  if (std::isfinite(v)) return v;
  fail("a number in the state is not finite");
  return 0.0f;
}

Jy::Vector3_float StateReader::vector() {
  const float x = f32();
  const float y = f32();
  const float z = f32();
  return {x, y, z};
}

Jy::Quaternion_float StateReader::quaternion() {
  const float x = f32();
  const float y = f32();
  const float z = f32();
  const float w = f32();
  return {x, y, z, w};
}

Jy::Matrix3x4c_float StateReader::matrix3x4() {
  Jy::Matrix3x4c_float m;
  for (float& v : m.c) v = f32();
  return m;
}

std::int32_t StateReader::count(std::int32_t recordSize) {
  const std::int32_t n = s32();
  if (!ok()) return 0;
  // Multiplied in 64 bits so a large count cannot overflow: a million 16-byte records asks for
  // 16,000,000 bytes.
  if (n < 0 || !stream_.mayHold_(std::int64_t{n} * recordSize)) {
    fail("a count in the state is larger than the state");
    return 0;
  }
  return n;
}

std::int32_t StateReader::index(std::int32_t limit, const char* what) {
  const std::int32_t i = s32();
  if (!ok()) return 0;
  if (i < 0 || i >= limit) {
    fail(what);
    return 0;
  }
  return i;
}

}  // namespace Physics

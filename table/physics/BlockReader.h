#pragma once

// A bounds-checked reader over the bytes of one physics block. Every read
// first tests the bytes left; a read that does not fit, or a float that is
// not finite, marks the reader failed and yields 0, so a parser can read a
// whole record and test `ok()` once. The first failure's reason is kept.

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace Physics {

class BlockReader {
 public:
  BlockReader(const std::uint8_t* data, std::int64_t size) : data_(data), size_(size < 0 ? 0 : size) {}

  bool ok() const { return error_ == nullptr; }
  // The first failure's reason, or null.
  const char* error() const { return error_; }
  std::int64_t position() const { return position_; }
  std::int64_t left() const { return size_ - position_; }
  const std::uint8_t* cursor() const { return data_ + position_; }

  // Marks the reader failed (the first reason stays).
  void fail(const char* reason) {
    if (error_ == nullptr) error_ = reason;
  }
  // True when n more bytes are there; otherwise fails with the reason.
  bool need(std::int64_t n, const char* reason) {
    if (n >= 0 && n <= left()) return true;
    fail(reason);
    return false;
  }

  std::uint8_t u8() { return take<1>() ? data_[position_ - 1] : 0; }
  std::uint16_t be_u16() {
    if (!take<2>()) return 0;
    const std::uint8_t* p = data_ + position_ - 2;
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
  }
  std::uint32_t be_u32() {
    if (!take<4>()) return 0;
    const std::uint8_t* p = data_ + position_ - 4;
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
  }
  std::int32_t be_s32() { return static_cast<std::int32_t>(be_u32()); }
  float be_float() { return finite(std::bit_cast<float>(be_u32())); }
  float le_float() {
    if (!take<4>()) return 0.0f;
    const std::uint8_t* p = data_ + position_ - 4;
    const std::uint32_t bits =
        (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
    return finite(std::bit_cast<float>(bits));
  }

 private:
  template <int N>
  bool take() {
    if (left() < N) {
      fail("the block ends early");
      return false;
    }
    position_ += N;
    return true;
  }
  float finite(float v) {
    if (std::isfinite(v)) return v;
    fail("a number is not finite");
    return 0.0f;
  }

  const std::uint8_t* data_;
  std::int64_t size_;
  std::int64_t position_ = 0;
  const char* error_ = nullptr;
};

}  // namespace Physics

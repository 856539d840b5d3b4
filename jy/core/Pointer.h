#pragma once

// Cursors over a caller-owned byte buffer in which several producers keep
// their parts back to back (the animation states and search caches): each
// reads or writes its own fixed number of bytes and leaves the cursor after
// them for the next. Values are copied as bytes, so no alignment is needed.

#include <cstdint>
#include <cstring>

namespace Jy {

// Writes (and reads back) through a moving position.
class Pointer {
 public:
  unsigned char* p = nullptr;

  Pointer() = default;
  explicit Pointer(void* at) : p(static_cast<unsigned char*>(at)) {}

  template <class T>
  void write(const T& value) {
    std::memcpy(p, &value, sizeof(T));
    p += sizeof(T);
  }
  template <class T>
  T read() {
    T value;
    std::memcpy(&value, p, sizeof(T));
    p += sizeof(T);
    return value;
  }
  // The value at the cursor, left in place (a search position that the
  // caller writes back).
  template <class T>
  T peek() const {
    T value;
    std::memcpy(&value, p, sizeof(T));
    return value;
  }
  template <class T>
  void poke(const T& value) const {
    std::memcpy(p, &value, sizeof(T));
  }

  void writeFloat(float v) { write(v); }
  void writeS32(std::int32_t v) { write(v); }
  float readFloat() { return read<float>(); }
  std::int32_t readS32() { return read<std::int32_t>(); }
  void skip(std::int32_t n) { p += n; }
};

// Reads through a moving position.
class ConstPointer {
 public:
  const unsigned char* p = nullptr;

  ConstPointer() = default;
  explicit ConstPointer(const void* at) : p(static_cast<const unsigned char*>(at)) {}

  template <class T>
  T read() {
    T value;
    std::memcpy(&value, p, sizeof(T));
    p += sizeof(T);
    return value;
  }
  float readFloat() { return read<float>(); }
  std::int32_t readS32() { return read<std::int32_t>(); }
  void skip(std::int32_t n) { p += n; }
};

}  // namespace Jy

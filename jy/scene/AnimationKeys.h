#pragma once

// What every keyed channel kind shares: its key array, read from the
// animation file with the count in front, and the two key searches whose
// positions the search cache keeps (-1 before the keys, 0 to n - 1 a key).

#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "jy/io/InputStream.h"

namespace Jy {

// One heap array of fixed-size key records and its count.
template <class Key>
class KeyArray {
 public:
  Key* keys = nullptr;
  std::int32_t count = 0;

  KeyArray() = default;
  KeyArray(const KeyArray& other) { copyFrom(other); }
  KeyArray& operator=(const KeyArray& other) {
    if (this != &other) {
      release();
      copyFrom(other);
    }
    return *this;
  }
  ~KeyArray() { release(); }

  // Reads the s32 count and makes room for that many keys: the array is
  // reused when the count is unchanged, a count below 1 leaves none. The
  // count is bounded by the data left (each key takes storedBytesPerKey bytes
  // in the file) before anything is allocated. False, with no keys, when the
  // count is missing or more than the stream holds.
  bool readCount(InputStream& stream, std::int32_t storedBytesPerKey) {
    std::int32_t n = 0;
    if (stream.read_(&n, 4) != 4) return refuse();
    if (n < 1) n = 0;
    const std::int64_t bytes = std::int64_t{n} * storedBytesPerKey;
    if (bytes > std::numeric_limits<std::int32_t>::max() || !stream.mayHold_(bytes)) return refuse();
    resizeTo(n);
    return true;
  }

  // Replaces the keys by n fresh ones (unset when n differs from the count).
  void resizeTo(std::int32_t n) {
    if (n == count) return;
    release();
    if (n > 0) keys = new Key[static_cast<std::size_t>(n)];
    count = n;
  }

  // Reads count keys stored exactly as they lie in memory (records of
  // floats); false, with no keys, when the stream holds fewer.
  bool readPacked(InputStream& stream) {
    static_assert(std::is_trivially_copyable_v<Key>);
    const std::int32_t bytes = static_cast<std::int32_t>(sizeof(Key)) * count;
    if (count > 0 && stream.read_(keys, bytes) != bytes) return refuse();
    return true;
  }
  // Both: the count, then the keys.
  bool read(InputStream& stream, std::int32_t storedBytesPerKey) {
    return readCount(stream, storedBytesPerKey) && readPacked(stream);
  }

 private:
  bool refuse() {
    release();
    return false;
  }
  void release() {
    delete[] keys;
    keys = nullptr;
    count = 0;
  }
  void copyFrom(const KeyArray& other) {
    if (other.count > 0) {
      keys = new Key[static_cast<std::size_t>(other.count)];
      std::memcpy(static_cast<void*>(keys), other.keys, sizeof(Key) * static_cast<std::size_t>(other.count));
    }
    count = other.count;
  }
};

// The full search over n >= 1 keys in ascending time order: -1 when t lies
// before the first key, n - 1 at or after the last, otherwise the position lo
// with time(lo) <= t < time(lo + 1). A time that compares with nothing (NaN)
// ends the search too, so no caller may assume that lo + 1 exists unless the
// answer is below n - 1.
template <class Key, class TimeOf>
std::int32_t fullKeySearch(const Key* keys, std::int32_t n, float t, TimeOf timeOf) {
  if (t < timeOf(keys[0])) return -1;
  if (t >= timeOf(keys[n - 1])) return n - 1;
  std::int32_t lo = 0;
  std::int32_t hi = n - 1;
  while (hi - lo > 1) {
    const std::int32_t mid = (lo + hi) >> 1;
    if (t < timeOf(keys[mid])) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  return lo;
}

// The forward search over n >= 1 keys from a recorded position: steps on
// while the next key's time is not after t; never moves back. A recorded
// position outside -1 to n - 1 is taken as the nearest inside.
template <class Key, class TimeOf>
std::int32_t forwardKeySearch(const Key* keys, std::int32_t n, float t, std::int32_t p, TimeOf timeOf) {
  if (p < -1) p = -1;
  if (p > n - 1) p = n - 1;
  while (p < n - 1 && t >= timeOf(keys[p + 1])) ++p;
  return p;
}

}  // namespace Jy

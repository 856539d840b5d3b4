#pragma once

// FNV-1a, 64 bit: a small, stable hash of bytes fed one after another (the
// trace's picture hashes, the seeded draws of server-tuned values).

#include <cstddef>
#include <cstdint>

namespace Jy {

class Fnv1a64 {
 public:
  void add(std::uint8_t byte) { hash_ = (hash_ ^ byte) * kPrime; }
  void add(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i) add(bytes[i]);
  }
  std::uint64_t value() const { return hash_; }

 private:
  static constexpr std::uint64_t kBasis = 0xcbf29ce484222325ull;
  static constexpr std::uint64_t kPrime = 0x100000001b3ull;
  std::uint64_t hash_ = kBasis;
};

}  // namespace Jy

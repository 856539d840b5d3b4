#pragma once

#include <cstdint>
#include <vector>

namespace JyTool {

// Finds earlier occurrences of the bytes at a position through hash chains
// over three-byte prefixes. Positions are inserted in increasing order;
// a search looks only at inserted positions.
class LzMatchFinder {
 public:
  struct Match {
    std::int32_t length = 0;
    std::int32_t distance = 0;
  };

  LzMatchFinder(const std::uint8_t* data, std::int32_t size, std::int32_t maxChain = 48);

  void insert(std::int32_t position);
  void insertRange(std::int32_t from, std::int32_t to) {
    for (std::int32_t p = from; p < to; ++p) insert(p);
  }

  // The longest match at position of at most maxLength bytes (and not past
  // limit), at a distance of at most maxDistance that is a multiple of
  // distanceUnit. Length 0 when there is none of at least 3 bytes.
  Match longest(std::int32_t position, std::int32_t limit, std::int32_t maxLength, std::int32_t maxDistance,
                std::int32_t distanceUnit = 1) const;

  // How many bytes at position equal those distance back (at most maxLength,
  // not past limit).
  std::int32_t matchLength(std::int32_t position, std::int32_t distance, std::int32_t limit,
                           std::int32_t maxLength) const;

 private:
  std::uint32_t hash(std::int32_t position) const;

  int hashBits_;
  const std::uint8_t* data_;
  std::int32_t size_;
  std::int32_t maxChain_;
  std::vector<std::int32_t> head_;
  std::vector<std::int32_t> previous_;
};

}  // namespace JyTool

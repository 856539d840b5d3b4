#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"

// The store that keeps every distinct pixel block of the dot-matrix images
// once, shared by all tables: repeated movie frames and identical glyphs
// point at one block. Filled while tables load (one thread at a time) and
// emptied after a table is gone, when no image points into it any more.
class DotMatrixImageRepository {
 public:
  static constexpr std::int32_t kBuckets = 256;

  DotMatrixImageRepository();
  DotMatrixImageRepository(const DotMatrixImageRepository&) = delete;
  DotMatrixImageRepository& operator=(const DotMatrixImageRepository&) = delete;
  // At exit the blocks are left to the arena.
  ~DotMatrixImageRepository() = default;

  // The stored block equal to the bytes, stored now (a copy in the game's
  // arena) when there is none yet.
  const std::uint8_t* add(const std::uint8_t* bytes, std::int32_t length);
  // Frees every block; the store is empty afterwards.
  void destroy();

  std::int32_t blockCount() const { return nodes_.count; }

 private:
  struct Node {
    std::uint32_t hash;
    std::uint8_t* block;
    std::int32_t length;
    std::int32_t next;  // the next node of the bucket's chain, -1 at its end
  };

  std::int32_t buckets_[kBuckets];
  Jy::DynamicArray<Node> nodes_;
};

extern DotMatrixImageRepository dotMatrixImageRepository;

#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"

// A store that keeps every distinct pixel block of the dot-matrix images
// once: repeated movie frames and identical glyphs point at one block. Each
// table's device keeps a store of its own, filled while that table loads
// and torn down with the device: at a change of tables that is after the
// next table has loaded into its own store, so no image of either table is
// left pointing into freed blocks. Fonts and movies made without a device
// (tools, tests) keep their blocks in the process-wide store.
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
  // Blocks held by every store of the process together.
  static std::int32_t blocksInAllStores();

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

// The process-wide store of fonts and movies made without a device.
extern DotMatrixImageRepository dotMatrixImageRepository;

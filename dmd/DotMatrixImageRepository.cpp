/*
 * Keeps each distinct pixel block once. Blocks are hashed into 256 buckets whose chains link
 * indices into nodes_. add returns an equal stored block or stores an arena copy, and destroy
 * frees every block. An atomic counter tracks the blocks held by all stores of the process.
 */
#include "dmd/DotMatrixImageRepository.h"

#include <atomic>
#include <cstring>

#include "dmd/GameServices.h"
#include "jy/core/JenkinsHash.h"

DotMatrixImageRepository dotMatrixImageRepository;

namespace {

std::atomic<std::int32_t> gBlocksInAllStores{0};

}  // namespace

std::int32_t DotMatrixImageRepository::blocksInAllStores() { return gBlocksInAllStores.load(); }

DotMatrixImageRepository::DotMatrixImageRepository() {
  // -1 marks an empty chain.
  for (std::int32_t& bucket : buckets_) bucket = -1;
}

const std::uint8_t* DotMatrixImageRepository::add(const std::uint8_t* bytes, std::int32_t length) {
  const std::uint32_t hash = Jy::fastJenkinsHash(bytes, length);
  // kBuckets is a power of two, so the mask keeps the hash's low 8 bits.
  std::int32_t& bucket = buckets_[hash & (kBuckets - 1)];
  for (std::int32_t i = bucket; i >= 0; i = nodes_[i].next) {
    const Node& node = nodes_[i];
    // Hash and length filter cheaply before memcmp confirms; empty blocks match without comparing.
    if (node.hash == hash && node.length == length &&
        (length == 0 || std::memcmp(node.block, bytes, static_cast<std::size_t>(length)) == 0)) {
      return node.block;
    }
  }
  auto* block = static_cast<std::uint8_t*>(dotMatrixAllocate(length));
  if (length > 0) std::memcpy(block, bytes, static_cast<std::size_t>(length));
  // The new node links to the old chain head and becomes the head, at index count − 1.
  nodes_.add(Node{hash, block, length, bucket});
  gBlocksInAllStores.fetch_add(1);
  bucket = nodes_.count - 1;
  return block;
}

void DotMatrixImageRepository::destroy() {
  // Cleared first so that a later add follows no index into the destroyed nodes.
  for (std::int32_t& bucket : buckets_) bucket = -1;
  for (const Node& node : nodes_) dotMatrixFree(node.block);
  // Only this store's blocks are taken from the process-wide count.
  gBlocksInAllStores.fetch_sub(nodes_.count);
  nodes_.destroy();
}

/*
 * Finds LZ matches through hash chains over three-byte prefixes. head_ holds, for each hash, the
 * latest inserted position, and previous_ links each position to the one inserted before it with
 * the same hash. longest() walks this chain from newest to oldest, so distances only grow along
 * it.
 */
#include "tools/jyz/LzMatchFinder.h"

namespace JyTool {

// 16 hash bits for inputs above 32768 bytes, else 12.
LzMatchFinder::LzMatchFinder(const std::uint8_t* data, std::int32_t size, std::int32_t maxChain)
    : hashBits_(size > (1 << 15) ? 16 : 12),
      data_(data),
      size_(size),
      maxChain_(maxChain),
      head_(std::size_t{1} << hashBits_, -1),
      previous_(static_cast<std::size_t>(size > 0 ? size : 0), -1) {}

std::uint32_t LzMatchFinder::hash(std::int32_t position) const {
  const std::uint32_t v = static_cast<std::uint32_t>(data_[position]) << 16 |
                          static_cast<std::uint32_t>(data_[position + 1]) << 8 | data_[position + 2];
  // Multiplicative hash; the top hashBits_ bits of the product pick the bucket.
  return (v * 2654435761u) >> (32 - hashBits_);
}

void LzMatchFinder::insert(std::int32_t position) {
  // hash() reads three bytes, so positions with fewer left are not inserted.
  if (position < 0 || position + 3 > size_) return;
  const std::uint32_t h = hash(position);
  previous_[static_cast<std::size_t>(position)] = head_[h];
  head_[h] = position;
}

std::int32_t LzMatchFinder::matchLength(std::int32_t position, std::int32_t distance, std::int32_t limit,
                                        std::int32_t maxLength) const {
  // Overlap is allowed: at distance 1 after "a", "aaaa" matches up to the limit, since comparison
  // goes byte by byte.
  if (distance <= 0 || distance > position) return 0;
  std::int32_t most = limit - position;
  if (most > maxLength) most = maxLength;
  std::int32_t n = 0;
  while (n < most && data_[position + n] == data_[position - distance + n]) ++n;
  return n;
}

LzMatchFinder::Match LzMatchFinder::longest(std::int32_t position, std::int32_t limit, std::int32_t maxLength,
                                            std::int32_t maxDistance, std::int32_t distanceUnit) const {
  Match best;
  if (position + 3 > size_ || limit - position < 3) return best;
  std::int32_t candidate = head_[hash(position)];
  for (std::int32_t chain = 0; candidate >= 0 && chain < maxChain_; ++chain) {
    const std::int32_t distance = position - candidate;
    // Later candidates are older, so none can lie within maxDistance.
    if (distance > maxDistance) break;
    if (distance > 0 && distance % distanceUnit == 0) {
      const std::int32_t n = matchLength(position, distance, limit, maxLength);
      // The strict comparison keeps the nearer of two equal-length matches.
      if (n >= 3 && n > best.length) {
        best.length = n;
        best.distance = distance;
        if (n == maxLength) break;
      }
    }
    candidate = previous_[static_cast<std::size_t>(candidate)];
  }
  return best;
}

}  // namespace JyTool

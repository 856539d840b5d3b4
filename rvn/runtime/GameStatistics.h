#pragma once

#include <cstdint>

#include "platformlib/io/DataBuffer.h"

class DataBufferIOHandler;

// The score curve of one game for the game-end report: the running total at
// the end of each time bucket. Buckets start a second wide and double (the
// curve merging pairwise) when a score lands past the last one.
//
//     statistics.AddScore(gameTime, points);   // every score of the game
//     PPtr<DataBuffer> record = statistics.Serialize();
class GameStatistics {
 public:
  static constexpr std::int32_t kMaxBuckets = 200;
  // Widths stop doubling here: later scores land in the last bucket.
  static constexpr std::int32_t kMaxBucketWidth = 1 << 30;
  // The record's fixed fields before the buckets.
  static constexpr std::int32_t kHeaderBytes = 19;

  std::uint64_t total = 0;
  double lastTime = 0.0;
  std::int32_t bucketWidth = 1;
  std::uint8_t flag = 1;
  std::uint64_t buckets[kMaxBuckets] = {};
  std::int32_t count = 0;

  // Empty, buckets a second wide.
  void Clear() { *this = GameStatistics(); }
  // A time that is negative or not finite counts as 0.
  void AddScore(double time, std::uint64_t amount);
  // u8 1, u32 CRC-32 of the bytes from offset 5 to the end, u64 total,
  // f32 last time, u8 flag, u8 count, then each bucket scaled to a byte;
  // network byte order, exactly kHeaderBytes + count bytes.
  PlatformLib::PPtr<PlatformLib::DataBuffer> Serialize() const;
  // The stored-state block: u64 total, f32 last time, u32 bucket width, u8
  // count, the buckets as u64 (integers in the cursor's order).
  void Save(DataBufferIOHandler& out) const;
  // The block of that data version (none before 23: left as it is). False,
  // nothing taken, for a count above kMaxBuckets, a width outside 1 to
  // kMaxBucketWidth or a cut block.
  bool Load(DataBufferIOHandler& in, std::uint32_t version);
  static bool Skip(DataBufferIOHandler& in, std::uint32_t version);

 private:
  void Merge();
};

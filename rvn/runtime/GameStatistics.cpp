/*
 * Builds one game's score curve and moves it in and out of buffers. AddScore keeps the running
 * total in the bucket of each score's time. When a time falls past the last bucket, it merges the
 * buckets and doubles their width. Serialize scales the curve to bytes under a CRC, while Save and
 * Load keep it at full width for the stored state.
 */
#include "rvn/runtime/GameStatistics.h"

#include <cmath>

#include "jy/core/Crc32.h"
#include "vornix/DataBufferIOHandler.h"

void GameStatistics::Merge() {
  const std::int32_t c = count;
  if (c == 0) return;
  const std::uint64_t last = buckets[c - 1];
  const std::int32_t half = c / 2;
  for (std::int32_t k = 0; k < half; ++k) buckets[k] = buckets[2 * k + 1];
  buckets[half] = last;
  // With 200 buckets, buckets 1, 3, ..., 199 move to 0 to 99, bucket 199 fills 100 as well, and
  // the count becomes 101.
  count = half + 1;
  if (c % 2 != 0) buckets[count++] = last;
}

void GameStatistics::AddScore(double time, std::uint64_t amount) {
  if (!std::isfinite(time) || time < 0.0) time = 0.0;
  total += amount;
  auto bucketOf = [&] {
    const double i = std::floor(time / bucketWidth);
    return i > kMaxBuckets ? std::int64_t{kMaxBuckets} : static_cast<std::int64_t>(i);
  };
  std::int64_t i = bucketOf();
  // Example: width 1 and time 450 give 200 (capped); after one merge, width 2 still gives 200;
  // after a second, width 4 gives 112 and the loop stops.
  while (i > kMaxBuckets - 1 && bucketWidth < kMaxBucketWidth) {
    Merge();
    bucketWidth *= 2;
    i = bucketOf();
  }
  if (i > kMaxBuckets - 1) i = kMaxBuckets - 1;
  const auto index = static_cast<std::int32_t>(i);
  if (index >= count) {
    // Skipped buckets take the new total; count 3 and index 6 fill buckets 3 to 6 and make the
    // count 7.
    for (std::int32_t j = count; j <= index; ++j) buckets[j] = total;
    count = index + 1;
  }
  buckets[index] = total;
  lastTime = time;
}

PlatformLib::PPtr<PlatformLib::DataBuffer> GameStatistics::Serialize() const {
  const std::int32_t size = kHeaderBytes + count;
  PlatformLib::PPtr<PlatformLib::DataBuffer> record(new PlatformLib::DataBuffer(size));
  PlatformLib::DataBuffer& out = *record;
  std::int32_t pos = 0;
  out.WriteUInt8(pos, 1);
  out.WriteUInt32(pos, 0);
  out.WriteUInt64(pos, total);
  out.WriteFloat32(pos, static_cast<float>(lastTime));
  out.WriteUInt8(pos, flag);
  out.WriteUInt8(pos, static_cast<std::uint8_t>(count));
  // (total + 254) / 255 and (bucket + scale / 2) / scale, without the sums
  // overflowing near the top of the range.
  const std::uint64_t scale = total >= 1 ? total / 255 + (total % 255 != 0 ? 1 : 0) : 1;
  for (std::int32_t j = 0; j < count; ++j) {
    const std::uint64_t rounded = buckets[j] / scale + (buckets[j] % scale + scale / 2 >= scale ? 1 : 0);
    out.WriteUInt8(pos, static_cast<std::uint8_t>(rounded));
  }
  std::int32_t crcPos = 1;
  // The CRC fills the zero written at offset 1.
  out.WriteUInt32(crcPos, Jy::crc32(out.GetData() + 5, size - 5));
  return record;
}

void GameStatistics::Save(DataBufferIOHandler& out) const {
  out.se_write<std::uint64_t>(total);
  out.WriteFloat(static_cast<float>(lastTime));
  out.se_write<std::uint32_t>(static_cast<std::uint32_t>(bucketWidth));
  out.WriteByte(static_cast<std::uint8_t>(count));
  for (std::int32_t i = 0; i < count; ++i) out.se_write<std::uint64_t>(buckets[i]);
}

bool GameStatistics::Load(DataBufferIOHandler& in, std::uint32_t version) {
  if (version < 23) return true;
  // Reads into a temporary so a rejected block leaves this object as it was.
  GameStatistics read;
  read.total = in.se_read<std::uint64_t>();
  read.lastTime = in.ReadFloat();
  const std::uint32_t width = in.se_read<std::uint32_t>();
  read.count = in.ReadByte();
  if (in.WasShort() || width < 1 || width > static_cast<std::uint32_t>(kMaxBucketWidth) ||
      read.count > kMaxBuckets || !in.Fits(std::int64_t{read.count} * 8))
    return false;
  read.bucketWidth = static_cast<std::int32_t>(width);
  for (std::int32_t i = 0; i < read.count; ++i) read.buckets[i] = in.se_read<std::uint64_t>();
  *this = read;
  return true;
}

bool GameStatistics::Skip(DataBufferIOHandler& in, std::uint32_t version) {
  GameStatistics scratch;
  return scratch.Load(in, version);
}

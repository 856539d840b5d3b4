/*
 * Builds and opens the sealed block of EncryptedBlock.h. A writer reserves the header, writes the
 * payload after it and calls Encrypt, which stores the length, pads, fills the checksum and
 * encrypts in place; DataBuffer::Encrypt does all of it on a fresh buffer. ReadBuffer::Decrypt
 * reverses it from the read position, checking the checksum and cutting off the padding.
 */
#include "platformlib/io/EncryptedBlock.h"

#include <cstring>

#include "jy/base/Fatal.h"
#include "jy/core/Aes128.h"
#include "jy/core/Mutex.h"
#include "jy/core/Random.h"
#include "platformlib/io/DataBuffer.h"
#include "platformlib/io/Hash.h"

// Sealing and opening of encrypted blocks (the methods of the buffer classes
// that deal with them).

namespace PlatformLib {

namespace {

// The header's random bytes. Blocks are sealed on job threads as well as on the
// main thread, and the engine's generator takes no lock, so the buffers draw
// from a generator of their own behind a lock, seeded from the clock on first
// use (the bytes only make equal payloads seal differently).
Jy::Mutex gRandomLock;
Jy::GoodRandom gRandom;
bool gRandomSeeded = false;

// Seeding happens under the same lock as the draw, so two first callers never both seed, and
// neither draws from an unseeded generator.
std::uint32_t drawRandom() {
  Jy::MutexLock hold(gRandomLock);
  if (!gRandomSeeded) {
    gRandom.randomize();
    gRandomSeeded = true;
  }
  return gRandom.getU32();
}

const char kPlaceholder[] = "CHECKSUM";

}  // namespace

// Whole 32-bit draws come first, then one draw per leftover byte: 16 bytes take four words, and 6
// bytes take one word and two single bytes.
void WriteBuffer::WriteRandom(std::int32_t n) {
  for (std::int32_t i = 0; i < n / 4; ++i) WriteUInt32(drawRandom());
  for (std::int32_t i = 0; i < n % 4; ++i) WriteUInt8(static_cast<std::uint8_t>(drawRandom() >> 16));
}

// Writes 32 + 16 + 4 = 52 bytes, exactly kHeaderLength, so the payload that follows starts where
// Encrypt and Decrypt expect it; Encrypt overwrites the zero length.
void WriteBuffer::ReserveSpaceForEncryption() {
  for (int i = 0; i < EncryptedBlock::kCheckSumLength / 8; ++i) Write(kPlaceholder, 8);
  WriteRandom(EncryptedBlock::kRandomLength);
  WriteUInt32(0);
}

// The digest covers everything from byte 32 to the current length, so it must run after the length
// field and the padding are final.
void WriteBuffer::SetCheckSum() {
  if (GetLength() < EncryptedBlock::kCheckSumLength) JY_FATAL("WriteBuffer::SetCheckSum: no header");
  std::uint8_t digest[EncryptedBlock::kCheckSumLength];
  Hash::DigestOf(GetData() + EncryptedBlock::kCheckSumLength, GetLength() - EncryptedBlock::kCheckSumLength,
                 digest);
  std::memcpy(GetData(), digest, sizeof digest);
}

void WriteBuffer::Encrypt(const Key128Bit& key) {
  const std::int32_t length = GetLength();
  if (length < EncryptedBlock::kHeaderLength) JY_FATAL("WriteBuffer::Encrypt: no reserved header");
  if (length - EncryptedBlock::kHeaderLength > EncryptedBlock::kMaxPayload) {
    JY_FATAL("WriteBuffer::Encrypt: payload too large");
  }
  std::int32_t at = EncryptedBlock::kLengthOffset;
  // Stored before the checksum is taken, so the digest covers it.
  DataBuffer::WriteUInt32(at, static_cast<std::uint32_t>(length));
  // For a 10-byte payload the length is 62 and the sealed size is (52 + 10 + 15) / 16 * 16 = 64,
  // so two bytes of padding.
  const std::int32_t padded = EncryptedBlock::GetSealedLength(length - EncryptedBlock::kHeaderLength);
  // The padding's content carries no meaning; zeros keep it deterministic.
  SetLength(padded);
  SetCheckSum();
  Jy::aes128CbcCrypt(GetData(), padded, key.GetBytes());
}

PPtr<DataBuffer> DataBuffer::Encrypt(const void* src, std::int32_t n, const Key128Bit& key) {
  if (src == nullptr && n > 0) return PPtr<DataBuffer>();
  if (n < 0) n = 0;
  if (n > EncryptedBlock::kMaxPayload) return PPtr<DataBuffer>();
  PPtr<WriteBuffer> block(new WriteBuffer(EncryptedBlock::GetSealedLength(n)));
  block->ReserveSpaceForEncryption();
  block->Write(src, n);
  block->Encrypt(key);
  return PPtr<DataBuffer>(block);
}

PPtr<DataBuffer> DataBuffer::Encrypt(const DataBuffer* buffer, const Key128Bit& key) {
  if (buffer == nullptr) return PPtr<DataBuffer>();
  static const std::uint8_t nothing = 0;
  const std::uint8_t* bytes = buffer->GetData() != nullptr ? buffer->GetData() : &nothing;
  return Encrypt(bytes, buffer->GetLength(), key);
}

// Checks from the read position to the end, so the block there must already be decrypted; fewer
// than 32 bytes never match.
bool ReadBuffer::CheckChecksum() const {
  const std::int32_t remaining = GetRemaining();
  if (remaining < EncryptedBlock::kCheckSumLength) return false;
  const std::uint8_t* block = GetData() + GetPosition();
  std::uint8_t digest[EncryptedBlock::kCheckSumLength];
  Hash::DigestOf(block + EncryptedBlock::kCheckSumLength, remaining - EncryptedBlock::kCheckSumLength,
                 digest);
  return std::memcmp(digest, block, sizeof digest) == 0;
}

bool ReadBuffer::Decrypt(const Key128Bit& key) {
  const std::int32_t start = GetPosition();
  const std::int32_t size = GetRemaining();
  // Anything shorter than a header, or not a whole number of cipher blocks, is refused before any
  // byte changes.
  if (size < EncryptedBlock::kHeaderLength || size % EncryptedBlock::kBlockSize != 0) return false;
  DataBuffer& view = GetView();
  // Decrypted in place: from here on the bytes stay plaintext, even when a later check fails.
  Jy::aes128CbcDecrypt(view.GetData() + start, size, key.GetBytes());
  if (!CheckChecksum()) return false;
  std::int32_t at = start + EncryptedBlock::kLengthOffset;
  const std::uint32_t total = view.ReadUInt32(at);
  // The length must cover at least the header and lie inside the decrypted bytes, so the trim
  // below never grows the view.
  if (total > static_cast<std::uint32_t>(size) ||
      total < static_cast<std::uint32_t>(EncryptedBlock::kHeaderLength)) {
    return false;
  }
  // Cuts off the padding and leaves the position on the first payload byte, so the remaining bytes
  // are exactly the payload.
  view.SetLength(start + static_cast<std::int32_t>(total));
  SetPosition(start + EncryptedBlock::kHeaderLength);
  return true;
}

PPtr<DataBuffer> DataBuffer::Decrypt(void* src, std::int32_t n, const Key128Bit& key) {
  if (src == nullptr) return PPtr<DataBuffer>();
  ReadBuffer reader = ReadBuffer::Attach(src, n);
  if (!reader.Decrypt(key)) return PPtr<DataBuffer>();
  return reader.Read(reader.GetRemaining());
}

PPtr<DataBuffer> DataBuffer::Decrypt(DataBuffer* buffer, const Key128Bit& key) {
  if (buffer == nullptr) return PPtr<DataBuffer>();
  ReadBuffer reader(buffer);
  if (!reader.Decrypt(key)) return PPtr<DataBuffer>();
  return reader.Read(reader.GetRemaining());
}

}  // namespace PlatformLib

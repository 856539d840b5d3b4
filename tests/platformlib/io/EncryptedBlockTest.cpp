/*
 * Checks the sealed block format against OpenSSL as a reference. Encrypt builds a 52-byte header,
 * a 32-byte checksum over everything from byte 32, then a big-endian total length at bytes 48 to
 * 51, appends the payload, pads to a multiple of 16 and encrypts with AES-128-CBC under a zero IV.
 * Decrypt must reject wrong sizes, any flipped byte, a wrong key and a stated length outside the
 * block, even under a valid checksum. Key128Bit hex parsing and the Hash digest's byte form are
 * tested alongside.
 */
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <cctype>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jy/core/Aes128.h"
#include "platformlib/io/DataBuffer.h"
#include "platformlib/io/EncryptedBlock.h"
#include "platformlib/io/Hash.h"
#include "platformlib/io/Key128Bit.h"
#include "tests/support/FatalCatcher.h"

using PlatformLib::DataBuffer;
using PlatformLib::EncryptedBlock;
using PlatformLib::Hash;
using PlatformLib::Key128Bit;
using PlatformLib::PPtr;
using PlatformLib::ReadBuffer;
using PlatformLib::WriteBuffer;

namespace {

// A fixed key given as 32 hex digits, used by every sealing test.
const Key128Bit kKey("000102030405060708090a0b0c0d0e0f");

// Seeding with the size keeps each payload the same from run to run, so a failure reproduces.
std::vector<std::uint8_t> payloadOf(std::size_t n, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> bytes(n);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
  return bytes;
}

// Copies only the valid bytes, up to GetLength.
std::vector<std::uint8_t> bytesOf(const DataBuffer& buffer) {
  return std::vector<std::uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetLength());
}

// OpenSSL's AES-128-CBC with a zero IV and no padding, as the reference.
std::vector<std::uint8_t> opensslDecrypt(const std::vector<std::uint8_t>& block, const Key128Bit& key) {
  // One spare block of room for EVP's output, though with padding off the result is trimmed to the
  // input size.
  std::vector<std::uint8_t> out(block.size() + 16);
  const unsigned char iv[16] = {};
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  EVP_DecryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, key.GetBytes(), iv);
  // Without this, EVP would expect and strip a padding block, which the sealed format does not
  // have.
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  int n = 0;
  int tail = 0;
  EVP_DecryptUpdate(ctx, out.data(), &n, block.data(), static_cast<int>(block.size()));
  EVP_DecryptFinal_ex(ctx, out.data() + n, &tail);
  EVP_CIPHER_CTX_free(ctx);
  out.resize(static_cast<std::size_t>(n + tail));
  return out;
}

// The digest form: SHA-256's eight words, each least significant byte first
// (so each 4-byte group of the standard digest reversed).
std::vector<std::uint8_t> opensslDigestForm(const std::uint8_t* bytes, std::size_t n) {
  unsigned char standard[32];
  SHA256(bytes, n, standard);
  std::vector<std::uint8_t> form(32);
  for (int w = 0; w < 8; ++w) {
    // Reverses each group of four: standard bytes 0, 1, 2, 3 land at 3, 2, 1, 0.
    for (int b = 0; b < 4; ++b) form[4 * w + b] = standard[4 * w + 3 - b];
  }
  return form;
}

}  // namespace

// The sealed layout checked against OpenSSL: decrypted independently, the
// header holds the checksum of bytes 32.., the stated length and the payload.
TEST(EncryptedBlock, LayoutMatchesReferenceCrypto) {
  // Sizes around block edges: 12 makes 52 + 12 = 64 exactly, 11 pads to 64, 13 needs 80, and 28
  // makes 80 exactly.
  for (std::size_t n : {0u, 1u, 11u, 12u, 13u, 28u, 100u, 1000u}) {
    const auto payload = payloadOf(n, static_cast<unsigned>(n));
    PPtr<DataBuffer> sealed = DataBuffer::Encrypt(payload.data(), static_cast<std::int32_t>(n), kKey);
    ASSERT_TRUE(sealed);
    // For example n = 13: (52 + 13 + 15) / 16 * 16 = 80.
    const std::size_t expected = (52 + n + 15) / 16 * 16;
    ASSERT_EQ(static_cast<std::size_t>(sealed->GetLength()), expected) << n;
    EXPECT_EQ(sealed->GetLength(), EncryptedBlock::GetSealedLength(static_cast<std::int32_t>(n)));

    const auto plain = opensslDecrypt(bytesOf(*sealed), kKey);
    ASSERT_EQ(plain.size(), expected);
    // The checksum covers bytes 32 to the end of the padded block, padding included.
    EXPECT_EQ(std::vector<std::uint8_t>(plain.begin(), plain.begin() + 32),
              opensslDigestForm(plain.data() + 32, plain.size() - 32))
        << n;
    // Most significant byte first.
    const std::uint32_t total = (std::uint32_t{plain[48]} << 24) | (std::uint32_t{plain[49]} << 16) |
                                (std::uint32_t{plain[50]} << 8) | plain[51];
    // The stated length counts header and payload but not padding.
    EXPECT_EQ(total, 52 + n);
    EXPECT_EQ(std::vector<std::uint8_t>(plain.begin() + 52, plain.begin() + 52 + static_cast<long>(n)),
              payload);
  }
}

// Twelve bytes fill 64 exactly, so the stated length is 64; an empty payload is still padded to 64
// but states 52. Byte 51 alone suffices since both are below 256.
TEST(EncryptedBlock, SizesOfSmallPayloads) {
  const std::uint8_t twelve[12] = {};
  PPtr<DataBuffer> a = DataBuffer::Encrypt(twelve, 12, kKey);
  ASSERT_EQ(a->GetLength(), 64);
  auto plainA = opensslDecrypt(bytesOf(*a), kKey);
  EXPECT_EQ(plainA[51], 64);
  PPtr<DataBuffer> b = DataBuffer::Encrypt(twelve, 0, kKey);
  ASSERT_EQ(b->GetLength(), 64);
  auto plainB = opensslDecrypt(bytesOf(*b), kKey);
  EXPECT_EQ(plainB[51], 52);
}

TEST(EncryptedBlock, RoundTrip) {
  for (std::size_t n : {0u, 5u, 16u, 300u, 70000u}) {
    const auto payload = payloadOf(n, 7);
    PPtr<DataBuffer> sealed = DataBuffer::Encrypt(payload.data(), static_cast<std::int32_t>(n), kKey);
    PPtr<DataBuffer> opened = DataBuffer::Decrypt(sealed.Get(), kKey);
    ASSERT_TRUE(opened) << n;
    EXPECT_EQ(bytesOf(*opened), payload);
  }
  // The same payload seals differently each time (the random bytes).
  const auto payload = payloadOf(40, 1);
  PPtr<DataBuffer> one = DataBuffer::Encrypt(payload.data(), 40, kKey);
  PPtr<DataBuffer> two = DataBuffer::Encrypt(payload.data(), 40, kKey);
  EXPECT_NE(bytesOf(*one), bytesOf(*two));
}

// Any single flipped byte of a sealed block makes it fail.
TEST(EncryptedBlock, EveryFlippedByteFails) {
  const auto payload = payloadOf(37, 3);
  PPtr<DataBuffer> sealed = DataBuffer::Encrypt(payload.data(), 37, kKey);
  const auto original = bytesOf(*sealed);
  for (std::size_t i = 0; i < original.size(); ++i) {
    auto tampered = original;
    // Flips the lowest bit at each position in turn, across checksum, length, payload and padding.
    tampered[i] ^= 0x01;
    EXPECT_FALSE(DataBuffer::Decrypt(tampered.data(), static_cast<std::int32_t>(tampered.size()), kKey)) << i;
  }
  // An untouched copy passes, so each failure above comes from the flip alone.
  auto copy = original;
  EXPECT_TRUE(DataBuffer::Decrypt(copy.data(), static_cast<std::int32_t>(copy.size()), kKey));
  auto wrongKey = original;
  EXPECT_FALSE(DataBuffer::Decrypt(wrongKey.data(), static_cast<std::int32_t>(wrongKey.size()),
                                   Key128Bit("ffffffffffffffffffffffffffffffff")));
}

TEST(EncryptedBlock, MalformedBlocksFail) {
  // 60 is not a multiple of 16, so it is rejected before any decryption and the bytes stay zero.
  std::vector<std::uint8_t> sixty(60, 0);
  EXPECT_FALSE(DataBuffer::Decrypt(sixty.data(), 60, kKey));
  EXPECT_EQ(sixty, std::vector<std::uint8_t>(60, 0)) << "a block of the wrong size is not even decrypted";
  std::vector<std::uint8_t> fortyEight(48, 0);
  // 48 is a multiple of 16 but cannot hold the 52-byte header.
  EXPECT_FALSE(DataBuffer::Decrypt(fortyEight.data(), 48, kKey));
  EXPECT_FALSE(DataBuffer::Decrypt(static_cast<void*>(nullptr), 64, kKey));
  EXPECT_FALSE(DataBuffer::Decrypt(static_cast<DataBuffer*>(nullptr), kKey));
  EXPECT_FALSE(DataBuffer::Encrypt(static_cast<const DataBuffer*>(nullptr), kKey));

  // A valid checksum over a stated length outside 52..size must still fail.
  for (std::uint32_t stated : {0u, 51u, 65u, 0xFFFFFFFFu}) {
    PPtr<WriteBuffer> w(new WriteBuffer());
    w->ReserveSpaceForEncryption();
    // 52 header bytes plus 12 payload bytes make exactly 64, so no padding is needed.
    w->Write("twelve bytes", 12);
    std::int32_t at = 48;
    // The length is overwritten after writing, then SetCheckSum makes the checksum cover the bad
    // value.
    w->DataBuffer::WriteUInt32(at, stated);
    w->SetCheckSum();
    auto block = bytesOf(*w);
    // Seal by hand so the stated length survives.
    ReadBuffer unsealed = ReadBuffer::Attach(block.data(), 64);
    // The checksum holds, so the failure below can only come from the stated length.
    EXPECT_TRUE(unsealed.CheckChecksum());
    PPtr<DataBuffer> sealed(new DataBuffer(64));
    std::memcpy(sealed->GetData(), block.data(), 64);
    Jy::aes128CbcCrypt(sealed->GetData(), 64, kKey.GetBytes());
    EXPECT_FALSE(DataBuffer::Decrypt(sealed.Get(), kKey)) << stated;
  }
}

TEST(EncryptedBlock, ReadBufferOpensInPlace) {
  PPtr<WriteBuffer> w(new WriteBuffer());
  w->ReserveSpaceForEncryption();
  // The reserved header is 52 bytes, its first 32 holding placeholder text until Encrypt computes
  // the checksum.
  EXPECT_EQ(w->GetLength(), EncryptedBlock::kHeaderLength);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(w->GetData()), 32), "CHECKSUMCHECKSUMCHECKSUMCHECKSUM");
  w->WriteUInt32(0xDEADBEEF);
  w->WriteJyString1L(Jy::PureString("tail"));
  w->Encrypt(kKey);
  EXPECT_EQ(w->GetLength() % 16, 0);

  // Decrypting in place leaves the read position after the header; the length is 4 bytes of number
  // plus 5 for the string, its one length byte and four characters.
  ReadBuffer r(w.Get());
  ASSERT_TRUE(r.Decrypt(kKey));
  EXPECT_EQ(r.GetPosition(), 52);
  EXPECT_EQ(r.GetLength(), 52 + 4 + 5) << "the view is cut to the stated length";
  EXPECT_EQ(r.ReadUInt32(), 0xDEADBEEFu);
  const Jy::PureString tail = r.ReadJyString1L();
  EXPECT_EQ(std::string(tail.data, tail.length), "tail");
  EXPECT_TRUE(r.IsAtEnd());

  // Four bytes cannot hold a header, so Encrypt is expected to end in a fatal error.
  PPtr<WriteBuffer> tooShort(new WriteBuffer());
  tooShort->WriteUInt32(1);
  EXPECT_FATAL(tooShort->Encrypt(kKey));
}

TEST(EncryptedBlock, WriteRandomLayout) {
  PPtr<WriteBuffer> w(new WriteBuffer());
  // Appends that many bytes; zero appends none.
  w->WriteRandom(7);
  EXPECT_EQ(w->GetLength(), 7);
  w->WriteRandom(0);
  EXPECT_EQ(w->GetLength(), 7);
}

// Each pair of hex digits becomes one byte, in order, and upper and lower case give the same key.
TEST(Key128Bit, FromHexDigits) {
  std::string alternating;
  for (int i = 0; i < 8; ++i) alternating += "00FF";
  const Key128Bit upper(alternating.c_str());
  for (int i = 0; i < 16; ++i) EXPECT_EQ(upper.GetBytes()[i], i % 2 == 0 ? 0x00 : 0xFF) << i;
  std::string lower = alternating;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_TRUE(Key128Bit(lower.c_str()) == upper);

  // Case may be mixed within one key: byte 8 comes from "FE" after lower-case digits.
  const Key128Bit ordered("0123456789abcdefFEDCBA9876543210");
  EXPECT_EQ(ordered.GetBytes()[0], 0x01);
  EXPECT_EQ(ordered.GetBytes()[7], 0xEF);
  EXPECT_EQ(ordered.GetBytes()[8], 0xFE);

  Key128Bit key;
  // Too short, a non-hex digit and an empty string all fail without touching the output key.
  EXPECT_FALSE(Key128Bit::FromHex(Jy::PureString("0123"), key));
  EXPECT_FALSE(Key128Bit::FromHex(Jy::PureString("0123456789abcdef0123456789abcdeg"), key));
  EXPECT_FALSE(Key128Bit::FromHex(Jy::PureString(), key));
  EXPECT_TRUE(key == Key128Bit()) << "a failed conversion leaves the key alone";
  // The constructor, unlike FromHex, treats bad hex as fatal.
  EXPECT_FATAL(Key128Bit("nothex"));
}

// A new hash has an all-zero digest, and Add keeps it current, so no finishing call is needed;
// split input gives the same digest as one piece.
TEST(Hash, DigestIsAlwaysCurrent) {
  Hash hash;
  for (int w = 0; w < 8; ++w) EXPECT_EQ(hash.GetDigest()[w], 0u);
  hash.Add("ab", 2);
  hash.Add("c", 1);
  std::uint8_t form[32];
  hash.GetDigestBytes(form);
  EXPECT_EQ(std::vector<std::uint8_t>(form, form + 32),
            opensslDigestForm(reinterpret_cast<const std::uint8_t*>("abc"), 3));
  EXPECT_EQ(hash.GetDigest()[0], 0xBA7816BFu) << "the first word of SHA-256(\"abc\")";
  std::uint32_t folded = 0;
  for (int w = 0; w < 8; ++w) folded ^= hash.GetDigest()[w];
  // GetAsU32 folds the eight words with XOR.
  EXPECT_EQ(hash.GetAsU32(), folded);
}

TEST(Hash, ReadIsFixedAndCompareIsUnsigned) {
  std::uint8_t bytes[32] = {};
  bytes[3] = 0x80;  // first word 0x80000000, least significant byte first
  ReadBuffer r = ReadBuffer::Attach(bytes, 32);
  // Read takes 32 bytes, each word least significant byte first, and the result is fixed: later
  // Add calls change nothing.
  Hash big = Hash::Read(r);
  EXPECT_TRUE(big.IsFixed());
  EXPECT_EQ(r.GetPosition(), 32);
  EXPECT_EQ(big.GetDigest()[0], 0x80000000u);
  big.Add("ignored", 7);
  EXPECT_EQ(big.GetDigest()[0], 0x80000000u);

  std::uint8_t small[32] = {1};
  ReadBuffer s = ReadBuffer::Attach(small, 32);
  Hash one = Hash::Read(s);
  // Compare treats words as unsigned: 0x80000000 ranks above 1, though as a signed value it would
  // be negative.
  EXPECT_EQ(Hash::Compare(big, one), 1);
  EXPECT_EQ(Hash::Compare(one, big), -1);
  EXPECT_EQ(Hash::Compare(one, one), 0);

  // A short read leaves the missing bytes zero.
  std::uint8_t four[4] = {1, 2, 3, 4};
  ReadBuffer t = ReadBuffer::Attach(four, 4);
  // Only the first word gets bytes; the rest stay zero.
  Hash partial = Hash::Read(t);
  EXPECT_EQ(partial.GetDigest()[0], 0x04030201u);
  EXPECT_EQ(partial.GetDigest()[1], 0u);
}

/*
 * Checks the AES-128 block functions and the CBC helpers from Jy against fixed vectors and against
 * OpenSSL. Each block test expands one key into two schedules, a crypt schedule and a decrypt
 * schedule. It encrypts a block in place with the first and decrypts it with the second, so both
 * schedules must come from the same key before either call. The CBC helpers take the raw key
 * instead. Their whole-block prefix must match OpenSSL's CBC with a zero IV, and any bytes past
 * the last whole block must come back unchanged.
 */
#include <openssl/evp.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jy/core/Aes128.h"

namespace {

// Reads two hex digits per byte; an odd final digit is dropped, so "abc" yields a single byte.
std::vector<unsigned char> hex(const std::string& text) {
  std::vector<unsigned char> v;
  for (size_t i = 0; i + 1 < text.size(); i += 2)
    v.push_back(static_cast<unsigned char>(std::stoi(text.substr(i, 2), nullptr, 16)));
  return v;
}

// Seeded, so every run draws the same bytes; each byte is the low 8 bits of one mt19937 output.
std::vector<unsigned char> randomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<unsigned char> v(n);
  for (auto& b : v) b = static_cast<unsigned char>(rng());
  return v;
}

// OpenSSL AES-128 in CBC with a zero IV and no padding, over whole blocks.
std::vector<unsigned char> opensslCbc(const unsigned char* key, const std::vector<unsigned char>& in,
                                      bool encrypt) {
  // With a zero IV the first CBC block is plain AES of that block, so a single 16-byte input gives
  // exactly the block cipher's output; RandomKeysMatchOpenSsl relies on this.
  const unsigned char iv[16] = {};
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  EVP_CipherInit_ex(ctx, EVP_aes_128_cbc(), nullptr, key, iv, encrypt ? 1 : 0);
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  // Leaves room for one extra block, since EVP_CipherUpdate may write up to the input size plus a
  // block; with padding off only whole blocks come out, and n holds their byte count.
  std::vector<unsigned char> out(in.size() + 16);
  int n = 0;
  EVP_CipherUpdate(ctx, out.data(), &n, in.data(), static_cast<int>(in.size()));
  out.resize(static_cast<size_t>(n));
  EVP_CIPHER_CTX_free(ctx);
  return out;
}

struct BlockVector {
  const char* key;
  const char* plain;
  const char* cipher;
};

// FIPS-197 appendix B and appendix C.1.
TEST(Aes128, Fips197Vectors) {
  const BlockVector vectors[] = {
      {"2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734",
       "3925841d02dc09fbdc118597196a0b32"},
      {"000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
       "69c4e0d86a7b0430d8cdb78070b4c55a"},
  };
  for (const auto& v : vectors) {
    const auto key = hex(v.key);
    // KeySchedules reads these arrays up to byte 176, so each holds eleven 16-byte round keys.
    unsigned char crypt[Jy::aes128ScheduleSize];
    unsigned char decrypt[Jy::aes128ScheduleSize];
    Jy::aes128CalculateCryptKey(key.data(), crypt);
    Jy::aes128CalculateDecryptKey(key.data(), decrypt);

    auto block = hex(v.plain);
    // Encryption and decryption both work in place on one 16-byte block, so after the second call
    // the buffer must hold the plain text again.
    Jy::aes128CryptWithCryptKey(block.data(), crypt);
    EXPECT_EQ(block, hex(v.cipher)) << v.key;
    Jy::aes128DecryptWithDecryptKey(block.data(), decrypt);
    EXPECT_EQ(block, hex(v.plain)) << v.key;
  }
}

// FIPS-197 appendix A.1: round keys 1 and 10 of the expansion; the inverse
// schedule starts with round key 10 and ends with the cipher key.
TEST(Aes128, KeySchedules) {
  const auto key = hex("2b7e151628aed2a6abf7158809cf4f3c");
  unsigned char crypt[Jy::aes128ScheduleSize];
  unsigned char decrypt[Jy::aes128ScheduleSize];
  Jy::aes128CalculateCryptKey(key.data(), crypt);
  Jy::aes128CalculateDecryptKey(key.data(), decrypt);
  // The first round key of the forward schedule is the cipher key itself; bytes 16..31 and
  // 160..175 are round keys 1 and 10.
  EXPECT_EQ(std::vector<unsigned char>(crypt, crypt + 16), key);
  EXPECT_EQ(std::vector<unsigned char>(crypt + 16, crypt + 32), hex("a0fafe1788542cb123a339392a6c7605"));
  EXPECT_EQ(std::vector<unsigned char>(crypt + 160, crypt + 176), hex("d014f9a8c9ee2589e13f0cc8b6630ca6"));
  EXPECT_EQ(std::vector<unsigned char>(decrypt, decrypt + 16), hex("d014f9a8c9ee2589e13f0cc8b6630ca6"));
  EXPECT_EQ(std::vector<unsigned char>(decrypt + 160, decrypt + 176), key);
  // Round key 9 of the inverse schedule is InvMixColumns of round key 1.
  EXPECT_NE(std::vector<unsigned char>(decrypt + 144, decrypt + 160),
            hex("a0fafe1788542cb123a339392a6c7605"));
}

TEST(Aes128, RandomKeysMatchOpenSsl) {
  std::mt19937 rng(13);
  // Every key and block gets its own seed from the one rng, so a failing round number reproduces
  // the same inputs.
  for (int round = 0; round < 200; ++round) {
    const auto key = randomBytes(16, rng());
    const auto plain = randomBytes(16, rng());
    unsigned char crypt[Jy::aes128ScheduleSize];
    unsigned char decrypt[Jy::aes128ScheduleSize];
    Jy::aes128CalculateCryptKey(key.data(), crypt);
    Jy::aes128CalculateDecryptKey(key.data(), decrypt);
    auto block = plain;
    Jy::aes128CryptWithCryptKey(block.data(), crypt);
    // ASSERT stops at the first mismatching round, and the round number goes into the failure
    // message.
    ASSERT_EQ(block, opensslCbc(key.data(), plain, true)) << round;
    Jy::aes128DecryptWithDecryptKey(block.data(), decrypt);
    ASSERT_EQ(block, plain) << round;
  }
}

TEST(Aes128Cbc, WholeBlocksMatchOpenSslAndTailStays) {
  const auto key = randomBytes(16, 14);
  const auto data = randomBytes(200, 15);
  // Lengths around block edges: 0 and 1 hold no whole block, 16, 32 and 160 are exact, and 17, 20
  // and 33 leave a tail.
  for (int n : {0, 1, 15, 16, 17, 20, 31, 32, 33, 100, 160, 200}) {
    std::vector<unsigned char> buffer(data.begin(), data.begin() + n);
    Jy::aes128CbcCrypt(buffer.data(), n, key.data());
    // For n = 20, 20 / 16 * 16 = 16, so 16 bytes are encrypted and bytes 16..19 must keep their
    // values.
    const size_t whole = static_cast<size_t>(n / 16 * 16);
    const std::vector<unsigned char> head(data.begin(), data.begin() + static_cast<long>(whole));
    // Multi-block prefixes that match OpenSSL under a zero IV show that the chaining also starts
    // from a zero IV.
    EXPECT_EQ(std::vector<unsigned char>(buffer.begin(), buffer.begin() + static_cast<long>(whole)),
              opensslCbc(key.data(), head, true))
        << n;
    EXPECT_TRUE(std::equal(buffer.begin() + static_cast<long>(whole), buffer.end(),
                           data.begin() + static_cast<long>(whole)))
        << n;
    // Decrypting the same n bytes must restore all of them, tail included.
    Jy::aes128CbcDecrypt(buffer.data(), n, key.data());
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), data.begin())) << n;
  }
}

TEST(Aes128Cbc, TwentyBytesAndEqualBlocks) {
  const auto key = randomBytes(16, 16);
  std::vector<unsigned char> buffer(20, 0x41);
  Jy::aes128CbcCrypt(buffer.data(), 20, key.data());
  EXPECT_NE(std::vector<unsigned char>(buffer.begin(), buffer.begin() + 16),
            std::vector<unsigned char>(16, 0x41));
  EXPECT_EQ(std::vector<unsigned char>(buffer.begin() + 16, buffer.end()),
            std::vector<unsigned char>(4, 0x41));

  std::vector<unsigned char> twice(32, 0x5C);
  Jy::aes128CbcCrypt(twice.data(), 32, key.data());
  // Two equal plain blocks give different cipher blocks, because each block is chained through the
  // one before it.
  EXPECT_NE(std::vector<unsigned char>(twice.begin(), twice.begin() + 16),
            std::vector<unsigned char>(twice.begin() + 16, twice.end()));
  Jy::aes128CbcDecrypt(twice.data(), 32, key.data());
  EXPECT_EQ(twice, std::vector<unsigned char>(32, 0x5C));

  std::vector<unsigned char> untouched(8, 0x11);
  // A negative length leaves the buffer as it was; the buffer is only 8 bytes long, so nothing may
  // be read from it or written to it.
  Jy::aes128CbcCrypt(untouched.data(), -16, key.data());
  EXPECT_EQ(untouched, std::vector<unsigned char>(8, 0x11));
}

}  // namespace

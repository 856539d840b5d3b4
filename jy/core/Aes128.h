#pragma once

// AES-128 (FIPS-197): block functions over 176-byte key schedules, and CBC
// over whole blocks with an all-zero initialisation vector. Keys come from the
// callers as 16 bytes; nothing here keeps one.

namespace Jy {

constexpr int aes128ScheduleSize = 176;  // 11 round keys of 16 bytes
constexpr int aes128BlockSize = 16;

// The FIPS-197 key expansion.
void aes128CalculateCryptKey(const unsigned char* key, unsigned char* schedule);
// The schedule of the equivalent inverse cipher: the expansion with
// InvMixColumns on round keys 1 to 9, round keys in reverse order.
void aes128CalculateDecryptKey(const unsigned char* key, unsigned char* schedule);

// One 16-byte block, in place.
void aes128CryptWithCryptKey(unsigned char* block, const unsigned char* cryptSchedule);
void aes128DecryptWithDecryptKey(unsigned char* block, const unsigned char* decryptSchedule);

// The length / 16 whole blocks of data, in place, CBC with a zero IV; the last
// length mod 16 bytes are left as they are. The schedule is computed on each
// call.
void aes128CbcCrypt(void* data, int length, const unsigned char* key);
void aes128CbcDecrypt(void* data, int length, const unsigned char* key);

}  // namespace Jy

// CRC-32, SHA-256 and AES-128-CBC beside zlib's and OpenSSL's on the same
// buffers, so the ratio of the two can be read off one run.
#include <openssl/evp.h>
#include <zlib.h>

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "jy/core/Aes128.h"
#include "jy/core/Crc32.h"
#include "jy/core/Sha256.h"

namespace {

// Seed 1 is fixed, so every run and both sides of each pair work on identical bytes; each byte
// keeps only the low 8 bits of a 32-bit draw.
std::vector<unsigned char> randomBytes(size_t n) {
  std::mt19937 rng(1);
  std::vector<unsigned char> v(n);
  for (auto& b : v) b = static_cast<unsigned char>(rng());
  return v;
}

const unsigned char key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// Each benchmark runs at 64 bytes, 4 KiB and 1 MiB (1 << 20 = 1,048,576). All three are multiples
// of 16, so CBC with padding off never meets a partial block.
void sizes(benchmark::internal::Benchmark* b) { b->Arg(64)->Arg(4096)->Arg(1 << 20); }

void BM_Crc32_Jy(benchmark::State& state) {
  const auto data = randomBytes(static_cast<size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(Jy::crc32(data.data(), static_cast<int>(data.size())));
  // Bytes per iteration times iterations, so the report reads as throughput and the two sides of a
  // pair compare directly.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_Crc32_Zlib(benchmark::State& state) {
  const auto data = randomBytes(static_cast<size_t>(state.range(0)));
  // An initial value of 0 makes zlib compute the CRC of the buffer from scratch, as the other side
  // does in one call.
  for (auto _ : state) benchmark::DoNotOptimize(::crc32(0L, data.data(), static_cast<uInt>(data.size())));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_Sha256_Jy(benchmark::State& state) {
  const auto data = randomBytes(static_cast<size_t>(state.range(0)));
  unsigned int out[8];
  for (auto _ : state) {
    // The hasher is built inside the loop, so each iteration pays for setup, absorbing and
    // finalising, like the one-shot EVP_Digest beside it.
    Jy::Sha256 s;
    s.add(data.data(), static_cast<int>(data.size()));
    s.getValue(out);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_Sha256_OpenSsl(benchmark::State& state) {
  const auto data = randomBytes(static_cast<size_t>(state.range(0)));
  unsigned char out[32];
  unsigned int len = 0;
  for (auto _ : state) {
    // A null engine selects the default SHA-256; len receives 32.
    EVP_Digest(data.data(), data.size(), out, &len, EVP_sha256(), nullptr);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

// Both sides include computing the key schedule, as aes128CbcCrypt does per call.
void BM_Aes128Cbc_Jy(benchmark::State& state) {
  auto data = randomBytes(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    // Encrypts in place, so each pass encrypts the previous pass's output; only the length stays
    // the same.
    Jy::aes128CbcCrypt(data.data(), static_cast<int>(data.size()), key);
    benchmark::DoNotOptimize(data.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_Aes128Cbc_OpenSsl(benchmark::State& state) {
  auto data = randomBytes(static_cast<size_t>(state.range(0)));
  // EVP_EncryptUpdate may write up to one block beyond the input length, hence the 16 spare bytes.
  std::vector<unsigned char> out(data.size() + 16);
  const unsigned char iv[16] = {};
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  for (auto _ : state) {
    // Re-initialising also restarts the CBC chain from iv on every pass.
    EVP_EncryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, key, iv);
    // With padding off and whole blocks, Update writes exactly the input length and no Final call
    // is needed.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    int n = 0;
    EVP_EncryptUpdate(ctx, out.data(), &n, data.data(), static_cast<int>(data.size()));
    benchmark::DoNotOptimize(out.data());
  }
  EVP_CIPHER_CTX_free(ctx);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

}  // namespace

BENCHMARK(BM_Crc32_Jy)->Apply(sizes);
BENCHMARK(BM_Crc32_Zlib)->Apply(sizes);
BENCHMARK(BM_Sha256_Jy)->Apply(sizes);
BENCHMARK(BM_Sha256_OpenSsl)->Apply(sizes);
BENCHMARK(BM_Aes128Cbc_Jy)->Apply(sizes);
BENCHMARK(BM_Aes128Cbc_OpenSsl)->Apply(sizes);

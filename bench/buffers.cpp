// Byte buffers against their plain counterparts in the same run:
// - typed big-endian writes and reads of 1 M u32 values against memcpy and a
//   byte swap on a std::vector;
// - sealing and opening an encrypted block against OpenSSL's AES-128-CBC and
//   SHA-256 over the same bytes;
// - platform config parsing against splitting the same text at blanks.

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

#include "platformlib/io/ConfigFile.h"
#include "platformlib/io/DataBuffer.h"

using PlatformLib::DataBuffer;
using PlatformLib::PPtr;
using PlatformLib::ReadBuffer;
using PlatformLib::WriteBuffer;

namespace {

// 1 << 20 values of 4 bytes make 4 MiB per pass.
constexpr int kValues = 1 << 20;

void BM_WriteUInt32_Buffer(benchmark::State& state) {
  for (auto _ : state) {
    // The buffer is sized for all 4 MiB up front. Its allocation happens inside the timed loop, as
    // it does for the vector below.
    PPtr<WriteBuffer> out(new WriteBuffer(kValues * 4));
    for (int i = 0; i < kValues; ++i) out->WriteUInt32(static_cast<std::uint32_t>(i));
    benchmark::DoNotOptimize(out->GetData());
  }
  state.SetBytesProcessed(state.iterations() * kValues * 4);
}
BENCHMARK(BM_WriteUInt32_Buffer)->Unit(benchmark::kMillisecond);

void BM_WriteUInt32_MemcpySwap(benchmark::State& state) {
  for (auto _ : state) {
    // The vector allocates and zero-fills 4 MiB each pass, then overwrites it.
    std::vector<std::uint8_t> out(kValues * 4);
    std::size_t at = 0;
    for (int i = 0; i < kValues; ++i) {
      // The byte swap yields big-endian order on a little-endian host, the order the typed writer
      // is compared against.
      const std::uint32_t big = __builtin_bswap32(static_cast<std::uint32_t>(i));
      std::memcpy(out.data() + at, &big, 4);
      at += 4;
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * kValues * 4);
}
BENCHMARK(BM_WriteUInt32_MemcpySwap)->Unit(benchmark::kMillisecond);

// Appending without reserving: the buffer doubles as it goes.
void BM_WriteUInt32_BufferGrowing(benchmark::State& state) {
  for (auto _ : state) {
    // No initial size is given, so growth cost is part of the timing.
    PPtr<WriteBuffer> out(new WriteBuffer());
    for (int i = 0; i < kValues; ++i) out->WriteUInt32(static_cast<std::uint32_t>(i));
    benchmark::DoNotOptimize(out->GetData());
  }
  state.SetBytesProcessed(state.iterations() * kValues * 4);
}
BENCHMARK(BM_WriteUInt32_BufferGrowing)->Unit(benchmark::kMillisecond);

void BM_WriteUInt32_VectorGrowing(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<std::uint8_t> out;
    for (int i = 0; i < kValues; ++i) {
      const std::uint32_t big = __builtin_bswap32(static_cast<std::uint32_t>(i));
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(&big);
      // Appends four bytes at a time. The vector reallocates as it grows, with no reserve.
      out.insert(out.end(), bytes, bytes + 4);
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * kValues * 4);
}
BENCHMARK(BM_WriteUInt32_VectorGrowing)->Unit(benchmark::kMillisecond);

PPtr<DataBuffer> valuesBuffer() {
  PPtr<WriteBuffer> out(new WriteBuffer(kValues * 4));
  // Multiplying by a fixed constant with 32-bit wraparound makes the values vary, so the read sums
  // depend on every value.
  for (int i = 0; i < kValues; ++i) out->WriteUInt32(static_cast<std::uint32_t>(i * 2654435761u));
  return PPtr<DataBuffer>(out);
}

void BM_ReadUInt32_Buffer(benchmark::State& state) {
  PPtr<DataBuffer> source = valuesBuffer();
  for (auto _ : state) {
    // A new reader each iteration starts at offset 0 of the same 4 MiB.
    ReadBuffer in(source.Get());
    std::uint32_t sum = 0;
    // The sum wraps modulo 2^32. It only keeps the reads from being optimised away.
    for (int i = 0; i < kValues; ++i) sum += in.ReadUInt32();
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * kValues * 4);
}
BENCHMARK(BM_ReadUInt32_Buffer)->Unit(benchmark::kMillisecond);

void BM_ReadUInt32_MemcpySwap(benchmark::State& state) {
  PPtr<DataBuffer> source = valuesBuffer();
  // The raw pointer is taken once. source keeps the bytes alive for the whole benchmark.
  const std::uint8_t* bytes = source->GetData();
  for (auto _ : state) {
    std::uint32_t sum = 0;
    for (int i = 0; i < kValues; ++i) {
      std::uint32_t v;
      // memcpy reads 4 bytes without assuming alignment, and bswap then turns the big-endian value
      // back to host order.
      std::memcpy(&v, bytes + 4 * i, 4);
      sum += __builtin_bswap32(v);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * kValues * 4);
}
BENCHMARK(BM_ReadUInt32_MemcpySwap)->Unit(benchmark::kMillisecond);

const PlatformLib::Key128Bit kKey("000102030405060708090a0b0c0d0e0f");

std::vector<std::uint8_t> payloadOf(std::int64_t n) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(n));
  // The payload is a repeatable byte pattern: i * 31 truncated to 8 bits.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 31);
  return bytes;
}

void BM_Seal_Buffer(benchmark::State& state) {
  const auto payload = payloadOf(state.range(0));
  for (auto _ : state) {
    PPtr<DataBuffer> sealed =
        DataBuffer::Encrypt(payload.data(), static_cast<std::int32_t>(payload.size()), kKey);
    benchmark::DoNotOptimize(sealed->GetData());
  }
  // Only payload bytes are counted, not the header or padding, so both sealing versions report the
  // same rate.
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Seal_Buffer)->Arg(1024)->Arg(64 * 1024);

// The same work with OpenSSL: SHA-256 over the block after the checksum, then
// AES-128-CBC with a zero IV over the whole padded block.
void BM_Seal_OpenSSL(benchmark::State& state) {
  const auto payload = payloadOf(state.range(0));
  // 52 header bytes plus the payload, rounded up to 16. For 1024 bytes: (52 + 1024 + 15) / 16 * 16
  // = 1088.
  const std::size_t padded = (52 + payload.size() + 15) / 16 * 16;
  const unsigned char iv[16] = {};
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  for (auto _ : state) {
    // The block starts zeroed. The payload goes at offset 52, and bytes 32..51 stay zero.
    std::vector<std::uint8_t> block(padded);
    std::memcpy(block.data() + 52, payload.data(), payload.size());
    // The digest covers bytes 32 to the end and is written into the first 32 bytes of the same
    // block.
    SHA256(block.data() + 32, padded - 32, block.data());
    std::vector<std::uint8_t> sealed(padded);
    int n = 0;
    // Re-initialising with the same key and IV restarts the CBC chain for each block.
    EVP_EncryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, kKey.GetBytes(), iv);
    // Padding is off because padded is already a multiple of 16.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EVP_EncryptUpdate(ctx, sealed.data(), &n, block.data(), static_cast<int>(padded));
    benchmark::DoNotOptimize(sealed.data());
  }
  EVP_CIPHER_CTX_free(ctx);
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Seal_OpenSSL)->Arg(1024)->Arg(64 * 1024);

void BM_Open_Buffer(benchmark::State& state) {
  const auto payload = payloadOf(state.range(0));
  PPtr<DataBuffer> sealed =
      DataBuffer::Encrypt(payload.data(), static_cast<std::int32_t>(payload.size()), kKey);
  // The ciphertext is copied back into work before every Decrypt, so each pass starts from the
  // same sealed bytes whatever Decrypt does to its input.
  std::vector<std::uint8_t> work(static_cast<std::size_t>(sealed->GetLength()));
  for (auto _ : state) {
    std::memcpy(work.data(), sealed->GetData(), work.size());
    PPtr<DataBuffer> opened = DataBuffer::Decrypt(work.data(), static_cast<std::int32_t>(work.size()), kKey);
    benchmark::DoNotOptimize(opened->GetData());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Open_Buffer)->Arg(1024)->Arg(64 * 1024);

void BM_Open_OpenSSL(benchmark::State& state) {
  const auto payload = payloadOf(state.range(0));
  PPtr<DataBuffer> sealed =
      DataBuffer::Encrypt(payload.data(), static_cast<std::int32_t>(payload.size()), kKey);
  const std::size_t padded = static_cast<std::size_t>(sealed->GetLength());
  const unsigned char iv[16] = {};
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  // One spare 16-byte block beyond the input length, the extra room EVP_DecryptUpdate may write
  // into.
  std::vector<std::uint8_t> plain(padded + 16);
  for (auto _ : state) {
    int n = 0;
    EVP_DecryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, kKey.GetBytes(), iv);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EVP_DecryptUpdate(ctx, plain.data(), &n, sealed->GetData(), static_cast<int>(padded));
    unsigned char digest[32];
    // Recomputes the same digest as sealing, so the work matches the engine's Decrypt. It is only
    // kept alive.
    SHA256(plain.data() + 32, padded - 32, digest);
    // Copies out the payload from offset 52, as the opened buffer would hold it.
    std::vector<std::uint8_t> copy(plain.begin() + 52,
                                   plain.begin() + 52 + static_cast<long>(payload.size()));
    benchmark::DoNotOptimize(digest);
    benchmark::DoNotOptimize(copy.data());
  }
  EVP_CIPHER_CTX_free(ctx);
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Open_OpenSSL)->Arg(1024)->Arg(64 * 1024);

std::string configText() {
  PlatformLib::ConfigFile writer;
  int i = 0;
  // Records are added until the output reaches 512 KiB. The output buffer is null before the first
  // write, hence the null test.
  while (writer.GetOutputBuffer() == nullptr || writer.GetOutputBuffer()->GetLength() < (1 << 19)) {
    const std::string n = std::to_string(i++);
    writer.AddStruct(("record" + n).c_str());
    writer.AddValue("id", n.c_str());
    writer.AddValue("name", ("player number " + n).c_str());
    writer.AddArray("scores");
    // Array elements have empty names. i has already been incremented, so record 0 holds 1, 1001,
    // 2001 and 3001.
    for (int s = 0; s < 4; ++s) writer.AddValue(Jy::PureString(), std::to_string(s * 1000 + i).c_str());
    writer.EndArray();
    // An empty value, so the parser also sees that case.
    writer.AddValue("extra", Jy::PureString());
    writer.EndStruct();
  }
  const WriteBuffer* out = writer.GetOutputBuffer();
  return std::string(reinterpret_cast<const char*>(out->GetData()),
                     static_cast<std::size_t>(out->GetLength()));
}

void BM_ConfigParse(benchmark::State& state) {
  const std::string text = configText();
  // The text is copied into a DataBuffer once, outside the timed loop.
  PPtr<DataBuffer> bytes = DataBuffer::Copy(text.data(), static_cast<std::int32_t>(text.size()));
  for (auto _ : state) {
    PlatformLib::ConfigFile file;
    // A failed parse marks the run as an error instead of reporting a time for it.
    if (!file.Parse(ReadBuffer(bytes.Get()))) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(file.GetNodeCount());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ConfigParse)->Unit(benchmark::kMillisecond);

// The floor: splitting the same text into views at blanks and line breaks.
void BM_ConfigSplitViews(benchmark::State& state) {
  const std::string text = configText();
  for (auto _ : state) {
    std::vector<std::string_view> tokens;
    // Reserves room for about one token per ten bytes to limit regrowth.
    tokens.reserve(text.size() / 10);
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if (c == ' ' || c == '\t' || c == '\n') {
        // Runs of consecutive separators give no empty tokens. Text after the last separator is
        // not added.
        if (i > start) tokens.emplace_back(text.data() + start, i - start);
        start = i + 1;
      }
    }
    benchmark::DoNotOptimize(tokens.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ConfigSplitViews)->Unit(benchmark::kMillisecond);

}  // namespace

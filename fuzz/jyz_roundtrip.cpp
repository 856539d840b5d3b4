// The test writer and the reader agree: any bytes, written with any method,
// block size, block codes, guard and sub-block choice, with companion copies
// between them, read back exactly under any request sizes.
//
// Input: method and options (4 bytes), then the entry's bytes.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/FuzzGuard.h"
#include "jy/io/JyzFormat.h"
#include "jy/io/JyzInputStream.h"
#include "tools/jyz/JyzWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
  // Inputs too short for the four option bytes, or over 262144 bytes, are skipped.
  if (size < 4 || size > (1 << 18)) return 0;
  const std::uint8_t a = input[0];
  const std::uint8_t b = input[1];
  const std::uint8_t c = input[2];
  const std::uint8_t d = input[3];
  const std::uint8_t* data = input + 4;
  const std::size_t n = size - 4;

  // The low two bits give method 1 to 4, which indexes both methodLayouts and ownCodes, so row 0
  // of ownCodes is never used.
  const int method = 1 + (a & 3);
  JyTool::JyzWriterOptions options;
  options.guarded = (a & 4) != 0;
  const std::int32_t bufferSize = Jy::JyzFormat::methodLayouts[method].streamBufferSize;
  // With the top bit set, the block size is 1 + (b & 0x7F) * 97 modulo the method's stream buffer
  // size, which keeps it between 1 and that size. For b = 0x83 that is 1 + 291 % bufferSize.
  // Without the top bit it is 0.
  options.blockSize = (b & 0x80) != 0 ? 1 + (b & 0x7F) * 97 % bufferSize : 0;
  options.matches = (a & 8) == 0;
  static const std::int32_t ownCodes[5][2] = {{0, 0}, {1, 0}, {3, 4}, {2, 0}, {13, 14}};
  if ((a & 0x10) != 0) options.blockCodes = {ownCodes[method][0], ownCodes[method][1]};
  options.shortMatchDistance = (c & 1) != 0 ? c * 15 : 0;
  options.subBlockSize = (c & 2) != 0 ? 1 + c * 131 : 0;
  options.subBlocks = static_cast<JyTool::T1Options::SubBlocks>((c >> 2) & 3);
  // Token kinds run from -1 to 15.
  options.tokenKind = static_cast<std::int32_t>(d % 17) - 1;
  const bool companionCopies = (a & 0x20) != 0;

  static const std::vector<std::uint8_t> companionData = [] {
    std::vector<std::uint8_t> bytes(1 << 16);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i ^ (i >> 8));
    return bytes;
  }();

  JyFuzz::guard([&] {
    JyTool::JyzWriter writer(method, options);
    std::vector<std::uint8_t> expected;
    std::size_t companionAt = 0;
    // Pieces of the entry, with a companion copy after each when asked.
    const std::size_t piece = companionCopies ? 1 + n / 3 : n;
    for (std::size_t at = 0; at < n; at += piece) {
      const std::size_t len = n - at < piece ? n - at : piece;
      writer.write(data + at, len);
      expected.insert(expected.end(), data + at, data + at + len);
      if (companionCopies) {
        // Skip and copy come from each piece's first byte. A byte of 100 skips 0 bytes and copies
        // 3100 % 3000 = 100 bytes.
        const std::uint32_t skip = data[at] % 50;
        const std::uint32_t copy = (data[at] * 31u) % 3000;
        companionAt += skip;
        // A copy that would run past the companion data stops the writing loop, and the expected
        // bytes stop with it.
        if (companionAt + copy > companionData.size()) break;
        writer.copyFromCompanion(copy, skip, (data[at] & 1) != 0);
        // companionAt has already moved past the skipped gap, so the expected bytes are the ones
        // the copy takes after it.
        expected.insert(expected.end(), companionData.begin() + static_cast<std::ptrdiff_t>(companionAt),
                        companionData.begin() + static_cast<std::ptrdiff_t>(companionAt + copy));
        companionAt += copy;
      }
    }
    const std::vector<std::uint8_t> stream = writer.finish();
    FUZZ_CHECK(writer.size() == static_cast<std::int64_t>(expected.size()));

    Jy::MemoryInputStream source(stream.data(), static_cast<std::int32_t>(stream.size()));
    Jy::MemoryInputStream companion(companionData.data(), static_cast<std::int32_t>(companionData.size()));
    // Kept across inputs, as a package node keeps its stream.
    static Jy::JyzInputStream entry;
    // The writer's flags tell the reader which method and options the stream uses.
    entry.setStream(source, static_cast<std::int32_t>(expected.size()), writer.flags());
    entry.companion = &companion;
    // One spare byte means a reader that delivers more than the entry holds makes got exceed the
    // expected size and fails the check.
    std::vector<std::uint8_t> out(expected.size() + 1);
    std::size_t got = 0;
    // The request step runs from 1, when d's high nibble is 0, to 14656, when it is 15.
    const std::int32_t step = 1 + (d >> 4) * 977;
    for (;;) {
      const std::int32_t r = entry.read_(out.data() + got, step < static_cast<std::int32_t>(out.size() - got)
                                                               ? step
                                                               : static_cast<std::int32_t>(out.size() - got));
      got += static_cast<std::size_t>(r);
      // Reading stops on a zero-byte read or once the spare byte is filled too.
      if (r == 0 || got == out.size()) break;
    }
    FUZZ_CHECK(got == expected.size());
    FUZZ_CHECK(expected.empty() || std::memcmp(out.data(), expected.data(), expected.size()) == 0);
    FUZZ_CHECK(entry.failure.kind == Jy::SysError::none);
  });
  return 0;
}

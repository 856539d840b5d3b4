// Saved table state read through the data-buffer cursor: the input is both
// the saved bytes and, from its end, the reader's script of what to read. No
// read may leave the bytes, a read that does not fit yields 0 without moving,
// and a part cut with Sub stays inside its parent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/support/FuzzGuard.h"
#include "platformlib/io/DataBuffer.h"
#include "vornix/DataBufferIOHandler.h"

namespace {

// Runs up to `steps` operations on the cursor; answers the operations left.
std::size_t readWith(DataBufferIOHandler& cursor, const std::uint8_t*& script, const std::uint8_t* end,
                     int depth) {
  std::size_t steps = 0;
  while (script < end && steps < 256) {
    const std::uint8_t op = *script++;
    ++steps;
    const std::uint32_t before = cursor.GetPosition();
    const bool fits8 = cursor.Fits(8);
    const bool fits4 = cursor.Fits(4);
    const bool fits2 = cursor.Fits(2);
    const bool fits1 = cursor.Fits(1);
    switch (op % 12) {
      case 0:
        if (cursor.se_read<std::uint64_t>() != 0 && !fits8) std::abort();
        if (cursor.GetPosition() != before + (fits8 ? 8u : 0u)) std::abort();
        break;
      case 1:
        if (cursor.se_read<std::int32_t>() != 0 && !fits4) std::abort();
        if (cursor.GetPosition() != before + (fits4 ? 4u : 0u)) std::abort();
        break;
      case 2:
        if (cursor.se_read<std::int16_t>() != 0 && !fits2) std::abort();
        if (cursor.GetPosition() != before + (fits2 ? 2u : 0u)) std::abort();
        break;
      case 3:
        if (cursor.ReadByte() != 0 && !fits1) std::abort();
        if (cursor.GetPosition() != before + (fits1 ? 1u : 0u)) std::abort();
        break;
      case 4: {
        const float value = cursor.ReadFloat();
        if (!fits4 && value != 0.0f) std::abort();
        break;
      }
      case 5: {
        const Jy::String text = cursor.Read_str();
        if (text.length > 255 ||
            cursor.GetPosition() - before != (fits1 ? 1u : 0u) + std::uint32_t(text.length))
          std::abort();
        break;
      }
      case 6: {
        const Jy::Ucs2 text = cursor.Read_ucs2();
        if (text.length > 255 ||
            cursor.GetPosition() - before != (fits1 ? 1u : 0u) + 2 * std::uint32_t(text.length))
          std::abort();
        break;
      }
      case 7: {
        std::uint8_t raw[32];
        const std::uint32_t n = script < end ? *script++ % 33 : 0;
        const bool fits = cursor.Fits(n);
        if (cursor.ReadRaw(raw, n) != fits) std::abort();
        break;
      }
      case 8:
        cursor.Skip(script < end ? static_cast<std::int8_t>(*script++) : 0);
        if (cursor.GetPosition() < before ||
            cursor.GetPosition() > (before > cursor.GetSize() ? before : cursor.GetSize()))
          std::abort();
        break;
      case 9:
        cursor.SetByteOrder(cursor.GetByteOrder() == DataBufferIOHandler::kSwappedOrder
                                ? DataBufferIOHandler::kNormalOrder
                                : DataBufferIOHandler::kSwappedOrder);
        break;
      case 10: {
        // A section: a stated size, then its part read on its own.
        const std::int64_t stated = cursor.se_read<std::int32_t>();
        const std::uint32_t remaining = cursor.GetRemaining();
        DataBufferIOHandler part = cursor.Sub(stated);
        if (part.GetSize() > remaining || (stated >= 0 && part.GetSize() > stated)) std::abort();
        if (depth < 4) readWith(part, script, end, depth + 1);
        break;
      }
      default:
        cursor.SetPosition(script < end ? *script++ : 0);
        break;
    }
  }
  return steps;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  JyFuzz::guard([&] {
    // An exact-size copy: a read past the end is caught.
    std::vector<std::uint8_t> bytes(data, data + size);
    const std::size_t scriptLength = size / 4;
    const std::uint8_t* script = bytes.data() + (size - scriptLength);
    DataBufferIOHandler cursor =
        DataBufferIOHandler::ForReading(bytes.data(), static_cast<std::uint32_t>(size - scriptLength));
    readWith(cursor, script, bytes.data() + size, 0);
  });
  return 0;
}

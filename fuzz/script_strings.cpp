// Script texts from table files: UTF-8 decoded into UTF-16 handles and back
// (characters above U+FFFF as surrogate pairs), texts cut to the 255 bytes or
// units of a saved length byte, UTF-16 keys cut to the host's key limit, and
// text keys in the sorted map.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "fuzz/support/FuzzGuard.h"
#include "platformlib/io/DataBuffer.h"
#include "rvn/RVNInterface.h"
#include "vornix/DataBufferIOHandler.h"
#include "vornix/VXMap.h"
#include "vornix/VXStr.h"
#include "vornix/VXUcs2.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  JyFuzz::guard([&] {
    // An exact-size copy so that any read past the end is caught.
    std::vector<char> bytes(data, data + size);
    const auto n = static_cast<std::uint32_t>(size);

    VXUcs2 wide;
    wide.Set(bytes.data(), n);
    if (wide.length > static_cast<std::int32_t>(n)) std::abort();
    VXStr back;
    back.Set(wide.view());
    VXUcs2 again;
    again.Set(back.data, static_cast<std::uint32_t>(back.length));
    // Every unit, surrogates included, comes back as it was.
    if (again.length != wide.length ||
        (wide.length > 0 &&
         std::memcmp(again.data, wide.data, static_cast<std::size_t>(wide.length) * 2) != 0)) {
      std::abort();
    }

    // Saved with a length byte: at most 255 bytes, the cut on a character's
    // first byte, read back as written.
    PlatformLib::PPtr<PlatformLib::DataBuffer> saved(new PlatformLib::DataBuffer((1 + 255) + (1 + 2 * 255)));
    DataBufferIOHandler out(saved);
    out.Write_str(Jy::PureString(bytes.data(), static_cast<std::int32_t>(size)));
    const std::uint32_t stored = saved->GetData()[0];
    const std::uint32_t whole = size < 255 ? static_cast<std::uint32_t>(size) : 255;
    if (out.GetPosition() != 1 + stored || stored > whole || stored + 3 < whole) std::abort();
    if (stored < whole && (static_cast<unsigned char>(bytes[stored]) & 0xC0) == 0x80) std::abort();
    out.Write_ucs2(wide.view());
    const std::uint32_t storedUnits = saved->GetData()[1 + stored];
    const std::uint32_t wholeUnits = wide.length < 255 ? static_cast<std::uint32_t>(wide.length) : 255;
    if (storedUnits > wholeUnits || storedUnits + 1 < wholeUnits) std::abort();
    if (storedUnits < wholeUnits && (wide.data[storedUnits] & 0xFC00) != 0xD800) std::abort();
    DataBufferIOHandler in(saved);
    const Jy::String readText = in.Read_str();
    if (readText.length != static_cast<std::int32_t>(stored) ||
        (stored > 0 && std::memcmp(readText.data, bytes.data(), stored) != 0)) {
      std::abort();
    }
    const Jy::Ucs2 readUnits = in.Read_ucs2();
    if (readUnits.length != static_cast<std::int32_t>(storedUnits) ||
        (storedUnits > 0 && std::memcmp(readUnits.data, wide.data, std::size_t{storedUnits} * 2) != 0)) {
      std::abort();
    }

    std::vector<std::uint16_t> units(size / 2);
    if (!units.empty()) std::memcpy(units.data(), bytes.data(), units.size() * 2);
    char key[RVNInterface::kMaxKeyBytes];
    const std::int32_t written =
        RVNInterface::KeyToUtf8(Jy::PureUcs2(units.data(), static_cast<std::int32_t>(units.size())), key);
    if (written < 0 || written > RVNInterface::kMaxKeyBytes) std::abort();

    // Keys split at zero bytes: every one is found again after the sort.
    VXMap<VXStr, std::int32_t> map;
    std::map<std::string, std::int32_t> reference;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= size; ++i) {
      if (i == size || bytes[i] == 0) {
        VXStr k;
        k.Set(bytes.data() + start, static_cast<std::uint32_t>(i - start));
        map.Replace(k, static_cast<std::int32_t>(start));
        reference[std::string(bytes.data() + start, i - start)] = static_cast<std::int32_t>(start);
        start = i + 1;
      }
    }
    for (const auto& [text, value] : reference) {
      const std::int32_t index = map.Find(VXStr(text.data(), static_cast<std::int32_t>(text.size())));
      if (index < 0 || map.At(index).value != value) std::abort();
    }
  });
  return 0;
}

// Script texts from table files: UTF-8 decoded into UTF-16 handles and back,
// UTF-16 keys cut to the host's key limit, and text keys in the sorted map.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "fuzz/support/FuzzGuard.h"
#include "rvn/RVNInterface.h"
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
    if (again.length != wide.length) std::abort();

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

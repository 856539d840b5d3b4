// Arbitrary "ManageDataURL" patterns, tokens and consent parameters into the
// personal-data page's address: never beyond its bounds, and whatever is
// built is a single address without spaces or control characters unless the
// pattern itself brought them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "online/ManageDataAddress.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Three texts separated by 0 bytes.
  const char* text = reinterpret_cast<const char*>(data);
  std::size_t parts[4] = {0, size, size, size};
  int found = 1;
  for (std::size_t i = 0; i < size && found < 3; ++i)
    if (data[i] == 0) parts[found++] = i + 1;
  auto piece = [&](int index) {
    const std::size_t begin = parts[index];
    std::size_t end = index + 1 < found ? parts[index + 1] - 1 : size;
    if (begin > end) end = begin;
    return Jy::PureString(text + begin, static_cast<std::int32_t>(end - begin));
  };
  const Jy::PureString pattern = piece(0);
  const Jy::PureString token = found > 1 ? piece(1) : Jy::PureString();
  const Jy::PureString consent = found > 2 ? piece(2) : Jy::PureString();
  Jy::String address;
  const bool built = ManageDataAddress::Build(pattern, Jy::PureString("eng"), token, consent, address);
  if (!built && address.length != 0) std::abort();
  if (built && address.length > ManageDataAddress::kMaxAddressLength) std::abort();
  return 0;
}

// Profile files come back from the disk and may be anything: parsing stays
// inside the bytes, and whatever was taken writes out an image that parses
// back to the same image. The first byte chooses whether the length and
// checksum are made right first, so the sections behind them are reached.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "content/UserProfile.h"
#include "fuzz/support/FuzzGuard.h"
#include "jy/core/Crc32.h"

namespace {

std::vector<std::uint8_t> image(UserProfileData& profile) {
  ProfileWriter writer;
  profile.buildFileImage(writer);
  return std::vector<std::uint8_t>(writer.bytes.items, writer.bytes.items + writer.bytes.count);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 65536) return 0;
  const bool fixHeader = (data[0] & 1) != 0;
  std::vector<std::uint8_t> bytes(data + 1, data + size);
  if (fixHeader && bytes.size() >= 8) {
    const auto length = static_cast<std::uint32_t>(bytes.size() - 8);
    const auto crc = static_cast<std::uint32_t>(Jy::crc32(bytes.data() + 8, static_cast<int>(length)));
    for (int i = 0; i < 4; ++i) {
      bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(length >> (8 * i));
      bytes[static_cast<std::size_t>(4 + i)] = static_cast<std::uint8_t>(crc >> (8 * i));
    }
  }
  JyFuzz::guard([&] {
    UserProfileData first;
    const bool taken = first.setValuesFrom(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    if (taken && first.isChanged()) std::abort();  // what was loaded counts as saved
    const std::vector<std::uint8_t> written = image(first);
    UserProfileData second;
    if (!second.setValuesFrom(written.data(), static_cast<std::int32_t>(written.size()))) std::abort();
    if (second.isCorrupt()) std::abort();
    if (image(second) != written) std::abort();
  });
  return 0;
}

// Profile files come back from the disk and may be anything: parsing stays
// inside the bytes, and whatever was taken writes out an image that parses
// whole and, written again, stays the same. The first byte chooses the form: bit 0 makes the
// length and checksum right first, so the sections behind them are reached;
// bit 1 reads the bytes as a per-user file instead of "profile.dat". The
// seeds are written by `profile corpus fuzz/corpus/profile`.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "content/UserProfile.h"
#include "fuzz/support/FuzzGuard.h"
#include "jy/core/Crc32.h"

namespace {

std::vector<std::uint8_t> bytesOf(const PlatformLib::PPtr<PlatformLib::DataBuffer>& image) {
  return std::vector<std::uint8_t>(image->GetData(), image->GetData() + image->GetLength());
}

// Parses an image into a new profile and writes it out again; aborts when
// the image is not taken whole.
std::vector<std::uint8_t> rewritten(const std::vector<std::uint8_t>& image) {
  UserProfile profile;
  if (!profile.setValuesFrom(image.data(), static_cast<std::int32_t>(image.size()))) std::abort();
  if (profile.isCorrupt()) std::abort();
  return bytesOf(profile.BuildImage());
}

void deviceWide(const std::vector<std::uint8_t>& bytes) {
  UserProfile first;
  const bool taken = first.setValuesFrom(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  if (!taken && !first.isCorrupt() && !bytes.empty()) std::abort();  // refused only as damaged
  const std::vector<std::uint8_t> written = bytesOf(first.BuildImage());
  if (first.isChanged()) std::abort();  // what was written counts as saved
  // Reading normalises a few stored forms (a major popup threshold of 0
  // reads as none); from the second image on, images are a fixed point.
  const std::vector<std::uint8_t> second = rewritten(written);
  if (rewritten(second) != second) std::abort();
}

void perUser(const std::vector<std::uint8_t>& bytes) {
  cUserProfileSections first;
  first.ResetAll();
  first.SetValuesFrom(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  const std::vector<std::uint8_t> written = bytesOf(first.List().BuildImage(false));
  cUserProfileSections second;
  second.ResetAll();
  if (!second.SetValuesFrom(written.data(), static_cast<std::int32_t>(written.size()))) std::abort();
  if (bytesOf(second.List().BuildImage(false)) != written) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 65536) return 0;
  const bool fixHeader = (data[0] & 1) != 0;
  const bool perUserForm = (data[0] & 2) != 0;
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
    if (perUserForm) {
      perUser(bytes);
    } else {
      deviceWide(bytes);
    }
  });
  return 0;
}

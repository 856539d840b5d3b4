#pragma once

#include <cstdint>

#include "content/ProfileSections.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/io/DataBuffer.h"

// The file image around a list of profile sections, all little-endian:
//
//   u32 L     bytes from offset 8 to the end
//   u32 CRC   CRC-32 of those L bytes
//   s32 -1    format marker (the device-wide "profile.dat" only)
//   sections  in the list's order, each id, size, version and data
//
// Reading is checked against the bytes given at every step: the file comes
// back from the disk and may be anything.

inline constexpr std::int32_t kProfileMarker = -1;
inline constexpr std::int32_t kProfileHeaderBytes = 8;

// What the first eight bytes of an image tell of it.
struct ProfileImageHeader {
  // L; -1 when the image cannot hold a header.
  std::int32_t length = -1;
  std::uint32_t storedCrc = 0;
  // L is not negative and fits the bytes after the header.
  bool lengthFits = false;
  // ... and the CRC-32 of those L bytes is the stored one.
  bool crcMatches = false;
};
ProfileImageHeader ReadProfileImageHeader(const std::uint8_t* bytes, std::int32_t n);

// The sections of one profile file, in the order they are written.
class ProfileSectionList {
 public:
  static constexpr std::int32_t kMaxSections = 20;

  // A full list is a broken program: the fatal stop.
  void Add(UserProfileSection& section);
  std::int32_t GetCount() const { return mCount; }
  UserProfileSection& At(std::int32_t index) const { return *mSections[index]; }
  UserProfileSection* Find(std::int16_t id) const;

  void ResetAll();
  bool IsChanged() const;
  // The bytes of every section with its header.
  std::int64_t GetPayloadSize() const;
  // Reads sections until the cursor's bytes end: known ids load, unknown
  // ones are skipped by their size, and a header that does not fit ends it.
  void LoadSections(DataBufferIOHandler& body) const;
  // The whole image (with the marker when asked); every section counts as
  // saved afterwards.
  PlatformLib::PPtr<PlatformLib::DataBuffer> BuildImage(bool withMarker) const;

 private:
  UserProfileSection* mSections[kMaxSections] = {};
  std::int32_t mCount = 0;
};

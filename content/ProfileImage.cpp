/*
 * Reads the eight-byte header of a profile image and builds whole images from a list of
 * UserProfileSection pointers that the list does not own. BuildImage reserves the header, writes
 * the optional marker and then each section in list order, checks that the cursor landed exactly
 * on the computed size, and only then fills in L and the CRC-32. ReadProfileImageHeader checks
 * those two values against the bytes it is given, and LoadSections walks the body after them.
 */
#include "content/ProfileImage.h"

#include <cstring>

#include "jy/base/Fatal.h"
#include "jy/core/Crc32.h"

ProfileImageHeader ReadProfileImageHeader(const std::uint8_t* bytes, std::int32_t n) {
  ProfileImageHeader header;
  // With no bytes or fewer than eight, the defaults come back: length -1 and both checks false.
  if (bytes == nullptr || n < kProfileHeaderBytes) return header;
  DataBufferIOHandler cursor = DataBufferIOHandler::ForReading(bytes, static_cast<std::uint32_t>(n));
  header.length = cursor.se_read<std::int32_t>();
  header.storedCrc = cursor.se_read<std::uint32_t>();
  // This check comes before the CRC, so crc32 never reads past n; for example, n = 20 allows L
  // from 0 to 12.
  header.lengthFits = header.length >= 0 && header.length <= n - kProfileHeaderBytes;
  header.crcMatches =
      header.lengthFits && Jy::crc32(bytes + kProfileHeaderBytes, header.length) == header.storedCrc;
  return header;
}

void ProfileSectionList::Add(UserProfileSection& section) {
  if (mCount >= kMaxSections) JY_FATAL("ProfileSectionList: more than 20 sections");
  // Only the address is kept, so each section must outlive the list.
  mSections[mCount++] = &section;
}

UserProfileSection* ProfileSectionList::Find(std::int16_t id) const {
  for (std::int32_t i = 0; i < mCount; ++i) {
    if (mSections[i]->GetId() == id) return mSections[i];
  }
  return nullptr;
}

void ProfileSectionList::ResetAll() {
  for (std::int32_t i = 0; i < mCount; ++i) mSections[i]->ResetToDefault();
}

bool ProfileSectionList::IsChanged() const {
  for (std::int32_t i = 0; i < mCount; ++i) {
    if (mSections[i]->IsChanged()) return true;
  }
  return false;
}

std::int64_t ProfileSectionList::GetPayloadSize() const {
  std::int64_t size = 0;
  for (std::int32_t i = 0; i < mCount; ++i)
    size += mSections[i]->GetDataSize() + UserProfileSection::kHeaderBytes;
  return size;
}

void ProfileSectionList::LoadSections(DataBufferIOHandler& body) const {
  while (body.GetRemaining() > 0) {
    if (!body.Fits(UserProfileSection::kHeaderBytes)) break;
    const auto id = body.se_read<std::int16_t>();
    if (UserProfileSection* section = Find(id)) {
      section->Load(body);
    } else {
      // An unknown id is still followed by its 32-bit size, and skipping that many bytes keeps the
      // sections after it aligned.
      body.Skip(body.se_read<std::int32_t>());
    }
  }
}

PlatformLib::PPtr<PlatformLib::DataBuffer> ProfileSectionList::BuildImage(bool withMarker) const {
  // The size is summed in 64 bits so that an oversized payload is caught before narrowing; for
  // example, with the marker and a 100-byte payload, n is 112 and the stored L is 104.
  const std::int64_t size = kProfileHeaderBytes + (withMarker ? 4 : 0) + GetPayloadSize();
  if (size > INT32_MAX) JY_FATAL("ProfileSectionList: the profile exceeds a buffer");
  const auto n = static_cast<std::int32_t>(size);
  PlatformLib::PPtr<PlatformLib::DataBuffer> image(new PlatformLib::DataBuffer(n));
  image->SetLength(n);
  DataBufferIOHandler cursor(image);
  cursor.SetPosition(kProfileHeaderBytes);
  if (withMarker) cursor.se_write<std::int32_t>(kProfileMarker);
  for (std::int32_t i = 0; i < mCount; ++i) mSections[i]->Save(cursor);
  // Every section wrote exactly what its size announced, or the sizes in the
  // file would misplace the sections after it.
  if (cursor.WriteMissed() || cursor.GetPosition() != static_cast<std::uint32_t>(n))
    JY_FATAL("ProfileSectionList: a section wrote other than its size");
  const std::int32_t length = n - kProfileHeaderBytes;
  // The header is written last, once the body it describes is complete.
  cursor.SetPosition(0);
  cursor.se_write<std::uint32_t>(static_cast<std::uint32_t>(length));
  cursor.se_write<std::uint32_t>(Jy::crc32(image->GetData() + kProfileHeaderBytes, length));
  return image;
}

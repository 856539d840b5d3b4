#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "vornix/DataBufferIOHandler.h"

// The byte forms of the profile file: little-endian integers, IEEE floats.
// The file is read with a data-buffer cursor over its bytes (a read that does
// not fit yields 0 and leaves the cursor where it was) and written with
// ProfileWriter.

class ProfileWriter {
 public:
  Jy::DynamicArray<std::uint8_t> bytes;

  void WriteU8(std::uint8_t value) { put(value, 1); }
  void WriteS16(std::int16_t value) { put(static_cast<std::uint16_t>(value), 2); }
  void WriteS32(std::int32_t value) { put(static_cast<std::uint32_t>(value), 4); }
  void WriteU32(std::uint32_t value) { put(value, 4); }
  void WriteS64(std::int64_t value) { put(static_cast<std::uint64_t>(value), 8); }
  void WriteU64(std::uint64_t value) { put(value, 8); }
  void WriteF32(float value);
  // Overwrites 4 bytes already written.
  void PatchU32(std::int32_t position, std::uint32_t value);

 private:
  void put(std::uint64_t value, std::int32_t width);
};

// One group of the profile with its own 16-bit id and version. In the file a
// section is its id (s16), its size (s32: the bytes after the size field),
// its version (s16) and its data. Each keeps a copy of the values last loaded
// or saved to tell whether anything changed.
class UserProfileSection {
 public:
  UserProfileSection(std::int16_t id, std::int16_t version) : mId(id), mVersion(version) {}
  virtual ~UserProfileSection() = default;

  std::int16_t GetId() const { return mId; }
  std::int16_t GetVersion() const { return mVersion; }

  // The size written into the header: version and data.
  virtual std::int32_t GetDataSize() const = 0;
  virtual bool IsChanged() const = 0;
  // Reads size, version and data after the id; the cursor ends past the
  // section's stated size whatever was read. False when the section fell back
  // to its defaults (an unknown version, a wrong size).
  bool Load(DataBufferIOHandler& cursor);
  // Writes id, size, version and data, and takes the values as saved.
  void Save(ProfileWriter& writer);
  virtual void ResetToDefault() = 0;

 protected:
  // Reads the data of a stored version from a cursor over exactly the
  // section's data; false for a version or size the section does not take.
  virtual bool LoadData(std::int16_t version, DataBufferIOHandler& data) = 0;
  virtual void SaveData(ProfileWriter& writer) const = 0;
  virtual void MarkSaved() = 0;

 private:
  std::int16_t mId;
  std::int16_t mVersion;
};

// Effects, physical effects and music volumes, 0 to 1.
class UserProfileSFXSection final : public UserProfileSection {
 public:
  static constexpr float kDefaultVolume = 0.5f;

  struct Values {
    float sfxVolume = kDefaultVolume;
    float physicalSfxVolume = kDefaultVolume;
    float musicVolume = kDefaultVolume;
    bool operator==(const Values&) const = default;
  };
  Values values;

  UserProfileSFXSection() : UserProfileSection(4, 1) {}
  std::int32_t GetDataSize() const override { return 14; }
  bool IsChanged() const override { return !(values == mSaved); }
  void ResetToDefault() override { values = Values(); }

 protected:
  bool LoadData(std::int16_t version, DataBufferIOHandler& data) override;
  void SaveData(ProfileWriter& writer) const override;
  void MarkSaved() override { mSaved = values; }

 private:
  Values mSaved;
};

// The account's group: the game-server user id the stored data belongs to,
// the start-tip word, the screen orientation, the rating prompt counter and
// seven one-byte flags (1: tutorial seen, 2: first start).
class UserProfileAASection final : public UserProfileSection {
 public:
  static constexpr std::int32_t kFlagCount = 7;

  struct Values {
    std::int64_t reserved = 0;
    std::uint64_t startTip = 0;
    std::int64_t userId = -1;
    std::uint8_t screenOrientation = 0;
    std::uint64_t ratingCounter = 0;
    std::uint64_t reserved2 = 0;
    std::uint8_t flags[kFlagCount] = {0, 0, 1, 0, 1, 1, 0};
    bool operator==(const Values&) const = default;
  };
  Values values;

  UserProfileAASection() : UserProfileSection(16, 10) {}
  std::int32_t GetDataSize() const override { return 50; }
  bool IsChanged() const override { return !(values == mSaved); }
  void ResetToDefault() override { values = Values(); }
  void ClearSensitiveData() { values.reserved = 0; }

 protected:
  bool LoadData(std::int16_t version, DataBufferIOHandler& data) override;
  void SaveData(ProfileWriter& writer) const override;
  void MarkSaved() override { mSaved = values; }

 private:
  Values mSaved;
};

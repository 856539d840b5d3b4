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

// A section whose data is one value record V (with a defaulted ==): the
// copy last loaded or saved tells whether anything changed.
template <class V>
class UserProfileValuesSection : public UserProfileSection {
 public:
  using Values = V;
  Values values;

  using UserProfileSection::UserProfileSection;
  bool IsChanged() const override { return !(values == mSaved); }
  void ResetToDefault() override { values = Values(); }

 protected:
  void MarkSaved() override { mSaved = values; }

 private:
  Values mSaved;
};

struct UserProfileArcadeFXValues {
  static constexpr std::int32_t kDefaultPopupScore = 1;
  static constexpr std::int32_t kDefaultMajorPopupScore = 1000000;

  bool ballTrail = true;
  bool competitionNotify = true;
  std::int32_t popupScore = kDefaultPopupScore;
  std::int32_t majorPopupScore = kDefaultMajorPopupScore;
  bool operator==(const UserProfileArcadeFXValues&) const = default;
};

// The table's arcade effects: ball trails, competition notices and the
// score popups' two thresholds (the smallest score that floats up, and the
// smallest that floats up as a major one). A popup threshold of 0 or below
// turns the popups off; a stored major threshold of 0 reads as no major
// popups (the largest threshold).
class UserProfileArcadeFXSection final : public UserProfileValuesSection<UserProfileArcadeFXValues> {
 public:
  static constexpr std::int32_t kNoMajorPopups = 0x7FFFFFFF;

  UserProfileArcadeFXSection() : UserProfileValuesSection(3, 1) {}
  std::int32_t GetDataSize() const override { return 12; }

 protected:
  bool LoadData(std::int16_t version, DataBufferIOHandler& data) override;
  void SaveData(ProfileWriter& writer) const override;
};

struct UserProfileSFXValues {
  static constexpr float kDefaultVolume = 0.5f;

  float sfxVolume = kDefaultVolume;
  float physicalSfxVolume = kDefaultVolume;
  float musicVolume = kDefaultVolume;
  bool operator==(const UserProfileSFXValues&) const = default;
};

// Effects, physical effects and music volumes, 0 to 1.
class UserProfileSFXSection final : public UserProfileValuesSection<UserProfileSFXValues> {
 public:
  static constexpr auto kDefaultVolume = Values::kDefaultVolume;

  UserProfileSFXSection() : UserProfileValuesSection(4, 1) {}
  std::int32_t GetDataSize() const override { return 14; }

 protected:
  bool LoadData(std::int16_t version, DataBufferIOHandler& data) override;
  void SaveData(ProfileWriter& writer) const override;
};

struct UserProfileAAValues {
  static constexpr std::int32_t kFlagCount = 7;

  std::int64_t reserved = 0;
  std::uint64_t startTip = 0;
  std::int64_t userId = -1;
  std::uint8_t screenOrientation = 0;
  std::uint64_t ratingCounter = 0;
  std::uint64_t reserved2 = 0;
  std::uint8_t flags[kFlagCount] = {0, 0, 1, 0, 1, 1, 0};
  bool operator==(const UserProfileAAValues&) const = default;
};

// The account's group: the game-server user id the stored data belongs to,
// the start-tip word, the screen orientation, the rating prompt counter and
// seven one-byte flags (1: tutorial seen, 2: first start).
class UserProfileAASection final : public UserProfileValuesSection<UserProfileAAValues> {
 public:
  static constexpr auto kFlagCount = Values::kFlagCount;

  UserProfileAASection() : UserProfileValuesSection(16, 10) {}
  std::int32_t GetDataSize() const override { return 50; }
  void ClearSensitiveData() { values.reserved = 0; }

 protected:
  bool LoadData(std::int16_t version, DataBufferIOHandler& data) override;
  void SaveData(ProfileWriter& writer) const override;
};

struct UserProfileTableHUDValues {
  static constexpr std::int32_t kDefaultSafeFrame = 1;
  // Display top left, size class 2, picture-in-picture mode 2, notices on.
  static constexpr std::int32_t kDefaultLayout = 0x6010;

  std::int32_t safeFrameX = kDefaultSafeFrame;
  std::int32_t safeFrameY = kDefaultSafeFrame;
  std::int32_t layout = kDefaultLayout;
  bool operator==(const UserProfileTableHUDValues&) const = default;
};

// Where the table's on-screen furniture goes: the safe frame in percent of
// the width and height kept free, and the 16-bit HUD layout code (unpacked by
// the table's HUD layout).
class UserProfileTableHUDSection final : public UserProfileValuesSection<UserProfileTableHUDValues> {
 public:
  static constexpr auto kDefaultSafeFrame = Values::kDefaultSafeFrame;
  static constexpr auto kDefaultLayout = Values::kDefaultLayout;

  UserProfileTableHUDSection() : UserProfileValuesSection(7, 1) {}
  std::int32_t GetDataSize() const override { return 6; }

 protected:
  bool LoadData(std::int16_t version, DataBufferIOHandler& data) override;
  void SaveData(ProfileWriter& writer) const override;
};

// The input controller's control codes: which device control drives a game
// input. Button bits and analog buttons are those of the gamepad record.
namespace ControlCode {
enum : std::uint8_t {
  button0 = 0,
  button1 = 1,
  button2 = 2,
  button3 = 3,
  button15 = 4,  // with its value
  button16 = 5,  // with its value
  button13 = 6,
  button14 = 7,
  pair15And16 = 8,  // 15 left, 16 right
  pair13And14 = 9,  // 13 left, 14 right
  bothPairs = 10,
  leftStick = 11,
  rightStick = 12,
  directions = 13,
  tilt = 14,
  none = 15,
  oneController = 16,  // directions and button 1 flip; left stick and shaking nudge
  touchZones = 17,
  tiltAndTouchZones = 18,
  swipe = 19,
};
}  // namespace ControlCode

// The player's control settings, in the order of their bytes in the profile.
enum class ControlSetting : std::int32_t {
  arms,
  nudge,
  analogLaunch,
  digitalLaunch,
  viewMode,
  slowMotion,
  screenLayout,
};
inline constexpr std::int32_t kControlSettingCount = 7;

// Whether a setting takes a code. The flipper setting takes every value
// (whatever it does not know acts as both pairs).
bool acceptsControlCode(ControlSetting setting, std::int32_t code);
std::uint8_t defaultControlCode(ControlSetting setting);

struct UserProfileControlValues {
  static constexpr float kDefaultNudgeSensitivity = 0.6f;
  static constexpr float kDefaultRumbleSensitivity = 0.05f;
  static constexpr float kDefaultArmSensitivity = 0.05f;
  static constexpr std::uint8_t kDefaultCodes[kControlSettingCount] = {10, 19, 12, 0, 2, 15, 15};

  std::uint8_t codes[kControlSettingCount] = {kDefaultCodes[0], kDefaultCodes[1], kDefaultCodes[2],
                                              kDefaultCodes[3], kDefaultCodes[4], kDefaultCodes[5],
                                              kDefaultCodes[6]};
  std::uint8_t reserved = 0;
  float nudgeSensitivity = kDefaultNudgeSensitivity;
  bool vibration = true;
  std::uint8_t reserved2 = 0;
  float rumbleSensitivity = kDefaultRumbleSensitivity;
  bool rumble = true;
  float armSensitivity = kDefaultArmSensitivity;
  std::uint8_t reserved3 = 0;
  bool operator==(const UserProfileControlValues&) const = default;
};

// The controls: a code per setting, the nudge sensitivity (0 to 1), the
// vibration and rumble switches and their strengths.
class UserProfileControlSection final : public UserProfileValuesSection<UserProfileControlValues> {
 public:
  static constexpr auto kDefaultNudgeSensitivity = Values::kDefaultNudgeSensitivity;
  static constexpr auto kDefaultRumbleSensitivity = Values::kDefaultRumbleSensitivity;
  static constexpr auto kDefaultArmSensitivity = Values::kDefaultArmSensitivity;
  static constexpr const auto& kDefaultCodes = Values::kDefaultCodes;

  UserProfileControlSection() : UserProfileValuesSection(8, 5) {}
  std::int32_t GetDataSize() const override { return 26; }

  std::uint8_t code(ControlSetting setting) const { return values.codes[static_cast<std::int32_t>(setting)]; }
  // False (and nothing changes) for a code the setting does not take.
  bool setCode(ControlSetting setting, std::int32_t code);

 protected:
  bool LoadData(std::int16_t version, DataBufferIOHandler& data) override;
  void SaveData(ProfileWriter& writer) const override;
};

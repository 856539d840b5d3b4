#pragma once

#include <cstdint>

#include "jy/core/String.h"
#include "vornix/DataBufferIOHandler.h"

// The groups of the profile file. A section in the file is its id (s16), its
// size (s32: the bytes after the size field), its version (s16, absent in a
// section without one) and its data; little-endian integers, IEEE floats,
// booleans of one byte. Sections are read and written through a data-buffer
// cursor: a read that does not fit yields 0 and leaves the cursor where it
// was, so a damaged section never reads outside its bytes.

// One group of the profile with its own 16-bit id and version. Each keeps a
// copy of the values last loaded or saved to tell whether anything changed.
class UserProfileSection {
 public:
  // The version of a section stored without one.
  static constexpr std::int16_t kNoVersion = -1;
  // Id, size and version.
  static constexpr std::int32_t kHeaderBytes = 6;

  UserProfileSection(std::int16_t id, std::int16_t version) : mId(id), mVersion(version) {}
  virtual ~UserProfileSection() = default;
  UserProfileSection(const UserProfileSection&) = delete;
  UserProfileSection& operator=(const UserProfileSection&) = delete;

  std::int16_t GetId() const { return mId; }
  std::int16_t GetVersion() const { return mVersion; }

  // The size written into the header: the version and the data, exactly the
  // bytes Save writes after the size field.
  virtual std::int32_t GetDataSize() const = 0;
  virtual bool IsChanged() const = 0;
  // Reads the size, version and data after the id. The cursor ends past the
  // section's stated size whatever was read; a section cut short by the end
  // of the bytes is not read. False when the section did not take the
  // stored data (an unknown version, a wrong size); it then holds its
  // defaults, unless it keeps its values on a refusal.
  bool Load(DataBufferIOHandler& cursor);
  // Writes id, size, version and data, and takes the values as saved.
  void Save(DataBufferIOHandler& cursor);
  virtual void ResetToDefault() = 0;

 protected:
  // Reads the data of a stored version from a cursor over exactly the
  // section's data (after the version); false for a version or size the
  // section does not take.
  virtual bool LoadData(std::int16_t version, DataBufferIOHandler& data) = 0;
  virtual void SaveData(DataBufferIOHandler& cursor) const = 0;
  virtual void MarkSaved() = 0;
  // What a refused section becomes: its defaults.
  virtual void OnRefused() { ResetToDefault(); }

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
  const Values& Saved() const { return mSaved; }

 private:
  Values mSaved;
};

// Stored strengths and volumes are taken only as numbers from 0 to 1: a value
// outside would reach the sound or the controls as it stands, and a NaN would
// never equal its saved copy, so the profile would count as changed forever.
// A value that is no number at all is the fallback.
float storedUnitValue(float value, float fallback);

template <std::int32_t N>
struct UserProfileFlagsValues {
  std::uint32_t words[N] = {};
  bool operator==(const UserProfileFlagsValues&) const = default;
};

// N 32-bit flag words, 0 by default, stored without a version. Bit 0 of the
// first word is read by the account's consent handling.
template <std::int32_t N>
class UserProfileFlagsSection final : public UserProfileValuesSection<UserProfileFlagsValues<N>> {
 public:
  using Base = UserProfileValuesSection<UserProfileFlagsValues<N>>;
  static constexpr std::int16_t kId = 2;

  UserProfileFlagsSection() : Base(kId, UserProfileSection::kNoVersion) {}
  std::int32_t GetDataSize() const override { return 4 * N; }
  std::uint32_t GetWord(std::int32_t i = 0) const { return this->values.words[i]; }
  void SetWord(std::uint32_t word, std::int32_t i = 0) { this->values.words[i] = word; }

 protected:
  // The words the stored size holds; the others are 0.
  bool LoadData(std::int16_t, DataBufferIOHandler& data) override {
    typename Base::Values loaded;
    for (std::uint32_t& word : loaded.words) {
      if (!data.Fits(4)) break;
      word = data.se_read<std::uint32_t>();
    }
    this->values = loaded;
    return true;
  }
  void SaveData(DataBufferIOHandler& cursor) const override {
    for (std::uint32_t word : this->values.words) cursor.se_write<std::uint32_t>(word);
  }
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
  static constexpr std::int16_t kId = 3;
  static constexpr std::int32_t kNoMajorPopups = 0x7FFFFFFF;

  UserProfileArcadeFXSection() : UserProfileValuesSection(kId, 1) {}
  std::int32_t GetDataSize() const override { return 12; }
  using UserProfileValuesSection::ResetToDefault;
  // The defaults; the competition notices are switched on only when asked
  // and otherwise stay as they are.
  void ResetToDefault(bool competitionNotify);
  // Every effect off, the popups too.
  void DisableArcadeFX();

 protected:
  bool LoadData(std::int16_t version, DataBufferIOHandler& data) override;
  void SaveData(DataBufferIOHandler& cursor) const override;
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
  static constexpr std::int16_t kId = 4;
  static constexpr auto kDefaultVolume = Values::kDefaultVolume;

  UserProfileSFXSection() : UserProfileValuesSection(kId, 1) {}
  std::int32_t GetDataSize() const override { return 14; }

 protected:
  bool LoadData(std::int16_t version, DataBufferIOHandler& data) override;
  void SaveData(DataBufferIOHandler& cursor) const override;
};

struct UserProfile3DSettingsValues {
  static constexpr float kDefaultStrength = 1.0f;

  bool stereo = true;
  float strength = kDefaultStrength;
  bool operator==(const UserProfile3DSettingsValues&) const = default;
};

// Stereo drawing: whether it is on and the factor of its parallax.
class UserProfile3DSettingsSection final : public UserProfileValuesSection<UserProfile3DSettingsValues> {
 public:
  static constexpr std::int16_t kId = 5;
  static constexpr auto kDefaultStrength = Values::kDefaultStrength;

  UserProfile3DSettingsSection() : UserProfileValuesSection(kId, 1) {}
  std::int32_t GetDataSize() const override { return 7; }

 protected:
  bool LoadData(std::int16_t version, DataBufferIOHandler& data) override;
  void SaveData(DataBufferIOHandler& cursor) const override;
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
// the start-tip word (low half the id of the last start tip shown, high half
// how often it was shown), the screen orientation, the rating prompt counter
// and seven one-byte flags (1: tutorial seen, 2: first start).
class UserProfileAASection final : public UserProfileValuesSection<UserProfileAAValues> {
 public:
  static constexpr std::int16_t kId = 16;
  static constexpr auto kFlagCount = Values::kFlagCount;
  static constexpr std::int32_t kTutorialSeenFlag = 1;
  static constexpr std::int32_t kFirstStartFlag = 2;

  UserProfileAASection() : UserProfileValuesSection(kId, 10) {}
  std::int32_t GetDataSize() const override { return 50; }
  void ClearSensitiveData() { values.reserved = 0; }
  // Whether the start tip with this id may show now; a showing is counted.
  // A newer tip starts its count at 1, an older one never shows; the same
  // tip shows while its count is below maxCount (-1: always, uncounted).
  // Never while the notification last shown is the start tip itself.
  bool CheckStartTip(std::int32_t tipId, std::int32_t maxCount);

 protected:
  bool LoadData(std::int16_t version, DataBufferIOHandler& data) override;
  void SaveData(DataBufferIOHandler& cursor) const override;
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
  static constexpr std::int16_t kId = 7;
  static constexpr auto kDefaultSafeFrame = Values::kDefaultSafeFrame;
  static constexpr auto kDefaultLayout = Values::kDefaultLayout;

  UserProfileTableHUDSection() : UserProfileValuesSection(kId, 1) {}
  std::int32_t GetDataSize() const override { return 6; }

 protected:
  bool LoadData(std::int16_t version, DataBufferIOHandler& data) override;
  void SaveData(DataBufferIOHandler& cursor) const override;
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
  static constexpr std::int16_t kId = 8;
  static constexpr auto kDefaultNudgeSensitivity = Values::kDefaultNudgeSensitivity;
  static constexpr auto kDefaultRumbleSensitivity = Values::kDefaultRumbleSensitivity;
  static constexpr auto kDefaultArmSensitivity = Values::kDefaultArmSensitivity;
  static constexpr const auto& kDefaultCodes = Values::kDefaultCodes;

  UserProfileControlSection() : UserProfileValuesSection(kId, 5) {}
  std::int32_t GetDataSize() const override { return 26; }

  std::uint8_t code(ControlSetting setting) const { return values.codes[static_cast<std::int32_t>(setting)]; }
  // False (and nothing changes) for a code the setting does not take.
  bool setCode(ControlSetting setting, std::int32_t code);
  // A code read from a file: one its setting does not take is the setting's
  // default, never a code the controller cannot map.
  void takeStoredCode(ControlSetting setting, std::uint8_t code);

 protected:
  bool LoadData(std::int16_t version, DataBufferIOHandler& data) override;
  void SaveData(DataBufferIOHandler& cursor) const override;
};

// Empty texts are held as null texts (no allocation): the profile lives
// until the program's very end.
struct UserProfileGameServerValues {
  std::uint64_t userId = 0;
  Jy::String userKey;
  Jy::String text2;
  Jy::String text3;
  std::uint8_t reserved = 0;
  std::int32_t reserved2 = 0;
  std::uint64_t reserved3 = 0;
  std::uint64_t reserved4 = 0;
  // Consent is assumed until a legal-terms step asks: the game server's
  // peers read these two as they are.
  bool ppAccepted = true;
  std::int32_t ppVersion = 1;
};

// The game-server login: the user id and key the client signs in with, two
// further texts, and whether (and which version of) the privacy policy was
// accepted. Texts are stored behind one length byte: at most 255 bytes, cut
// at the end of a UTF-8 character.
class UserProfileGameServerSection final : public UserProfileSection {
 public:
  static constexpr std::int16_t kId = 17;
  using Values = UserProfileGameServerValues;

  Values values;

  UserProfileGameServerSection() : UserProfileSection(kId, 7) {}
  std::int32_t GetDataSize() const override;
  // The login and the consent; the reserved values do not count.
  bool IsChanged() const override;
  void ResetToDefault() override { values = Values(); }

  std::uint64_t GetUserID() const { return values.userId; }
  const Jy::String& GetUserKey() const { return values.userKey; }
  void SetUserID(std::uint64_t id) { values.userId = id; }
  // Kept as it is stored: cut to 255 bytes at a character's end.
  void SetUserKey(const Jy::PureString& key);
  bool IsPPAccepted() const { return values.ppAccepted; }
  std::int32_t GetAcceptedPPVersion() const { return values.ppVersion; }
  // Accepting records the catalogue's current policy version; declining -1.
  void SetPPAccepted(bool accepted);
  // The login goes; the consent and the last reserved value stay.
  void ClearSensitiveData();

 protected:
  bool LoadData(std::int16_t version, DataBufferIOHandler& data) override;
  void SaveData(DataBufferIOHandler& cursor) const override;
  void MarkSaved() override;

 private:
  Values mSaved;
};

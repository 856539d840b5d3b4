/*
 * Encodes each profile section as a framed record and decodes it again, checking every stored
 * value. UserProfileSection::Save writes the id, the size, an optional version and the section's
 * data. Load reads the size, confines the section to those bytes and passes the version and the
 * remaining bytes to the section's LoadData, which refuses an unknown version or a wrong size so
 * that OnRefused runs. Each SaveData writes only its newest layout, so GetDataSize and SaveData
 * must agree byte for byte, and loaded floats are kept only after storedUnitValue or a finiteness
 * test.
 */
#include "content/ProfileSections.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "content/PushNotificationManager.h"
#include "content/VODHandler.h"

namespace {

// Texts compare by their bytes: a null text and an empty one are the same.
bool sameText(const Jy::PureString& a, const Jy::PureString& b) {
  if (a.length != b.length) return false;
  // A length of zero or less never reaches memcmp, so null data pointers are never compared.
  return a.length <= 0 || std::memcmp(a.data, b.data, static_cast<std::size_t>(a.length)) == 0;
}

// A text as the profile holds it: an empty one as the null text.
Jy::String heldText(const Jy::PureString& text) { return text.length > 0 ? Jy::String(text) : Jy::String(); }

}  // namespace

// NaN or infinity gives the fallback, and anything else is clamped to 0..1: 1.7 is kept as 1.0 and
// -0.2 as 0.0.
float storedUnitValue(float value, float fallback) {
  if (!std::isfinite(value)) return fallback;
  return std::clamp(value, 0.0f, 1.0f);
}

bool UserProfileSection::Load(DataBufferIOHandler& cursor) {
  const auto size = cursor.se_read<std::int32_t>();
  // The section's bytes: reads stay inside them, and the file goes on after
  // them whatever this section made of them.
  const bool whole = cursor.Fits(size);
  DataBufferIOHandler bytes = cursor.Sub(size);
  bool taken = false;
  if (whole) {
    // An unversioned section hands all its bytes to LoadData as kNoVersion; a versioned one needs
    // the two version bytes first.
    if (mVersion == kNoVersion) {
      taken = LoadData(kNoVersion, bytes);
    } else if (bytes.Fits(2)) {
      const auto version = bytes.se_read<std::int16_t>();
      DataBufferIOHandler data = bytes.Sub(bytes.GetRemaining());
      taken = LoadData(version, data);
    }
  }
  if (!taken) OnRefused();
  // The section is marked saved whether its bytes were taken or not, so whatever it holds now
  // becomes the baseline that IsChanged compares against.
  MarkSaved();
  return taken;
}

void UserProfileSection::Save(DataBufferIOHandler& cursor) {
  cursor.se_write<std::int16_t>(mId);
  // The size counts the version bytes too, because Load reads the version inside the size;
  // BuildImage checks that the total written matches these sizes.
  cursor.se_write<std::int32_t>(GetDataSize());
  if (mVersion != kNoVersion) cursor.se_write<std::int16_t>(mVersion);
  SaveData(cursor);
  MarkSaved();
}

// ---------------------------------------------------------------- ArcadeFX

void UserProfileArcadeFXSection::ResetToDefault(bool competitionNotify) {
  // A screen that does not offer the notices must not change them.
  const bool notices = competitionNotify || values.competitionNotify;
  values = Values();
  // For example, if the notices are on in values and the argument is false, they stay on; if both
  // are off, they stay off.
  values.competitionNotify = notices;
}

void UserProfileArcadeFXSection::DisableArcadeFX() {
  values.ballTrail = false;
  values.competitionNotify = false;
  values.popupScore = 0;
  values.majorPopupScore = 0;
}

bool UserProfileArcadeFXSection::LoadData(std::int16_t version, DataBufferIOHandler& data) {
  // The data must be exactly two flag bytes and two 32-bit scores, and a flag counts as set only
  // for the byte 1.
  if (version != 1 || data.GetRemaining() != 10) return false;
  values.ballTrail = data.ReadByte() == 1;
  values.competitionNotify = data.ReadByte() == 1;
  values.popupScore = data.se_read<std::int32_t>();
  const std::int32_t major = data.se_read<std::int32_t>();
  values.majorPopupScore = major == 0 ? kNoMajorPopups : major;
  return true;
}

void UserProfileArcadeFXSection::SaveData(DataBufferIOHandler& cursor) const {
  cursor.WriteByte(values.ballTrail ? 1 : 0);
  cursor.WriteByte(values.competitionNotify ? 1 : 0);
  cursor.se_write<std::int32_t>(values.popupScore);
  cursor.se_write<std::int32_t>(values.majorPopupScore);
}

// ---------------------------------------------------------------- SFX

bool UserProfileSFXSection::LoadData(std::int16_t version, DataBufferIOHandler& data) {
  // The data is three four-byte floats; each is clamped to 0..1, and a non-finite one becomes
  // kDefaultVolume.
  if (version != 1 || data.GetRemaining() != 12) return false;
  values.sfxVolume = storedUnitValue(data.ReadFloat(), kDefaultVolume);
  values.physicalSfxVolume = storedUnitValue(data.ReadFloat(), kDefaultVolume);
  values.musicVolume = storedUnitValue(data.ReadFloat(), kDefaultVolume);
  return true;
}

void UserProfileSFXSection::SaveData(DataBufferIOHandler& cursor) const {
  cursor.WriteFloat(values.sfxVolume);
  cursor.WriteFloat(values.physicalSfxVolume);
  cursor.WriteFloat(values.musicVolume);
}

// ---------------------------------------------------------------- 3DSettings

bool UserProfile3DSettingsSection::LoadData(std::int16_t version, DataBufferIOHandler& data) {
  // The data is a stereo byte followed by the strength float.
  if (version != 1 || data.GetRemaining() != 5) return false;
  values.stereo = data.ReadByte() == 1;
  // A factor, not a unit value: any finite number is kept as it is.
  const float strength = data.ReadFloat();
  values.strength = std::isfinite(strength) ? strength : kDefaultStrength;
  return true;
}

void UserProfile3DSettingsSection::SaveData(DataBufferIOHandler& cursor) const {
  cursor.WriteByte(values.stereo ? 1 : 0);
  cursor.WriteFloat(values.strength);
}

// ---------------------------------------------------------------- AA

bool UserProfileAASection::CheckStartTip(std::int32_t tipId, std::int32_t maxCount) {
  // While the push notification manager reports its last message key as a start-tip key, no tip is
  // shown and nothing is counted.
  if (PlatformLib::Singleton<cJXPushNotificationManager>::Get()->LastMessageKeyIsStartTipKey()) return false;
  // startTip packs the tip id into its low 32 bits and the number of times shown into its high 32.
  const auto storedId = static_cast<std::uint32_t>(values.startTip);
  auto count = static_cast<std::uint32_t>(values.startTip >> 32);
  const auto id = static_cast<std::uint32_t>(tipId);
  // A newer id restarts the count at 1: a stored id 3 with count 4 and a tipId of 5 becomes id 5,
  // count 1, and the tip shows.
  if (storedId < id) {
    values.startTip = (std::uint64_t{1} << 32) | id;
    return true;
  }
  if (storedId > id) return false;
  // A maxCount of -1 means no limit and leaves the count unchanged; any other negative maximum
  // acts as 0 and never shows.
  if (maxCount == -1) return true;
  // For example, with maxCount 2, a count of 1 shows and becomes 2, and the next call returns
  // false.
  if (count >= static_cast<std::uint32_t>(std::max(maxCount, 0))) return false;
  ++count;
  values.startTip = (std::uint64_t{count} << 32) | id;
  return true;
}

bool UserProfileAASection::LoadData(std::int16_t version, DataBufferIOHandler& data) {
  if (version == 1) {
    // The 24 bytes are reserved, startTip and userId; the other fields take their Values defaults,
    // not their previous values.
    if (data.GetRemaining() != 24) return false;
    Values loaded;
    loaded.reserved = data.se_read<std::int64_t>();
    loaded.startTip = data.se_read<std::uint64_t>();
    loaded.userId = data.se_read<std::int64_t>();
    values = loaded;
    return true;
  }
  // Version 2 and anything above 10 are refused. Version 10 must be exactly 48 bytes: three 8-byte
  // fields, the orientation byte, two more 8-byte fields and seven flag bytes.
  if (version < 3 || version > 10) return false;
  if (version == 10 && data.GetRemaining() != 48) return false;
  // Versions 3 to 9 were written without a fixed size: what is there is read.
  Values loaded;
  loaded.reserved = data.se_read<std::int64_t>();
  loaded.startTip = data.se_read<std::uint64_t>();
  loaded.userId = data.se_read<std::int64_t>();
  loaded.screenOrientation = data.ReadByte();
  if (version == 10) {
    loaded.ratingCounter = data.se_read<std::uint64_t>();
  } else {
    // One signed byte before version 10; widened with its sign.
    const auto counter = static_cast<std::int8_t>(data.ReadByte());
    // For example, the byte 0xFF reads as -1 and is stored as a counter with all 64 bits set.
    loaded.ratingCounter = static_cast<std::uint64_t>(static_cast<std::int64_t>(counter));
  }
  loaded.reserved2 = data.se_read<std::uint64_t>();
  // Version 3 has no flags, 4 to 8 the first 2 to 6, later ones all seven;
  // flags not stored keep their defaults.
  const std::int32_t flagCount = version == 3 ? 0 : version <= 8 ? version - 2 : kFlagCount;
  // The loop also stops when the bytes run out, so a short older section keeps the defaults for
  // every flag after its last byte.
  for (std::int32_t i = 0; i < flagCount && data.Fits(1); ++i) loaded.flags[i] = data.ReadByte();
  values = loaded;
  return true;
}

void UserProfileAASection::SaveData(DataBufferIOHandler& cursor) const {
  // This always writes the version-10 layout of 48 bytes, in the order LoadData reads it.
  cursor.se_write<std::int64_t>(values.reserved);
  cursor.se_write<std::uint64_t>(values.startTip);
  cursor.se_write<std::int64_t>(values.userId);
  cursor.WriteByte(values.screenOrientation);
  cursor.se_write<std::uint64_t>(values.ratingCounter);
  cursor.se_write<std::uint64_t>(values.reserved2);
  for (std::uint8_t flag : values.flags) cursor.WriteByte(flag);
}

// ---------------------------------------------------------------- TableHUD

bool UserProfileTableHUDSection::LoadData(std::int16_t version, DataBufferIOHandler& data) {
  // The data must be two safe-frame bytes and a 16-bit layout, exactly 4 bytes.
  if (version != 1 || data.GetRemaining() != 4) return false;
  values.safeFrameX = data.ReadByte();
  values.safeFrameY = data.ReadByte();
  values.layout = data.se_read<std::int16_t>();
  return true;
}

void UserProfileTableHUDSection::SaveData(DataBufferIOHandler& cursor) const {
  // The values are narrowed to a byte and to 16 bits as stored, so anything wider loses its high
  // bits.
  cursor.WriteByte(static_cast<std::uint8_t>(values.safeFrameX));
  cursor.WriteByte(static_cast<std::uint8_t>(values.safeFrameY));
  cursor.se_write<std::int16_t>(static_cast<std::int16_t>(values.layout));
}

// ---------------------------------------------------------------- Control

bool acceptsControlCode(ControlSetting setting, std::int32_t code) {
  // arms accepts any byte from 0 to 255, and digitalLaunch, viewMode and slowMotion accept buttons
  // 0 to 14 or none. nudge, analogLaunch and screenLayout accept only their listed buttons, pairs,
  // sticks, directions or none.
  switch (setting) {
    case ControlSetting::arms:
      return code >= 0 && code <= 255;
    case ControlSetting::nudge:
      return code == ControlCode::pair15And16 || code == ControlCode::pair13And14 ||
             (code >= ControlCode::leftStick && code <= ControlCode::swipe);
    case ControlSetting::analogLaunch:
      return code == ControlCode::button15 || code == ControlCode::button16 ||
             code == ControlCode::leftStick || code == ControlCode::rightStick;
    case ControlSetting::digitalLaunch:
    case ControlSetting::viewMode:
    case ControlSetting::slowMotion:
      return (code >= ControlCode::button0 && code <= ControlCode::button14) || code == ControlCode::none;
    case ControlSetting::screenLayout:
      return code == ControlCode::leftStick || code == ControlCode::rightStick ||
             code == ControlCode::directions || code == ControlCode::none;
  }
  return false;
}

std::uint8_t defaultControlCode(ControlSetting setting) {
  return UserProfileControlSection::kDefaultCodes[static_cast<std::int32_t>(setting)];
}

bool UserProfileControlSection::setCode(ControlSetting setting, std::int32_t code) {
  // A refused code leaves the stored one unchanged and returns false.
  if (!acceptsControlCode(setting, code)) return false;
  values.codes[static_cast<std::int32_t>(setting)] = static_cast<std::uint8_t>(code);
  return true;
}

void UserProfileControlSection::takeStoredCode(ControlSetting setting, std::uint8_t code) {
  // Unlike setCode, a stored code that is not accepted is replaced by the setting's default rather
  // than kept.
  if (!setCode(setting, code)) values.codes[static_cast<std::int32_t>(setting)] = defaultControlCode(setting);
}

bool UserProfileControlSection::LoadData(std::int16_t version, DataBufferIOHandler& data) {
  const std::uint32_t size = data.GetRemaining();
  // Versions 3, 4 and 5 must be 19, 23 and 24 bytes. The seven codes, reserved, the nudge float,
  // vibration, reserved2, the rumble float and the rumble byte make 19; version 4 adds the arm
  // float, and version 5 adds the reserved3 byte.
  if (version < 2 || version > 5) return false;
  if ((version == 3 && size != 19) || (version == 4 && size != 23) || (version == 5 && size != 24))
    return false;
  // What an older version does not store keeps its value.
  const Values before = values;
  for (std::int32_t setting = 0; setting < kControlSettingCount; ++setting)
    takeStoredCode(static_cast<ControlSetting>(setting), data.ReadByte());
  values.reserved = data.ReadByte();
  values.nudgeSensitivity = storedUnitValue(data.ReadFloat(), kDefaultNudgeSensitivity);
  values.vibration = data.ReadByte() == 1;
  values.reserved2 = data.ReadByte();
  // Version 2 stores no rumble fields, so they are reset to their defaults rather than kept.
  if (version == 2) {
    values.rumbleSensitivity = kDefaultRumbleSensitivity;
    values.rumble = false;
  } else {
    values.rumbleSensitivity = storedUnitValue(data.ReadFloat(), kDefaultRumbleSensitivity);
    values.rumble = data.ReadByte() == 1;
  }
  values.armSensitivity =
      version >= 4 ? storedUnitValue(data.ReadFloat(), kDefaultArmSensitivity) : before.armSensitivity;
  values.reserved3 = version == 5 ? data.ReadByte() : before.reserved3;
  return true;
}

void UserProfileControlSection::SaveData(DataBufferIOHandler& cursor) const {
  // This always writes the version-5 layout of 24 bytes.
  for (std::uint8_t code : values.codes) cursor.WriteByte(code);
  cursor.WriteByte(values.reserved);
  cursor.WriteFloat(values.nudgeSensitivity);
  cursor.WriteByte(values.vibration ? 1 : 0);
  cursor.WriteByte(values.reserved2);
  cursor.WriteFloat(values.rumbleSensitivity);
  cursor.WriteByte(values.rumble ? 1 : 0);
  cursor.WriteFloat(values.armSensitivity);
  cursor.WriteByte(values.reserved3);
}

// ---------------------------------------------------------------- GameServer

namespace {

// The smallest size of each stored version (1 to 7): its fixed fields, the
// version and the texts' length bytes.
constexpr std::int32_t kGameServerMinimumSize[] = {0, 12, 13, 14, 18, 26, 34, 39};

}  // namespace

std::int32_t UserProfileGameServerSection::GetDataSize() const {
  // What Write_str stores of each text, never more: a size that counted a
  // longer text whole would misplace every section after this one.
  return kGameServerMinimumSize[7] +
         static_cast<std::int32_t>(DataBufferIOHandler::StoredTextBytes(values.userKey) +
                                   DataBufferIOHandler::StoredTextBytes(values.text2) +
                                   DataBufferIOHandler::StoredTextBytes(values.text3));
}

bool UserProfileGameServerSection::IsChanged() const {
  // Texts compare by their bytes, so a null text and an empty one match; the reserved fields are
  // not compared.
  return values.userId != mSaved.userId || !sameText(values.userKey, mSaved.userKey) ||
         !sameText(values.text2, mSaved.text2) || !sameText(values.text3, mSaved.text3) ||
         values.ppAccepted != mSaved.ppAccepted || values.ppVersion != mSaved.ppVersion;
}

void UserProfileGameServerSection::SetUserKey(const Jy::PureString& key) {
  // The key is cut to what Write_str will store, so the held key, GetDataSize and the saved bytes
  // all agree; an empty result is held as the null text.
  values.userKey = heldText(
      Jy::PureString(key.data, static_cast<std::int32_t>(DataBufferIOHandler::StoredTextBytes(key))));
}

void UserProfileGameServerSection::SetPPAccepted(bool accepted) {
  values.ppAccepted = accepted;
  // Accepting records the VOD handler's current policy version, and withdrawing stores -1.
  values.ppVersion = accepted ? gVODHandler.GetPPVersion() : -1;
}

void UserProfileGameServerSection::ClearSensitiveData() {
  // reserved4, ppAccepted and ppVersion are kept, and mSaved is untouched, so IsChanged reports
  // any cleared credential until the next save.
  values.userId = 0;
  values.userKey = Jy::String();
  values.text2 = Jy::String();
  values.text3 = Jy::String();
  values.reserved = 0;
  values.reserved2 = 0;
  values.reserved3 = 0;
}

bool UserProfileGameServerSection::LoadData(std::int16_t version, DataBufferIOHandler& data) {
  if (version < 1 || version > 7) return false;
  // The minimum counts the version, which is already read.
  if (static_cast<std::int64_t>(data.GetRemaining()) + 2 < kGameServerMinimumSize[version]) return false;
  // Fields a version does not store keep the Values defaults, and values is replaced only after
  // every read.
  Values loaded;
  loaded.userId = data.se_read<std::uint64_t>();
  loaded.userKey = heldText(data.Read_str());
  loaded.text2 = heldText(data.Read_str());
  if (version >= 2) loaded.text3 = heldText(data.Read_str());
  if (version >= 3) loaded.reserved = data.ReadByte();
  if (version >= 4) loaded.reserved2 = data.se_read<std::int32_t>();
  if (version >= 5) loaded.reserved3 = data.se_read<std::uint64_t>();
  if (version >= 6) loaded.reserved4 = data.se_read<std::uint64_t>();
  // Version 7 adds the five bytes of ppAccepted and ppVersion to version 6's 34 bytes, making 39.
  if (version >= 7) {
    loaded.ppAccepted = data.ReadByte() == 1;
    loaded.ppVersion = data.se_read<std::int32_t>();
  }
  values = loaded;
  return true;
}

void UserProfileGameServerSection::SaveData(DataBufferIOHandler& cursor) const {
  // This always writes the version-7 layout, field by field in the order LoadData reads it.
  cursor.se_write<std::uint64_t>(values.userId);
  cursor.Write_str(values.userKey);
  cursor.Write_str(values.text2);
  cursor.Write_str(values.text3);
  cursor.WriteByte(values.reserved);
  cursor.se_write<std::int32_t>(values.reserved2);
  cursor.se_write<std::uint64_t>(values.reserved3);
  cursor.se_write<std::uint64_t>(values.reserved4);
  cursor.WriteByte(values.ppAccepted ? 1 : 0);
  cursor.se_write<std::int32_t>(values.ppVersion);
}

// A full copy of values becomes the baseline that IsChanged compares with.
void UserProfileGameServerSection::MarkSaved() { mSaved = values; }

#include "content/ProfileSections.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

// A stored volume is taken only as a number from 0 to 1: anything else would
// reach the sound as it stands, and a NaN would never compare equal to its
// saved copy, so the profile would count as changed forever.
float storedVolume(float volume) {
  if (!std::isfinite(volume)) return UserProfileSFXSection::kDefaultVolume;
  return std::clamp(volume, 0.0f, 1.0f);
}

}  // namespace

void ProfileWriter::WriteF32(float value) { WriteU32(std::bit_cast<std::uint32_t>(value)); }

void ProfileWriter::put(std::uint64_t value, std::int32_t width) {
  for (std::int32_t i = 0; i < width; ++i) bytes.add(static_cast<std::uint8_t>(value >> (8 * i)));
}

void ProfileWriter::PatchU32(std::int32_t position, std::uint32_t value) {
  for (std::int32_t i = 0; i < 4; ++i)
    bytes.items[position + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

bool UserProfileSection::Load(DataBufferIOHandler& cursor) {
  const auto size = cursor.se_read<std::int32_t>();
  const auto version = cursor.se_read<std::int16_t>();
  // The data is what the size states after the version; reads stay inside it
  // and the file goes on after it, whatever this section made of it.
  // A section cut short by the end of the file is not read.
  const bool whole = size >= 2 && cursor.Fits(std::int64_t{size} - 2);
  DataBufferIOHandler data = cursor.Sub(std::int64_t{size} - 2);
  if (whole && LoadData(version, data)) {
    MarkSaved();
    return true;
  }
  ResetToDefault();
  MarkSaved();
  return false;
}

void UserProfileSection::Save(ProfileWriter& writer) {
  writer.WriteS16(mId);
  writer.WriteS32(GetDataSize());
  writer.WriteS16(mVersion);
  SaveData(writer);
  MarkSaved();
}

bool UserProfileArcadeFXSection::LoadData(std::int16_t version, DataBufferIOHandler& data) {
  if (version != 1 || data.GetRemaining() != 10) return false;
  values.ballTrail = data.ReadByte() != 0;
  values.competitionNotify = data.ReadByte() != 0;
  values.popupScore = data.se_read<std::int32_t>();
  const std::int32_t major = data.se_read<std::int32_t>();
  values.majorPopupScore = major == 0 ? kNoMajorPopups : major;
  return true;
}

void UserProfileArcadeFXSection::SaveData(ProfileWriter& writer) const {
  writer.WriteU8(values.ballTrail ? 1 : 0);
  writer.WriteU8(values.competitionNotify ? 1 : 0);
  writer.WriteS32(values.popupScore);
  writer.WriteS32(values.majorPopupScore);
}

bool UserProfileSFXSection::LoadData(std::int16_t version, DataBufferIOHandler& data) {
  if (version != 1 || data.GetRemaining() != 12) return false;
  values.sfxVolume = storedVolume(data.ReadFloat());
  values.physicalSfxVolume = storedVolume(data.ReadFloat());
  values.musicVolume = storedVolume(data.ReadFloat());
  return true;
}

void UserProfileSFXSection::SaveData(ProfileWriter& writer) const {
  writer.WriteF32(values.sfxVolume);
  writer.WriteF32(values.physicalSfxVolume);
  writer.WriteF32(values.musicVolume);
}

bool UserProfileAASection::LoadData(std::int16_t version, DataBufferIOHandler& data) {
  if (version == 1) {
    if (data.GetRemaining() != 24) return false;
    Values loaded;
    loaded.reserved = data.se_read<std::int64_t>();
    loaded.startTip = data.se_read<std::uint64_t>();
    loaded.userId = data.se_read<std::int64_t>();
    values = loaded;
    return true;
  }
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
    loaded.ratingCounter = static_cast<std::uint64_t>(static_cast<std::int64_t>(counter));
  }
  loaded.reserved2 = data.se_read<std::uint64_t>();
  // Version 3 has no flags, 4 to 8 the first 2 to 6, later ones all seven;
  // flags not stored keep their defaults.
  const std::int32_t flagCount = version == 3 ? 0 : version <= 8 ? version - 2 : kFlagCount;
  for (std::int32_t i = 0; i < flagCount; ++i) loaded.flags[i] = data.ReadByte();
  values = loaded;
  return true;
}

void UserProfileAASection::SaveData(ProfileWriter& writer) const {
  writer.WriteS64(values.reserved);
  writer.WriteU64(values.startTip);
  writer.WriteS64(values.userId);
  writer.WriteU8(values.screenOrientation);
  writer.WriteU64(values.ratingCounter);
  writer.WriteU64(values.reserved2);
  for (std::uint8_t flag : values.flags) writer.WriteU8(flag);
}

bool UserProfileTableHUDSection::LoadData(std::int16_t version, DataBufferIOHandler& data) {
  if (version != 1 || data.GetRemaining() != 4) return false;
  values.safeFrameX = data.ReadByte();
  values.safeFrameY = data.ReadByte();
  values.layout = data.se_read<std::int16_t>();
  return true;
}

void UserProfileTableHUDSection::SaveData(ProfileWriter& writer) const {
  writer.WriteU8(static_cast<std::uint8_t>(values.safeFrameX));
  writer.WriteU8(static_cast<std::uint8_t>(values.safeFrameY));
  writer.WriteS16(static_cast<std::int16_t>(values.layout));
}

bool acceptsControlCode(ControlSetting setting, std::int32_t code) {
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
  if (!acceptsControlCode(setting, code)) return false;
  values.codes[static_cast<std::int32_t>(setting)] = static_cast<std::uint8_t>(code);
  return true;
}

namespace {

// A stored strength outside 0..1 would reach the controls as it stands; a
// NaN would also never equal its saved copy.
float storedSensitivity(float value, float fallback) {
  if (!std::isfinite(value)) return fallback;
  return std::clamp(value, 0.0f, 1.0f);
}

}  // namespace

bool UserProfileControlSection::LoadData(std::int16_t version, DataBufferIOHandler& data) {
  const std::uint32_t size = data.GetRemaining();
  if (version < 2 || version > 5) return false;
  if ((version == 3 && size != 19) || (version == 4 && size != 23) || (version == 5 && size != 24))
    return false;
  // What an older version does not store keeps its value.
  Values loaded = values;
  std::int32_t setting = 0;
  for (std::uint8_t& stored : loaded.codes) {
    const std::uint8_t code = data.ReadByte();
    // The file is outside data: a code its setting does not take is the
    // setting's default, never a code the controller cannot map.
    stored = acceptsControlCode(static_cast<ControlSetting>(setting), code) ? code : kDefaultCodes[setting];
    ++setting;
  }
  loaded.reserved = data.ReadByte();
  loaded.nudgeSensitivity = storedSensitivity(data.ReadFloat(), kDefaultNudgeSensitivity);
  loaded.vibration = data.ReadByte() == 1;
  loaded.reserved2 = data.ReadByte();
  if (version == 2) {
    loaded.rumbleSensitivity = kDefaultRumbleSensitivity;
    loaded.rumble = false;
  } else {
    loaded.rumbleSensitivity = storedSensitivity(data.ReadFloat(), kDefaultRumbleSensitivity);
    loaded.rumble = data.ReadByte() == 1;
  }
  if (version >= 4) loaded.armSensitivity = storedSensitivity(data.ReadFloat(), kDefaultArmSensitivity);
  if (version == 5) loaded.reserved3 = data.ReadByte();
  values = loaded;
  return true;
}

void UserProfileControlSection::SaveData(ProfileWriter& writer) const {
  for (std::uint8_t code : values.codes) writer.WriteU8(code);
  writer.WriteU8(values.reserved);
  writer.WriteF32(values.nudgeSensitivity);
  writer.WriteU8(values.vibration ? 1 : 0);
  writer.WriteU8(values.reserved2);
  writer.WriteF32(values.rumbleSensitivity);
  writer.WriteU8(values.rumble ? 1 : 0);
  writer.WriteF32(values.armSensitivity);
  writer.WriteU8(values.reserved3);
}

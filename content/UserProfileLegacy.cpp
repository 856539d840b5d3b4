// The older profile body: fixed fields, then the first 45 table nodes.
//
//   24 bytes  skipped
//   u8 x 5    control: arms, nudge, analog launch, digital launch, view
//   f32       control: nudge sensitivity
//   u8        skipped
//   u8 x 2    control: slow motion, screen layout
//   f32 x 3   effects, physical effects and music volumes
//   u8        skipped
//   u32       options: bit 2 vibration; bit 4 arcade effects on (else all
//             off); bit 8 competition notices; bits 16-31 the flag word
//   u8 x 2    safe frame X and Y
//   u16       HUD layout word
//   20 bytes  skipped
//   u64       start-tip word (version 11 and later only)
//   s64       user id
//   32 bytes  skipped
//   45 table records: s64 best score, s64 skipped, u32 node flags, u8 entry
//   count n, n entries of (u8 byte length b, b bytes of UTF-16 name, s64
//   score), u32 blob length k and k blob bytes
//
// Every read stays inside the bytes given: a short body leaves zeros.
#include "content/UserProfile.h"

namespace {

constexpr std::uint32_t kOptionVibration = 1u << 2;
constexpr std::uint32_t kOptionArcadeFX = 1u << 4;
constexpr std::uint32_t kOptionCompetitionNotify = 1u << 8;

void readLegacyNode(sTableNodeBase& node, DataBufferIOHandler& cursor) {
  node.bestScore = cursor.se_read<std::int64_t>();
  cursor.Skip(8);
  node.flags = (cursor.se_read<std::uint32_t>() & 0xFFFF) | sTableNodeBase::kChangedMark;
  const std::int32_t count = cursor.ReadByte();
  sTableNodeBase::LocalHighScore stored[255];
  std::int32_t read = 0;
  for (; read < count && cursor.Fits(1); ++read) {
    sTableNodeBase::LocalHighScore& entry = stored[read];
    entry = sTableNodeBase::LocalHighScore();
    const std::uint32_t bytes = cursor.ReadByte();
    // The name's length counts its units, but only three are kept: a longer
    // count would send readers past the name.
    const std::uint32_t units = bytes / 2;
    entry.length =
        static_cast<std::int32_t>(units < sTableNodeBase::kNameLength ? units : sTableNodeBase::kNameLength);
    DataBufferIOHandler name = cursor.Sub(bytes);
    for (std::int32_t i = 0; i < entry.length; ++i) entry.name[i] = name.se_read<std::uint16_t>();
    entry.score = cursor.se_read<std::int64_t>();
  }
  // No stored entries: the node keeps those it has.
  if (read > 0) node.TakeEntries(stored, read);
  const auto length = cursor.se_read<std::uint32_t>();
  const std::uint32_t kept = length < cursor.GetRemaining() ? length : cursor.GetRemaining();
  if (kept == 0) {
    node.blob.destroy();
    node.blobFlag = 0;
    return;
  }
  node.blob.resize_tight(static_cast<std::int32_t>(kept));
  cursor.ReadRaw(node.blob.items, kept);
  node.blobFlag = 1;
}

}  // namespace

void UserProfile::LegacyLoad(std::int32_t version, DataBufferIOHandler& cursor) {
  cursor.Skip(24);
  for (ControlSetting setting : {ControlSetting::arms, ControlSetting::nudge, ControlSetting::analogLaunch,
                                 ControlSetting::digitalLaunch, ControlSetting::viewMode}) {
    control.takeStoredCode(setting, cursor.ReadByte());
  }
  control.values.nudgeSensitivity =
      storedUnitValue(cursor.ReadFloat(), UserProfileControlSection::kDefaultNudgeSensitivity);
  cursor.Skip(1);
  control.takeStoredCode(ControlSetting::slowMotion, cursor.ReadByte());
  control.takeStoredCode(ControlSetting::screenLayout, cursor.ReadByte());
  sfx.values.sfxVolume = storedUnitValue(cursor.ReadFloat(), UserProfileSFXSection::kDefaultVolume);
  sfx.values.physicalSfxVolume = storedUnitValue(cursor.ReadFloat(), UserProfileSFXSection::kDefaultVolume);
  sfx.values.musicVolume = storedUnitValue(cursor.ReadFloat(), UserProfileSFXSection::kDefaultVolume);
  cursor.Skip(1);
  const auto options = cursor.se_read<std::uint32_t>();
  control.values.vibration = (options & kOptionVibration) != 0;
  if ((options & kOptionArcadeFX) != 0) {
    arcadeFx.ResetToDefault((options & kOptionCompetitionNotify) != 0);
  } else {
    arcadeFx.DisableArcadeFX();
  }
  arcadeFx.values.competitionNotify = (options & kOptionCompetitionNotify) != 0;
  flags.SetWord(options >> 16);
  tableHud.values.safeFrameX = cursor.ReadByte();
  tableHud.values.safeFrameY = cursor.ReadByte();
  tableHud.values.layout = cursor.se_read<std::int16_t>();
  cursor.Skip(4 + 16);
  if (version >= 11) aa.values.startTip = cursor.se_read<std::uint64_t>();
  aa.values.userId = cursor.se_read<std::int64_t>();
  cursor.Skip(32);
  for (std::int32_t i = 0; i < kLegacyNodes; ++i) readLegacyNode(*tableNodeAlt(i), cursor);
}

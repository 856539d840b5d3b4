#pragma once

// Writers of profile files ("profile.dat", its two older forms and the
// per-user "profile_<id>.dat"), field by field from the documented layout,
// sharing no code with the game's reader: test fixtures and fuzz seeds are
// made with these, so a reader that misreads a layout cannot agree with
// itself. All integers little-endian, floats IEEE, checksums zlib's CRC-32.

#include <cstdint>
#include <string>
#include <vector>

namespace ProfileTool {

using Bytes = std::vector<std::uint8_t>;

// Appends little-endian fields.
class Fields {
 public:
  Bytes bytes;

  Fields& u8(std::uint64_t value) { return put(value, 1); }
  Fields& u16(std::uint64_t value) { return put(value, 2); }
  Fields& u32(std::uint64_t value) { return put(value, 4); }
  Fields& u64(std::uint64_t value) { return put(value, 8); }
  Fields& s16(std::int64_t value) { return put(static_cast<std::uint64_t>(value), 2); }
  Fields& s32(std::int64_t value) { return put(static_cast<std::uint64_t>(value), 4); }
  Fields& s64(std::int64_t value) { return put(static_cast<std::uint64_t>(value), 8); }
  Fields& f32(float value);
  Fields& raw(const Bytes& more);
  Fields& fill(std::size_t n, std::uint8_t value);
  // One length byte and the text's bytes (the caller keeps it at 255).
  Fields& text(const std::string& value);

 private:
  Fields& put(std::uint64_t value, int width);
};

// A section: s16 id, s32 size, s16 version (none when version is negative)
// and the data. The size is what follows the size field unless given.
Bytes section(std::int16_t id, std::int32_t version, const Bytes& data, std::int64_t size = -1);

// ---------------------------------------------------------------- sections

struct TableEntry {
  std::u16string name;  // the first three units are stored
  std::int64_t score = 0;
};
struct TableNode {
  std::int64_t bestScore = 0;
  std::uint16_t flags = 0;
  std::uint8_t weight = 1;
  Bytes blob;
  std::vector<TableEntry> entries;  // the count byte holds up to 255
};
// Tables (id 0): versions 1 and 2 write 64 nodes, 3 writes 128 (missing
// nodes are empty); 1 without the weight byte.
Bytes tablesSection(std::int32_t version, const std::vector<TableNode>& nodes);

// Flags (id 2), no version.
Bytes flagsSection(std::uint32_t word);

struct ArcadeFX {
  std::uint8_t ballTrail = 1;
  std::uint8_t competitionNotify = 1;
  std::int32_t popupScore = 1;
  std::int32_t majorPopupScore = 1000000;
};
Bytes arcadeFxSection(const ArcadeFX& values);

struct Volumes {
  float sfx = 0.5f, physical = 0.5f, music = 0.5f;
};
Bytes sfxSection(const Volumes& values);

Bytes settings3dSection(std::uint8_t stereo, float strength);

struct Hud {
  std::uint8_t safeFrameX = 1, safeFrameY = 1;
  std::uint16_t layout = 0x6010;
};
Bytes tableHudSection(const Hud& values);

struct Control {
  std::uint8_t codes[7] = {10, 19, 12, 0, 2, 15, 15};
  std::uint8_t reserved = 0;
  float nudgeSensitivity = 0.6f;
  std::uint8_t vibration = 1;
  std::uint8_t reserved2 = 0;
  float rumbleSensitivity = 0.05f;
  std::uint8_t rumble = 1;
  float armSensitivity = 0.05f;
  std::uint8_t reserved3 = 0;
};
// Control (id 8), versions 2 to 5: 2 ends after the second reserved byte,
// 3 after rumble, 4 after the arm sensitivity.
Bytes controlSection(std::int32_t version, const Control& values);

struct Account {
  std::int64_t reserved = 0;
  std::uint64_t startTip = 0;
  std::int64_t userId = -1;
  std::uint8_t orientation = 0;
  std::uint64_t ratingCounter = 0;  // one signed byte before version 10
  std::uint64_t reserved2 = 0;
  std::uint8_t flags[7] = {0, 0, 1, 0, 1, 1, 0};
};
// AA (id 16): version 1 (reserved, tip, user id), 3 to 9 (with the counter
// as one byte and 0, 2 to 6 or 7 flags), 10 (all, counter of 8 bytes).
Bytes aaSection(std::int32_t version, const Account& values);

struct ScoreEntry {
  std::int32_t key = 0;
  std::int64_t score = 0;
  std::int32_t value = static_cast<std::int32_t>(0x80000000u);
  std::uint32_t flags = 17;
  Bytes data;  // at most 255 bytes
};
// ScoreList (id 12), versions 1 to 4.
Bytes scoreListSection(std::int32_t version, const std::vector<ScoreEntry>& entries);

struct Login {
  std::uint64_t userId = 0;
  std::string userKey, text2, text3;  // at most 255 bytes each
  std::uint8_t reserved = 0;
  std::int32_t reserved2 = 0;
  std::uint64_t reserved3 = 0, reserved4 = 0;
  std::uint8_t ppAccepted = 1;
  std::int32_t ppVersion = 1;
};
// GameServer (id 17), versions 1 to 7, each holding the fields up to its own.
Bytes gameServerSection(std::int32_t version, const Login& values);

// ---------------------------------------------------------------- images

// L, CRC and (for "profile.dat") the marker -1 around the sections.
Bytes image(const Bytes& sections, bool marker = true);
// The older body and its two wrappers: behind a checked header whose
// marker is the version, or headerless behind the version word alone.
struct LegacyNode {
  std::int64_t bestScore = 0;
  std::uint32_t flags = 0;
  // Each name is written whole, as UTF-16 bytes behind a byte count.
  std::vector<TableEntry> entries;
  Bytes blob;
};
struct Legacy {
  std::uint8_t codes[7] = {10, 19, 12, 0, 2, 15, 15};
  float nudgeSensitivity = 0.6f;
  Volumes volumes;
  std::uint32_t options = 0;
  Hud hud;
  std::uint64_t startTip = 0;  // stored from version 11 on
  std::int64_t userId = -1;
  std::vector<LegacyNode> nodes;  // written as 45, missing ones empty
};
Bytes legacyBody(std::int32_t version, const Legacy& values);
Bytes legacyImage(std::int32_t version, const Legacy& values);
Bytes legacyHeaderless(std::uint32_t version, const Legacy& values);

// The versions the sample writes its sections at (the others have one).
struct SectionVersions {
  std::int32_t tables = 3;
  std::int32_t control = 5;
  std::int32_t aa = 10;
  std::int32_t scoreList = 4;
  std::int32_t gameServer = 7;
};
// The ten sections in file order with sample values (fields away from their
// defaults), each at the version asked for.
Bytes sampleSections(const SectionVersions& versions = SectionVersions());
// The five sections of a per-user file (Tables, ArcadeFX, SFX, TableHUD,
// Control) with the same sample values.
Bytes samplePerUserSections();
// An older body with sample values: controls, volumes, options, HUD, user
// id and a few table nodes.
Legacy sampleLegacy();

// ---------------------------------------------------------------- damage

enum class Damage {
  LengthPlusOne,   // L one past the bytes
  NegativeLength,  // L with its top bit set
  ChecksumFlip,    // one bit of the CRC
  BodyFlip,        // one bit in the middle of the body
  Truncated,       // the last quarter cut off
  Empty,           // no bytes at all
};
Bytes damage(const Bytes& image, Damage how);
const char* damageName(Damage how);

}  // namespace ProfileTool

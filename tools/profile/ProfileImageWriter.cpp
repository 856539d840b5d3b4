/*
 * Turns profile values into byte images. Fields appends little-endian integers, float bit
 * patterns, raw bytes and length-prefixed text through chained calls. Each section writer lays out
 * its fields for the version asked and wraps them with section() in an id, size and optional
 * version header. The sample builders join the sections in file order, and image() or
 * legacyImage() puts the length and CRC-32 in front. damage() then corrupts a finished image in
 * one of six ways.
 */
#include "tools/profile/ProfileImageWriter.h"

#include <zlib.h>

#include <cstring>

namespace ProfileTool {

// Low byte first: width bytes are taken from the value and any higher bits are dropped.
// u16(0x1C0B) gives 0B 1C, and s32(-1) gives FF FF FF FF because the signed value arrives in two's
// complement.
Fields& Fields::put(std::uint64_t value, int width) {
  for (int i = 0; i < width; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  return *this;
}

// The float's bit pattern, written as a u32: 0.25f is 0x3E800000, stored as 00 00 80 3E.
Fields& Fields::f32(float value) {
  std::uint32_t word = 0;
  std::memcpy(&word, &value, 4);
  return u32(word);
}

Fields& Fields::raw(const Bytes& more) {
  const std::size_t at = bytes.size();
  bytes.resize(at + more.size());
  // memcpy is skipped for empty input, where data() may be null.
  if (!more.empty()) std::memcpy(bytes.data() + at, more.data(), more.size());
  return *this;
}

Fields& Fields::fill(std::size_t n, std::uint8_t value) {
  bytes.insert(bytes.end(), n, value);
  return *this;
}

Fields& Fields::text(const std::string& value) {
  // Only the low byte of the size is stored.
  u8(value.size());
  return raw(Bytes(value.begin(), value.end()));
}

Bytes section(std::int16_t id, std::int32_t version, const Bytes& data, std::int64_t size) {
  // The default size counts the version field and the data, but not the id or the size field
  // itself. Four data bytes at version 1 give 6; with no version they give 4.
  const std::int64_t stated =
      size >= 0 ? size : static_cast<std::int64_t>(data.size()) + (version >= 0 ? 2 : 0);
  Fields f;
  f.s16(id).s32(stated);
  if (version >= 0) f.s16(version);
  return f.raw(data).bytes;
}

namespace {

void nameUnits(Fields& f, const std::u16string& name) {
  // Exactly three UTF-16 units are written: "BO" becomes B, O, 0, and longer names are cut.
  for (std::size_t i = 0; i < 3; ++i) f.u16(i < name.size() ? name[i] : 0);
}

}  // namespace

Bytes tablesSection(std::int32_t version, const std::vector<TableNode>& nodes) {
  // Version 3 writes 128 nodes and the others 64. Nodes past the count are dropped and missing
  // ones are written as default TableNodes, so the sample's node 100 appears only at version 3.
  const std::size_t count = version == 3 ? 128 : 64;
  Fields f;
  for (std::size_t i = 0; i < count; ++i) {
    const TableNode node = i < nodes.size() ? nodes[i] : TableNode();
    f.s64(node.bestScore).u16(node.flags);
    if (version >= 2) f.u8(node.weight);
    f.u32(node.blob.size()).raw(node.blob).u8(node.entries.size());
    for (const TableEntry& entry : node.entries) {
      f.s64(entry.score);
      nameUnits(f, entry.name);
    }
  }
  return section(0, version, f.bytes);
}

// Written with no version field, so its stated size is 4.
Bytes flagsSection(std::uint32_t word) { return section(2, -1, Fields().u32(word).bytes); }

Bytes arcadeFxSection(const ArcadeFX& v) {
  return section(
      3, 1, Fields().u8(v.ballTrail).u8(v.competitionNotify).s32(v.popupScore).s32(v.majorPopupScore).bytes);
}

Bytes sfxSection(const Volumes& v) {
  return section(4, 1, Fields().f32(v.sfx).f32(v.physical).f32(v.music).bytes);
}

Bytes settings3dSection(std::uint8_t stereo, float strength) {
  return section(5, 1, Fields().u8(stereo).f32(strength).bytes);
}

Bytes tableHudSection(const Hud& v) {
  return section(7, 1, Fields().u8(v.safeFrameX).u8(v.safeFrameY).u16(v.layout).bytes);
}

// Each version appends to the end: 14 data bytes at version 2, 19 at 3, 23 at 4 and 24 at 5.
Bytes controlSection(std::int32_t version, const Control& v) {
  Fields f;
  for (std::uint8_t code : v.codes) f.u8(code);
  f.u8(v.reserved).f32(v.nudgeSensitivity).u8(v.vibration).u8(v.reserved2);
  if (version >= 3) f.f32(v.rumbleSensitivity).u8(v.rumble);
  if (version >= 4) f.f32(v.armSensitivity);
  if (version >= 5) f.u8(v.reserved3);
  return section(8, version, f.bytes);
}

// Below version 3 only the three 8-byte fields are written (24 bytes). From version 3 on, the
// orientation, counter, a reserved word and the flags follow.
Bytes aaSection(std::int32_t version, const Account& v) {
  Fields f;
  f.s64(v.reserved).u64(v.startTip).s64(v.userId);
  if (version >= 3) {
    f.u8(v.orientation);
    if (version >= 10) {
      f.u64(v.ratingCounter);
    } else {
      f.u8(v.ratingCounter & 0xFF);
    }
    f.u64(v.reserved2);
    // Flag count: 0 at version 3, version − 2 for versions 4 to 8 (so version 5 gives 3), and 7 at
    // versions 9 and 10.
    const int flagCount = version == 3 ? 0 : version <= 8 ? version - 2 : 7;
    for (int i = 0; i < flagCount; ++i) f.u8(v.flags[i]);
  }
  return section(16, version, f.bytes);
}

// The entry count byte comes first. Each entry then holds its key and score (12 bytes), the value
// from version 3, the flags from version 4 and, from version 2, the data behind its length byte,
// in that order.
Bytes scoreListSection(std::int32_t version, const std::vector<ScoreEntry>& entries) {
  Fields f;
  f.u8(entries.size());
  for (const ScoreEntry& e : entries) {
    f.s32(e.key).s64(e.score);
    if (version >= 3) f.s32(e.value);
    if (version >= 4) f.u32(e.flags);
    if (version >= 2) f.u8(e.data.size()).raw(e.data);
  }
  return section(12, version, f.bytes);
}

Bytes gameServerSection(std::int32_t version, const Login& v) {
  Fields f;
  f.u64(v.userId).text(v.userKey).text(v.text2);
  if (version >= 2) f.text(v.text3);
  if (version >= 3) f.u8(v.reserved);
  if (version >= 4) f.s32(v.reserved2);
  if (version >= 5) f.u64(v.reserved3);
  if (version >= 6) f.u64(v.reserved4);
  if (version >= 7) f.u8(v.ppAccepted).s32(v.ppVersion);
  return section(17, version, f.bytes);
}

namespace {

std::uint32_t crcOf(const std::uint8_t* bytes, std::size_t n) {
  // zlib's CRC-32, started from crc32(0, Z_NULL, 0); n is narrowed to uInt.
  return static_cast<std::uint32_t>(::crc32(::crc32(0L, Z_NULL, 0), bytes, static_cast<uInt>(n)));
}

// L and the CRC of the body, then the body.
Bytes checked(const Bytes& body) {
  Fields f;
  // L counts only the body, not these 8 header bytes, so the body starts at offset 8.
  f.u32(body.size()).u32(crcOf(body.data(), body.size()));
  return f.raw(body).bytes;
}

}  // namespace

Bytes image(const Bytes& sections, bool marker) {
  Fields body;
  // The -1 marker sits inside the body, so L counts it and the CRC covers it. Per-user images are
  // written without it.
  if (marker) body.s32(-1);
  return checked(body.raw(sections).bytes);
}

Bytes legacyBody(std::int32_t version, const Legacy& v) {
  Fields f;
  // The constant bytes (0x5A runs and 0xEE) fill places that the Legacy struct has no field for.
  f.fill(24, 0x5A);
  for (int i = 0; i < 5; ++i) f.u8(v.codes[i]);
  f.f32(v.nudgeSensitivity).u8(0xEE).u8(v.codes[5]).u8(v.codes[6]);
  f.f32(v.volumes.sfx).f32(v.volumes.physical).f32(v.volumes.music).u8(0xEE);
  f.u32(v.options).u8(v.hud.safeFrameX).u8(v.hud.safeFrameY).u16(v.hud.layout);
  f.fill(4 + 16, 0x5A);
  // The only field the version decides.
  if (version >= 11) f.u64(v.startTip);
  f.s64(v.userId).fill(32, 0x5A);
  for (std::size_t i = 0; i < 45; ++i) {
    const LegacyNode node = i < v.nodes.size() ? v.nodes[i] : LegacyNode();
    // Per node: best score, a constant 8-byte word, flags and the entry count. Each entry then
    // holds the name's byte count (units × 2), the whole name and the score, and the blob closes
    // the node.
    f.s64(node.bestScore).s64(0x5A5A5A5A).u32(node.flags).u8(node.entries.size());
    for (const TableEntry& entry : node.entries) {
      f.u8(entry.name.size() * 2);
      for (char16_t unit : entry.name) f.u16(unit);
      f.s64(entry.score);
    }
    f.u32(node.blob.size()).raw(node.blob);
  }
  return f.bytes;
}

Bytes legacyImage(std::int32_t version, const Legacy& v) {
  // The version is the first word of the body, so L and the CRC include it.
  return checked(Fields().s32(version).raw(legacyBody(version, v)).bytes);
}

Bytes legacyHeaderless(std::uint32_t version, const Legacy& v) {
  // No length or CRC is written. The version is stored unsigned and cast back for the body, so
  // versions of 11 and over still add the start tip.
  return Fields().u32(version).raw(legacyBody(static_cast<std::int32_t>(version), v)).bytes;
}

namespace {

std::vector<TableNode> sampleNodes() {
  // 128 nodes, so version 3 finds every node it writes; nodes 3 and 100 are set away from the
  // defaults.
  std::vector<TableNode> nodes(128);
  nodes[3].bestScore = 4200000;
  nodes[3].flags = 2;
  nodes[3].weight = 3;
  nodes[3].blob = {1, 2, 3, 4, 5};
  nodes[3].entries = {{u"ACE", 900000}, {u"BO", 5000}};
  nodes[100].bestScore = 77;
  nodes[100].entries = {{u"ZED", 12}};
  return nodes;
}

Control sampleControl() {
  Control control;
  control.codes[1] = 17;
  control.reserved = 0xAB;
  control.nudgeSensitivity = 0.25f;
  control.vibration = 0;
  control.rumbleSensitivity = 0.5f;
  control.rumble = 0;
  control.armSensitivity = 0.75f;
  return control;
}

const ArcadeFX kSampleArcade = {0, 1, 250, 250000};
const Volumes kSampleVolumes = {0.25f, 0.75f, 1.0f};
const Hud kSampleHud = {4, 3, 0x1C0B};

}  // namespace

Bytes sampleSections(const SectionVersions& versions) {
  Account account;
  // High word 2, low word 5.
  account.startTip = (std::uint64_t{2} << 32) | 5;
  account.userId = 123456789;
  account.orientation = 2;
  account.ratingCounter = 100;
  account.flags[1] = 1;
  Login login;
  login.userId = 987654321;
  login.userKey = "key-0123456789";
  login.text2 = "second";
  login.text3 = "third";
  login.reserved = 7;
  login.ppVersion = 3;
  Fields all;
  all.raw(tablesSection(versions.tables, sampleNodes()));
  all.raw(flagsSection(0x00010001));
  all.raw(arcadeFxSection(kSampleArcade));
  all.raw(sfxSection(kSampleVolumes));
  all.raw(settings3dSection(0, 1.5f));
  all.raw(tableHudSection(kSampleHud));
  all.raw(controlSection(versions.control, sampleControl()));
  all.raw(aaSection(versions.aa, account));
  all.raw(scoreListSection(
      versions.scoreList,
      {{978836, 31000000, static_cast<std::int32_t>(0x80000000u), 16, {9, 8, 7}}, {1001, 5000, 12, 17, {}}}));
  all.raw(gameServerSection(versions.gameServer, login));
  return all.bytes;
}

Bytes samplePerUserSections() {
  Fields all;
  all.raw(tablesSection(3, sampleNodes()));
  all.raw(arcadeFxSection(kSampleArcade));
  all.raw(sfxSection(kSampleVolumes));
  all.raw(tableHudSection(kSampleHud));
  all.raw(controlSection(5, sampleControl()));
  return all.bytes;
}

Legacy sampleLegacy() {
  Legacy legacy;
  legacy.codes[1] = 17;
  legacy.codes[5] = 3;
  legacy.nudgeSensitivity = 0.3f;
  legacy.volumes = kSampleVolumes;
  // Vibration, competition notices, arcade effects off, flag word 0x0101.
  legacy.options = (1u << 2) | (1u << 8) | (0x0101u << 16);
  legacy.hud = kSampleHud;
  legacy.startTip = (std::uint64_t{1} << 32) | 9;
  legacy.userId = 4242;
  legacy.nodes.resize(45);
  legacy.nodes[0].bestScore = 1500000;
  legacy.nodes[0].flags = 2;
  legacy.nodes[0].entries = {{u"AB", 700}, {u"LONGNAME", 900}};
  legacy.nodes[0].blob = {0xDE, 0xAD};
  legacy.nodes[44].bestScore = 9;
  return legacy;
}

Bytes damage(const Bytes& image, Damage how) {
  // Works on a copy. Each case leaves an image too short for it unchanged, apart from Truncated
  // and Empty.
  Bytes out = image;
  switch (how) {
    case Damage::LengthPlusOne:
      if (out.size() >= 4) {
        std::uint32_t length = 0;
        // L is read and written as a native uint32, which matches its little-endian bytes only on
        // a little-endian host.
        std::memcpy(&length, out.data(), 4);
        ++length;
        std::memcpy(out.data(), &length, 4);
      }
      break;
    case Damage::NegativeLength:
      // Byte 3 is L's top byte, so its bit 7 is L's top bit.
      if (out.size() >= 4) out[3] |= 0x80;
      break;
    case Damage::ChecksumFlip:
      // The CRC spans bytes 4 to 7, so byte 5 is its second byte.
      if (out.size() >= 8) out[5] ^= 0x10;
      break;
    case Damage::BodyFlip:
      // The middle byte of whatever follows the 8-byte header.
      if (out.size() > 8) out[8 + (out.size() - 8) / 2] ^= 0x01;
      break;
    case Damage::Truncated:
      // Keeps size − size/4 bytes: 100 bytes become 75, and below 4 bytes nothing is cut.
      out.resize(out.size() - out.size() / 4);
      break;
    case Damage::Empty:
      out.clear();
      break;
  }
  return out;
}

const char* damageName(Damage how) {
  // These strings are the KIND names the command line accepts; a value outside the enum gives "?".
  switch (how) {
    case Damage::LengthPlusOne:
      return "length-plus-one";
    case Damage::NegativeLength:
      return "negative-length";
    case Damage::ChecksumFlip:
      return "checksum-flip";
    case Damage::BodyFlip:
      return "body-flip";
    case Damage::Truncated:
      return "truncated";
    case Damage::Empty:
      return "empty";
  }
  return "?";
}

}  // namespace ProfileTool

#pragma once

// Writes animation files (".jya") for tests and demo content; never part of
// the game. Describe the animation with the plain records below and call
// write():
//
//   JyaWriter::Animation a;
//   a.length = 30; a.rate = 30; a.loop = true;
//   a.clips.push_back({"open", 0, 15});
//   a.nodes.push_back(JyaWriter::Node::byName(0x200000, "flap", 16,
//                                              JyaWriter::listBool({{0, 1}, {10, 0}})));
//   a.nodes.push_back(JyaWriter::Node::byIndex(3, 0, JyaWriter::linearFloat({{0, 0}, {30, 2}})));
//   std::vector<std::uint8_t> bytes = JyaWriter::write(a);
//
// The writer writes what it is given, also what a reader must reject (long
// clip names, foreign type ids, raw bodies), so that tests can make broken
// files too. Numbers are little-endian, floats IEEE single.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace JyaWriter {

// Type ids of the channel kinds the writer builds bodies for.
inline constexpr std::uint32_t typeLinearFloat = 0x3003;
inline constexpr std::uint32_t typeBezierFloat = 0x3004;
inline constexpr std::uint32_t typeConstantFloat = 0x3006;
inline constexpr std::uint32_t typeListFloat = 0x3007;
inline constexpr std::uint32_t typeListBool = 0x3061;

// Categories of name targets (below 0x100000 a target is an index).
inline constexpr std::uint32_t categorySpace = 0x200000;
inline constexpr std::uint32_t categoryEffectMaterial = 0x201000;
inline constexpr std::uint32_t categoryParticleEmitter = 0x202000;

// A channel record: its type id and its body exactly as stored after the id.
// Type id 0 means "no channel" and has no body.
struct ChannelRecord {
  std::uint32_t typeId = 0;
  std::vector<std::uint8_t> body;
};

struct TimeValue {
  float time;
  float value;
};

// The flag is stored as this byte; any nonzero byte reads as true.
struct TimeFlag {
  float time;
  std::uint8_t value;
};

// One Bezier segment in the stored polynomial form: time(s) = start + c1 s +
// c2 s^2 + c3 s^3, value(s) = d0 + d1 s + d2 s^2 + d3 s^3 for s in [0, 1].
struct BezierSegment {
  float start, c1, c2, c3, d0, d1, d2, d3;
};

// A control point of a cubic Bezier curve in (time, value).
struct ControlPoint {
  float time;
  float value;
};

// The polynomial form of the cubic Bezier curve with control points p0 to p3.
BezierSegment bezierFromControlPoints(ControlPoint p0, ControlPoint p1, ControlPoint p2, ControlPoint p3);

ChannelRecord noChannel();
ChannelRecord constantFloat(float value);
ChannelRecord linearFloat(const std::vector<TimeValue>& keys);
ChannelRecord listFloat(const std::vector<TimeValue>& keys);
ChannelRecord bezierFloat(const std::vector<BezierSegment>& segments);
ChannelRecord listBool(const std::vector<TimeFlag>& keys);
// Any type id with any body (other kinds, broken records).
ChannelRecord raw(std::uint32_t typeId, std::vector<std::uint8_t> body);
// A keyed body whose count field says `count` while `keys` are written
// (counts that do not match the data).
ChannelRecord linearFloatWithCount(std::int32_t count, const std::vector<TimeValue>& keys);

struct Clip {
  std::string name;  // written with a u8 length: at most 255 bytes
  float start;
  float end;
};

struct Node {
  // Below 0x100000 (as a signed number) an animatable index, else a category.
  std::uint32_t target = 0;
  // Written only for category targets; none is stored as length 255.
  std::optional<std::string> name;
  std::int32_t slot = 0;
  ChannelRecord channel;

  static Node byIndex(std::uint32_t index, std::int32_t slot, ChannelRecord channel);
  static Node byName(std::uint32_t category, std::optional<std::string> name, std::int32_t slot,
                     ChannelRecord channel);
};

// The exporter's block, which readers skip.
struct ExporterBlock {
  std::uint32_t head[4] = {0, 0, 0, 0};
  std::vector<std::uint8_t> first;
  std::vector<std::uint8_t> second;
  std::uint32_t tail[3] = {0, 0, 0};
};

struct Animation {
  std::uint32_t magic = 0xCD1A594Au;
  std::uint32_t kind = 64;
  // Version 7 and later store the rate.
  std::uint32_t version = 7;
  std::uint32_t reserved = 0;
  float length = 0.0f;
  float rate = 1.0f;
  bool loop = false;
  // Flag bits beyond loop (bit 0) and exporter block (bit 1).
  std::uint32_t otherFlags = 0;
  std::optional<ExporterBlock> exporter;
  std::vector<Clip> clips;
  std::vector<Node> nodes;
  // Clip and node counts to write instead of the real ones (broken files).
  std::optional<std::uint32_t> clipCountOverride;
  std::optional<std::uint32_t> nodeCountOverride;
};

// The whole file, engine header first.
std::vector<std::uint8_t> write(const Animation& animation);
// Everything after the eight header bytes.
std::vector<std::uint8_t> writeBody(const Animation& animation);
// write() into a file; false when it cannot be written.
bool writeFile(const std::string& path, const Animation& animation);

}  // namespace JyaWriter

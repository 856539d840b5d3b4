/*
 * Builds the bytes of an animation file. Channel helpers turn keys or a constant into a
 * ChannelRecord body tagged with its type id, and the Node factories attach such a record to an
 * index or to a named category. writeBody lays out the version, length, rate, flags, optional
 * exporter block, clips and nodes in that order, and write() puts the magic and kind words in
 * front. Every number goes through Bytes, so the output is little-endian whatever the host's byte
 * order.
 */
#include "tools/jya/JyaWriter.h"

#include <bit>
#include <fstream>
#include <stdexcept>
#include <utility>

namespace JyaWriter {

namespace {

// Append-only byte buffer; callers move `out` away once the record or file is complete.
class Bytes {
 public:
  std::vector<std::uint8_t> out;

  void u8(std::uint8_t v) { out.push_back(v); }
  void u32(std::uint32_t v) {
    // Low byte first: 0x3003 becomes 03 30 00 00.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void s32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
  // bit_cast keeps the IEEE bit pattern as it is, so 1.0f is written as 00 00 80 3f.
  void f32(float v) { u32(std::bit_cast<std::uint32_t>(v)); }
  void bytes(const std::vector<std::uint8_t>& b) { out.insert(out.end(), b.begin(), b.end()); }
  // u8 length and the text; none is the length 255 alone.
  void shortText(const std::optional<std::string>& text) {
    if (!text) {
      u8(255);
      return;
    }
    // Longer text throws rather than being cut, so the length byte always matches the bytes that
    // follow.
    if (text->size() > 255) throw std::length_error("text longer than a u8 length can say");
    u8(static_cast<std::uint8_t>(text->size()));
    out.insert(out.end(), text->begin(), text->end());
  }
};

// Shared layout of the linear and list channels: an s32 count, then a time and value float pair
// per key, so n keys give 4 + 8n bytes. The count is a separate argument so that
// linearFloatWithCount can write a count that differs from keys.size().
ChannelRecord timeValueChannel(std::uint32_t typeId, std::int32_t count, const std::vector<TimeValue>& keys) {
  Bytes b;
  b.s32(count);
  for (const TimeValue& k : keys) {
    b.f32(k.time);
    b.f32(k.value);
  }
  return {typeId, std::move(b.out)};
}

}  // namespace

// Worked example: p0 (0,0), p1 (1,0), p2 (2,3), p3 (3,3) give c1 3, c2 0, c3 0, so time = 3s, and
// d1 0, d2 9, d3 -6, so value = 9s^2 - 6s^3, which is 3 at s = 1.
BezierSegment bezierFromControlPoints(ControlPoint p0, ControlPoint p1, ControlPoint p2, ControlPoint p3) {
  // B(s) = (1-s)^3 p0 + 3(1-s)^2 s p1 + 3(1-s) s^2 p2 + s^3 p3, expanded in s.
  auto expand = [](float a, float b, float c, float d, float& k1, float& k2, float& k3) {
    k1 = 3.0f * (b - a);
    k2 = 3.0f * (a - 2.0f * b + c);
    k3 = d - a + 3.0f * (b - c);
  };
  BezierSegment s{};
  s.start = p0.time;
  s.d0 = p0.value;
  expand(p0.time, p1.time, p2.time, p3.time, s.c1, s.c2, s.c3);
  expand(p0.value, p1.value, p2.value, p3.value, s.d1, s.d2, s.d3);
  return s;
}

// Type id 0 with an empty body; writeBody writes only the id for it.
ChannelRecord noChannel() { return {}; }

ChannelRecord constantFloat(float value) {
  Bytes b;
  b.f32(value);
  return {typeConstantFloat, std::move(b.out)};
}

ChannelRecord linearFloat(const std::vector<TimeValue>& keys) {
  return timeValueChannel(typeLinearFloat, static_cast<std::int32_t>(keys.size()), keys);
}

ChannelRecord listFloat(const std::vector<TimeValue>& keys) {
  return timeValueChannel(typeListFloat, static_cast<std::int32_t>(keys.size()), keys);
}

ChannelRecord linearFloatWithCount(std::int32_t count, const std::vector<TimeValue>& keys) {
  return timeValueChannel(typeLinearFloat, count, keys);
}

ChannelRecord bezierFloat(const std::vector<BezierSegment>& segments) {
  Bytes b;
  b.s32(static_cast<std::int32_t>(segments.size()));
  for (const BezierSegment& s : segments) {
    // Eight floats a segment in struct order, so each segment takes 32 bytes after the count.
    for (float v : {s.start, s.c1, s.c2, s.c3, s.d0, s.d1, s.d2, s.d3}) b.f32(v);
  }
  return {typeBezierFloat, std::move(b.out)};
}

ChannelRecord listBool(const std::vector<TimeFlag>& keys) {
  Bytes b;
  b.s32(static_cast<std::int32_t>(keys.size()));
  for (const TimeFlag& k : keys) {
    b.f32(k.time);
    // Each key takes 5 bytes, so keys after the first do not start on 4-byte boundaries.
    b.u8(k.value);
  }
  return {typeListBool, std::move(b.out)};
}

ChannelRecord raw(std::uint32_t typeId, std::vector<std::uint8_t> body) { return {typeId, std::move(body)}; }

Node Node::byIndex(std::uint32_t index, std::int32_t slot, ChannelRecord channel) {
  Node n;
  n.target = index;
  n.slot = slot;
  n.channel = std::move(channel);
  return n;
}

Node Node::byName(std::uint32_t category, std::optional<std::string> name, std::int32_t slot,
                  ChannelRecord channel) {
  Node n;
  n.target = category;
  n.name = std::move(name);
  n.slot = slot;
  n.channel = std::move(channel);
  return n;
}

std::vector<std::uint8_t> writeBody(const Animation& a) {
  Bytes b;
  b.u32(a.version);
  b.u32(a.reserved);
  b.f32(a.length);
  if (a.version >= 7) b.f32(a.rate);
  // Bits 0 and 1 of otherFlags are dropped and set only from loop and exporter, so bit 1 always
  // matches whether the block follows; otherFlags 7 with neither set writes 4.
  std::uint32_t flags = a.otherFlags & ~3u;
  if (a.loop) flags |= 1u;
  if (a.exporter) flags |= 2u;
  b.u32(flags);
  if (a.exporter) {
    for (std::uint32_t w : a.exporter->head) b.u32(w);
    b.u32(static_cast<std::uint32_t>(a.exporter->first.size()));
    b.bytes(a.exporter->first);
    b.u32(static_cast<std::uint32_t>(a.exporter->second.size()));
    b.bytes(a.exporter->second);
    for (std::uint32_t w : a.exporter->tail) b.u32(w);
  }
  // The override changes only the stored count; every clip in the vector is still written.
  b.u32(a.clipCountOverride.value_or(static_cast<std::uint32_t>(a.clips.size())));
  for (const Clip& c : a.clips) {
    b.shortText(c.name);
    b.f32(c.start);
    b.f32(c.end);
  }
  b.u32(a.nodeCountOverride.value_or(static_cast<std::uint32_t>(a.nodes.size())));
  for (const Node& n : a.nodes) {
    b.u32(n.target);
    // The comparison is signed, so a target with the top bit set, such as 0x80000000, counts as an
    // index and gets no name, while 0x200000 does.
    if (static_cast<std::int32_t>(n.target) >= 0x100000) b.shortText(n.name);
    b.s32(n.slot);
    b.u32(n.channel.typeId);
    // A record with type id 0 has its body left out even when the body is not empty.
    if (n.channel.typeId != 0) b.bytes(n.channel.body);
  }
  return std::move(b.out);
}

std::vector<std::uint8_t> write(const Animation& a) {
  Bytes b;
  b.u32(a.magic);
  b.u32(a.kind);
  b.bytes(writeBody(a));
  return std::move(b.out);
}

bool writeFile(const std::string& path, const Animation& a) {
  const std::vector<std::uint8_t> bytes = write(a);
  // Truncates any existing file; the stream is checked after close() so that a failed final flush
  // also returns false.
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) return false;
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  file.close();
  return static_cast<bool>(file);
}

}  // namespace JyaWriter

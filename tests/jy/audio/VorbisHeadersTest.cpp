// The header check ahead of the Vorbis decoder: a small header set built bit
// by bit passes it (and the decoder opens it); each field the decoder would
// take past its memory is refused with its reason.

#include "jy/audio/VorbisHeaders.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Packs values least significant bit first, filling each byte from its low bit, which is the order
// the Vorbis setup packet reads its fields in. For example, put(5, 3) on an empty writer gives the
// byte 0x05, and a following put(1, 1) sets bit 3, making 0x0D.
class BitWriter {
 public:
  BitWriter& put(std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i, ++bit_) {
      if (bit_ % 8 == 0) bytes.push_back(0);
      bytes.back() |= static_cast<std::uint8_t>((value >> i & 1) << (bit_ % 8));
    }
    return *this;
  }
  Bytes bytes;

 private:
  // Running bit offset. It is never reset, so one writer builds one packet.
  int bit_ = 0;
};

// Appends value's four bytes lowest first, the little-endian order of the Vorbis header integers.
void putLe32(Bytes& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> 8 * i));
}

// Each header packet starts with its type byte and the six letters vorbis. This test uses 1 for
// identification, 3 for comments and 5 for setup.
Bytes headerStart(std::uint8_t type) {
  Bytes packet{type};
  for (const char c : std::string("vorbis")) packet.push_back(static_cast<std::uint8_t>(c));
  return packet;
}

// The knobs of the header set; the defaults make a sound mono stream.
struct Headers {
  // The declared vendor length is kept apart from the vendor text, so a case can state a length
  // the bytes lack. The defaults agree: 4 for test.
  std::uint32_t vendorLength = 4;
  std::string vendor = "test";
  std::uint32_t commentCount = 1;
  // 3 matches the one comment, A=B, that comments always writes.
  std::uint32_t commentLength = 3;
  std::uint32_t dimensions = 1;
  std::uint32_t entries = 2;
  std::uint32_t lookupType = 1;
  std::uint32_t submaps = 1;
  // Where the comment packet breaks onto a second page (0: it does not), and
  // whether that page says it continues the packet.
  std::size_t commentBreak = 0;
  bool continued = true;
};

// Version 0, one channel, 22050 Hz and three zero bitrates, then the block size byte and the
// framing byte.
Bytes identification() {
  Bytes packet = headerStart(1);
  putLe32(packet, 0);
  packet.push_back(1);
  putLe32(packet, 22050);
  for (int i = 0; i < 3; ++i) putLe32(packet, 0);
  packet.push_back(0xB8);  // blocks of 256 and 2048
  packet.push_back(1);
  return packet;
}

// Counts and lengths are written exactly as given. This is how the refusal cases make them
// disagree with the bytes.
Bytes comments(const Headers& h) {
  Bytes packet = headerStart(3);
  putLe32(packet, h.vendorLength);
  packet.insert(packet.end(), h.vendor.begin(), h.vendor.end());
  putLe32(packet, h.commentCount);
  putLe32(packet, h.commentLength);
  for (const char c : std::string("A=B")) packet.push_back(static_cast<std::uint8_t>(c));
  packet.push_back(1);
  return packet;
}

Bytes setup(const Headers& h) {
  BitWriter bits;
  bits.put(0, 8);  // one codebook
  bits.put(0x564342, 24).put(h.dimensions, 16).put(h.entries, 24);
  // Ordered lengths: every entry one length long.
  bits.put(1, 1).put(std::bit_width(h.entries) - 2, 5).put(h.entries, static_cast<int>(std::bit_width(h.entries)));
  bits.put(h.lookupType, 4);
  // Only lookup type 1 with one dimension gets its two values written. Any other nonzero lookup
  // writes none, so 8 dimensions of 4096 type 2 entries ask for 32768 values beyond the packet's
  // end.
  if (h.lookupType != 0) {
    bits.put(0, 32).put(0x3F800000, 32).put(3, 4).put(0, 1);
    if (h.lookupType == 1 && h.dimensions == 1) bits.put(0x10, 8);  // two values of four bits
  }
  bits.put(0, 6).put(0, 16);  // one empty time transform
  // One floor of type 1: a partition of one class of one dimension.
  bits.put(0, 6).put(1, 16).put(1, 5).put(0, 4).put(0, 3).put(0, 2).put(1, 8).put(1, 2).put(8, 4).put(128, 8);
  // One residue over the floor's range.
  bits.put(0, 6).put(0, 16).put(0, 24).put(128, 24).put(31, 24).put(0, 6).put(0, 8).put(1, 3).put(0, 1).put(0, 8);
  // One mapping.
  bits.put(0, 6).put(0, 16);
  // More than one submap is flagged and stored as submaps - 1 in four bits, so 16 (stored as 15)
  // is the largest count this can write.
  if (h.submaps > 1) {
    bits.put(1, 1).put(h.submaps - 1, 4);
  } else {
    bits.put(0, 1);
  }
  bits.put(0, 1).put(0, 2);
  if (h.submaps > 1) bits.put(0, 4);
  // Three bytes per submap, so a larger count also lengthens the packet.
  for (std::uint32_t i = 0; i < h.submaps; ++i) bits.put(0, 8).put(0, 8).put(0, 8);
  bits.put(0, 6).put(0, 1).put(0, 16).put(0, 16).put(0, 8);  // one mode
  // Framing bit closing the setup packet.
  bits.put(1, 1);
  Bytes packet = headerStart(5);
  packet.insert(packet.end(), bits.bytes.begin(), bits.bytes.end());
  return packet;
}

// Segments of a packet: 255s and a last one below 255.
std::vector<std::uint8_t> lacing(std::size_t size) {
  // A size that is a multiple of 255 ends with a 0 segment, which Ogg needs to mark where the
  // packet ends. 600 bytes give 255, 255, 90, and 510 give 255, 255, 0.
  std::vector<std::uint8_t> segments(size / 255 + 1, 255);
  segments.back() = static_cast<std::uint8_t>(size % 255);
  return segments;
}

// Flag 2 marks a stream's first page and flag 1 a page continuing the previous page's packet. The
// segment count is stored in one byte, so there can be at most 255 segments.
void page(Bytes& out, std::uint8_t flags, const std::vector<std::uint8_t>& segments, const Bytes& body) {
  const Bytes head{'O', 'g', 'g', 'S', 0, flags};
  out.insert(out.end(), head.begin(), head.end());
  out.insert(out.end(), 20, 0);  // granule, serial, sequence and checksum
  out.push_back(static_cast<std::uint8_t>(segments.size()));
  out.insert(out.end(), segments.begin(), segments.end());
  out.insert(out.end(), body.begin(), body.end());
}

Bytes stream(const Headers& h) {
  Bytes out;
  const Bytes id = identification();
  page(out, 2, lacing(id.size()), id);
  const Bytes comment = comments(h);
  const Bytes setupPacket = setup(h);
  std::vector<std::uint8_t> segments = lacing(comment.size());
  // With the 600-byte vendor, the comment packet is 7 + 4 + 600 + 4 + 4 + 3 + 1 = 623 bytes, laced
  // as 255, 255, 113. A break of 2 ends the first page with 510 bytes after a 255 segment, leaving
  // the packet open. commentBreak must stay below the comment's segment count.
  if (h.commentBreak != 0) {
    // The comment's first segments on one page, the rest with the setup.
    const std::vector<std::uint8_t> first(segments.begin(), segments.begin() + static_cast<long>(h.commentBreak));
    page(out, 0, first, Bytes(comment.begin(), comment.begin() + static_cast<long>(255 * h.commentBreak)));
    std::vector<std::uint8_t> rest(segments.begin() + static_cast<long>(h.commentBreak), segments.end());
    const std::vector<std::uint8_t> more = lacing(setupPacket.size());
    rest.insert(rest.end(), more.begin(), more.end());
    Bytes body(comment.begin() + static_cast<long>(255 * h.commentBreak), comment.end());
    body.insert(body.end(), setupPacket.begin(), setupPacket.end());
    page(out, h.continued ? 1 : 0, rest, body);
    return out;
  }
  const std::vector<std::uint8_t> more = lacing(setupPacket.size());
  segments.insert(segments.end(), more.begin(), more.end());
  Bytes body = comment;
  body.insert(body.end(), setupPacket.begin(), setupPacket.end());
  page(out, 0, segments, body);
  return out;
}

// Returns empty for a pass, otherwise the checker's reason, or a marker if it refused without
// giving one.
std::string check(const Bytes& file) {
  const char* reason = nullptr;
  if (Jy::checkVorbisHeaders(file.data(), static_cast<std::int32_t>(file.size()), &reason)) return "";
  return reason == nullptr ? "(no reason)" : reason;
}

// stb_vorbis draws from this fixed 1 MiB buffer instead of the heap. Opening therefore tests that
// the headers fit in that memory, and the decoder is closed at once.
bool decoderOpens(const Bytes& file) {
  std::vector<char> memory(1 << 20);
  stb_vorbis_alloc alloc{memory.data(), static_cast<int>(memory.size())};
  int error = 0;
  stb_vorbis* decoder = stb_vorbis_open_memory(file.data(), static_cast<int>(file.size()), &error, &alloc);
  if (decoder != nullptr) stb_vorbis_close(decoder);
  return decoder != nullptr;
}

// Defaults, the largest encodable submap count and a comment split over two pages must pass the
// check and also open in the decoder.
TEST(VorbisHeaders, SoundHeadersPassAndTheDecoderOpensThem) {
  const std::string longVendor(600, 'v');
  for (const Headers& h : {Headers{}, Headers{.submaps = 15},
                           Headers{.vendorLength = 600, .vendor = longVendor, .commentBreak = 2}}) {
    const Bytes file = stream(h);
    EXPECT_EQ(check(file), "") << h.submaps;
    EXPECT_TRUE(decoderOpens(file)) << h.submaps;
  }
}

TEST(VorbisHeaders, FieldsPastThePacketOrTheDecodersLimitsAreRefused) {
  struct Case {
    const char* what;
    Headers headers;
    const char* reason;
  };
  const std::string longVendor(600, 'v');
  // A vendor length of 3 ends the vendor a byte early, so the comment count is read from the final
  // t and the first three bytes of the real count.
  const Case cases[] = {
      {"vendor length of -1", Headers{.vendorLength = 0xFFFFFFFF}, "vendor string runs past"},
      {"vendor shorter than said", Headers{.vendorLength = 3}, "comment count runs past"},
      {"comment count whose table wraps", Headers{.commentCount = 0x40000001}, "comment count runs past"},
      {"comment longer than its packet", Headers{.commentLength = 0x7FFFFFFF}, "a comment runs past"},
      {"sixteen submaps", Headers{.submaps = 16}, "more submaps than the decoder holds"},
      {"2^17 entries of 256 dimensions", Headers{.dimensions = 256, .entries = 1u << 17}, "entries times dimensions"},
      {"values beyond the packet", Headers{.dimensions = 8, .entries = 4096, .lookupType = 2}, "values run past"},
      {"lookup type 3", Headers{.lookupType = 3}, "unknown lookup type"},
      {"a packet on a page that does not continue it",
       Headers{.vendorLength = 600, .vendor = longVendor, .commentBreak = 2, .continued = false},
       "breaks off at a page's end"},
  };
  // Each case changes one knob of the sound defaults, and only a substring of the reason has to
  // match.
  for (const Case& c : cases) {
    EXPECT_NE(check(stream(c.headers)).find(c.reason), std::string::npos)
        << c.what << ": " << check(stream(c.headers));
  }
}

TEST(VorbisHeaders, EveryCutOfTheHeadersIsRefused) {
  const Bytes file = stream(Headers{});
  // Every prefix of the stream, down to the empty file, must be refused.
  for (std::size_t size = 0; size < file.size(); ++size) {
    const Bytes cut(file.begin(), file.begin() + static_cast<long>(size));
    EXPECT_NE(check(cut), "") << size;
  }
}

}  // namespace

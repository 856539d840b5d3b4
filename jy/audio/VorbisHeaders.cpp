/*
 * Checks the identification, comment and setup headers of an Ogg Vorbis stream before a decoder
 * opens it, refusing headers that name parts that do not exist or exceed the decoder's limits.
 * Packets walks the Ogg pages from the start and rebuilds header packets from their lacing
 * segments. checkComments bounds the comment header's strings, and checkSetup reads the setup
 * packet through Bits, part by part in stored order. Counts read first (codebooks, floors,
 * residues, mappings) bound the indices that later parts name. Only the three header packets are
 * looked at, not the audio pages.
 */
#include "jy/audio/VorbisHeaders.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace Jy {

namespace {

// The decoder's own limits.
constexpr std::uint32_t kMaxChannels = 16;
// A mapping's 4-bit field allows up to 16 submaps; 16 is refused.
constexpr std::uint32_t kMaxSubmaps = 15;
// A codebook's entries times its dimensions stays below 2^24, so the tables
// built from it fit an int with room to spare.
constexpr std::uint32_t kMaxCodebookBits = 24;

// Ogg page header-type bits: continued packet, first page of a stream, last page.
constexpr std::uint8_t kContinued = 1;
constexpr std::uint8_t kFirstPage = 2;
constexpr std::uint8_t kLastPage = 4;

// The size of a page's fixed header before its segment table, and the identification packet's
// fixed size.
constexpr std::int32_t kPageHeader = 27;
constexpr std::int32_t kIdentificationSize = 30;

// Bits needed for the value: 0 gives 0, 7 gives 3, 8 gives 4.
std::uint32_t ilog(std::uint32_t value) { return static_cast<std::uint32_t>(std::bit_width(value)); }

std::uint32_t readLe32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// The pages of the stream in order and the packets their segments make, as
// the decoder walks them: a packet runs on over pages that say they continue
// one, and a new packet never starts on such a page.
class Packets {
 public:
  Packets(const std::uint8_t* data, std::int32_t size) : data_(data), size_(size) {}

  // The first page holds the identification packet alone.
  bool identification(std::vector<std::uint8_t>& packet, const char*& why) {
    if (!nextPage(why)) return false;
    // The first page must start the stream without ending it or continuing a packet.
    if ((flags_ & kFirstPage) == 0 || (flags_ & (kLastPage | kContinued)) != 0) {
      why = "the first page is not a stream's first page";
      return false;
    }
    // One lacing value of 30, below 255, makes the whole page that one packet.
    if (segmentCount_ != 1 || segments_[0] != kIdentificationSize) {
      why = "the first page does not hold the identification header alone";
      return false;
    }
    return take(packet, why);
  }

  // The next packet; `freshPage` starts it on a new page.
  bool next(std::vector<std::uint8_t>& packet, bool freshPage, const char*& why) {
    // A new page is read when asked for or when this page's segments are used up.
    if (freshPage || segment_ == segmentCount_) {
      if (!nextPage(why)) return false;
      if ((flags_ & kContinued) != 0) {
        why = "a header starts on a page that continues a packet";
        return false;
      }
    }
    return take(packet, why);
  }

 private:
  bool nextPage(const char*& why) {
    // The capture pattern, then version 0; byte 5 holds the flags and byte 26 the segment count.
    if (size_ - at_ < kPageHeader || std::memcmp(data_ + at_, "OggS", 4) != 0 || data_[at_ + 4] != 0) {
      why = "a header page is missing or damaged";
      return false;
    }
    flags_ = data_[at_ + 5];
    segmentCount_ = data_[at_ + 26];
    if (segmentCount_ == 0 || size_ - at_ - kPageHeader < segmentCount_) {
      why = "a header page has no segment table";
      return false;
    }
    segments_ = data_ + at_ + kPageHeader;
    std::int32_t body = 0;
    // The body is the sum of the lacing values, checked to fit before the page is accepted.
    for (std::int32_t i = 0; i < segmentCount_; ++i) body += segments_[i];
    cursor_ = at_ + kPageHeader + segmentCount_;
    if (size_ - cursor_ < body) {
      why = "a header page is cut short";
      return false;
    }
    // at_ now points at the next page and cursor_ at this page's body.
    at_ = cursor_ + body;
    segment_ = 0;
    return true;
  }

  // Each lacing value of 255 continues the packet, and the first value below 255 ends it; for
  // example, 255, 255, 10 make a 520-byte packet. Running out of segments mid-packet moves to the
  // next page, which must say it continues one.
  bool take(std::vector<std::uint8_t>& packet, const char*& why) {
    packet.clear();
    for (;;) {
      if (segment_ == segmentCount_) {
        if (!nextPage(why)) return false;
        if ((flags_ & kContinued) == 0) {
          why = "a header packet breaks off at a page's end";
          return false;
        }
      }
      const std::int32_t length = segments_[segment_++];
      packet.insert(packet.end(), data_ + cursor_, data_ + cursor_ + length);
      cursor_ += length;
      if (length < 255) return true;
    }
  }

  const std::uint8_t* data_;
  std::int32_t size_;
  std::int32_t at_ = 0;
  std::uint8_t flags_ = 0;
  const std::uint8_t* segments_ = nullptr;
  std::int32_t segmentCount_ = 0;
  std::int32_t segment_ = 0;
  std::int32_t cursor_ = 0;
};

// Header packets start with their type byte, then the six bytes of "vorbis".
bool isHeader(const std::vector<std::uint8_t>& packet, std::uint8_t type) {
  return packet.size() >= 7 && packet[0] == type && std::memcmp(packet.data() + 1, "vorbis", 6) == 0;
}

// Bits of the setup packet, least significant first; reading past its end
// sets `over` and gives zeros.
class Bits {
 public:
  explicit Bits(const std::vector<std::uint8_t>& packet) : packet_(packet), total_(8 * packet.size()) {}

  std::uint32_t read(std::uint32_t count) {
    // All or nothing: a read that would pass the end reads nothing, pins the position at the end
    // and sets over, so every later read sets it too.
    if (count > total_ - at_) {
      over = true;
      at_ = total_;
      return 0;
    }
    std::uint32_t value = 0;
    for (std::uint32_t i = 0; i < count; ++i, ++at_) {
      // Bit at_ is bit at_&7 of byte at_>>3, and the first bit read becomes bit 0: bits 1, 0, 1
      // read as 5.
      value |= static_cast<std::uint32_t>(packet_[at_ >> 3] >> (at_ & 7) & 1) << i;
    }
    return value;
  }
  void skip(std::uint64_t count) {
    if (count > total_ - at_) over = true;
    at_ = count > total_ - at_ ? total_ : at_ + count;
  }
  std::uint64_t left() const { return total_ - at_; }

  bool over = false;

 private:
  const std::vector<std::uint8_t>& packet_;
  std::uint64_t total_;
  std::uint64_t at_ = 56;  // past the packet type and "vorbis"
};

// min(base^exponent, cap + 1).
std::uint64_t powerUpTo(std::uint64_t base, std::uint32_t exponent, std::uint64_t cap) {
  std::uint64_t result = 1;
  // Multiplying stops once the result passes cap, so for bases and caps below 2^24 the product
  // stays within 64 bits. Any result above cap only tells the caller the power is too large.
  for (std::uint32_t i = 0; i < exponent && result <= cap; ++i) {
    // A base of 0 or 1 gives itself for any positive exponent.
    if (base <= 1) return base == 0 ? 0 : 1;
    result *= base;
  }
  return result;
}

// The values of a lookup-1 codebook: the largest r with r^dimensions at most
// entries, or 0 when there is none.
std::uint32_t lookup1Values(std::uint32_t entries, std::uint32_t dimensions) {
  std::uint32_t low = 0;
  std::uint32_t high = entries + 1;  // r^dimensions > entries here (dimensions > 0)
  if (dimensions == 0) return 0;
  // Binary search keeping low^dimensions <= entries < high^dimensions. Example: 50 entries of 2
  // dimensions give 7, as 49 <= 50 < 64.
  while (high - low > 1) {
    const std::uint32_t middle = low + (high - low) / 2;
    if (powerUpTo(middle, dimensions, entries) <= entries) {
      low = middle;
    } else {
      high = middle;
    }
  }
  return low;
}

bool checkComments(const std::vector<std::uint8_t>& packet, const char*& why) {
  if (!isHeader(packet, 3)) {
    why = "the comment header is missing";
    return false;
  }
  // Past the type byte and "vorbis".
  std::size_t at = 7;
  const auto length = [&](std::uint32_t& value) {
    if (packet.size() - at < 4) return false;
    value = readLe32(packet.data() + at);
    at += 4;
    return true;
  };
  std::uint32_t vendor = 0;
  // Each length is checked against the bytes left before it is skipped, so at never passes the
  // packet's end.
  if (!length(vendor) || vendor > packet.size() - at) {
    why = "the comment header's vendor string runs past its packet";
    return false;
  }
  at += vendor;
  std::uint32_t count = 0;
  // Each comment needs at least its 4-byte length. That bounds the count by the bytes left and
  // keeps a false count from running the loop long.
  if (!length(count) || count > (packet.size() - at) / 4) {
    why = "the comment header's comment count runs past its packet";
    return false;
  }
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t comment = 0;
    if (!length(comment) || comment > packet.size() - at) {
      why = "a comment runs past its packet";
      return false;
    }
    at += comment;
  }
  // The framing bit is the low bit of the byte after the last comment.
  if (at == packet.size() || (packet[at] & 1) == 0) {
    why = "the comment header has no framing bit";
    return false;
  }
  return true;
}

bool checkCodebook(Bits& bits, const char*& why) {
  if (bits.read(24) != 0x564342) {
    why = "a codebook has no sync pattern";
    return false;
  }
  const std::uint32_t dimensions = bits.read(16);
  const std::uint32_t entries = bits.read(24);
  // Bit widths summing to at most 24 keep the product below 2^24: 16 dimensions (5 bits) with up
  // to 2^19 - 1 entries (19 bits) pass.
  if (ilog(dimensions) + ilog(entries) > kMaxCodebookBits) {
    why = "a codebook's entries times dimensions is too large";
    return false;
  }
  if (dimensions == 0 && entries != 0) {
    why = "a codebook has entries of no dimension";
    return false;
  }
  if (bits.read(1) != 0) {
    // Ordered: runs of entries of each length, lengths rising.
    std::uint32_t length = bits.read(5) + 1;
    // Stopping on over keeps a cut packet from looping; checkSetup reports it.
    for (std::uint32_t entry = 0; entry < entries && !bits.over; ++length) {
      const std::uint32_t run = bits.read(ilog(entries - entry));
      if (length >= 32 || run > entries - entry) {
        why = "a codebook's lengths run past its entries";
        return false;
      }
      entry += run;
    }
  } else {
    const bool sparse = bits.read(1) != 0;
    for (std::uint32_t entry = 0; entry < entries && !bits.over; ++entry) {
      // In a sparse book, a cleared flag bit marks an unused entry that has no length.
      if (sparse && bits.read(1) == 0) continue;
      if (bits.read(5) + 1 == 32) {
        why = "a codeword is 32 bits long";
        return false;
      }
    }
  }
  const std::uint32_t lookup = bits.read(4);
  if (lookup > 2) {
    why = "a codebook has an unknown lookup type";
    return false;
  }
  if (lookup == 0) return true;
  bits.skip(64);  // minimum and delta
  // The value width, then a 1-bit flag the check ignores.
  const std::uint32_t valueBits = bits.read(4) + 1;
  bits.read(1);
  // Lookup 2 multiplies entries by dimensions, which the check above keeps below 2^24, so 32 bits
  // hold it.
  const std::uint32_t values = lookup == 1 ? lookup1Values(entries, dimensions) : entries * dimensions;
  if (values == 0) {
    why = "a codebook has no values";
    return false;
  }
  // The product is taken in 64 bits: values below 2^24 times up to 16 bits.
  if (static_cast<std::uint64_t>(values) * valueBits > bits.left()) {
    why = "a codebook's values run past the setup header";
    return false;
  }
  bits.skip(static_cast<std::uint64_t>(values) * valueBits);
  return true;
}

bool checkFloor(Bits& bits, std::uint32_t codebooks, const char*& why) {
  const std::uint32_t type = bits.read(16);
  if (type != 1) {
    why = type == 0 ? "floor type 0 is not supported" : "a floor has an unknown type";
    return false;
  }
  const std::uint32_t partitions = bits.read(5);
  // 5 bits give up to 31 partitions and 4-bit classes reach up to 15, which sizes these arrays.
  std::uint32_t classOf[31] = {};
  std::int32_t maxClass = -1;
  for (std::uint32_t i = 0; i < partitions; ++i) {
    classOf[i] = bits.read(4);
    maxClass = std::max(maxClass, static_cast<std::int32_t>(classOf[i]));
  }
  std::uint32_t classDimensions[16] = {};
  for (std::int32_t c = 0; c <= maxClass; ++c) {
    classDimensions[c] = bits.read(3) + 1;
    const std::uint32_t subclasses = bits.read(2);
    // The master book is present only when a class has subclasses.
    if (subclasses != 0 && bits.read(8) >= codebooks) {
      why = "a floor names a codebook that does not exist";
      return false;
    }
    // Each of the 2^subclasses books is stored plus one, with 0 meaning none.
    for (std::uint32_t k = 0; k < 1u << subclasses; ++k) {
      const std::uint32_t book = bits.read(8);
      if (book != 0 && book - 1 >= codebooks) {
        why = "a floor names a codebook that does not exist";
        return false;
      }
    }
  }
  // The multiplier; after the range width, each partition's X positions take its class dimensions
  // times rangeBits bits.
  bits.read(2);
  const std::uint32_t rangeBits = bits.read(4);
  for (std::uint32_t i = 0; i < partitions; ++i) bits.skip(static_cast<std::uint64_t>(classDimensions[classOf[i]]) * rangeBits);
  return true;
}

bool checkResidue(Bits& bits, std::uint32_t codebooks, const char*& why) {
  if (bits.read(16) > 2) {
    why = "a residue has an unknown type";
    return false;
  }
  // Begin, end and partition size, 24 bits each.
  const std::uint32_t begin = bits.read(24);
  if (bits.read(24) < begin) {
    why = "a residue ends before it begins";
    return false;
  }
  bits.read(24);
  const std::uint32_t classifications = bits.read(6) + 1;
  if (bits.read(8) >= codebooks) {
    why = "a residue names a codebook that does not exist";
    return false;
  }
  // 6 bits plus one give up to 64 classifications. Each cascade is 3 low bits plus an optional 5
  // high bits, forming an 8-bit mask with one book per set bit.
  std::uint32_t cascade[64] = {};
  for (std::uint32_t c = 0; c < classifications; ++c) {
    cascade[c] = bits.read(3);
    if (bits.read(1) != 0) cascade[c] |= bits.read(5) << 3;
  }
  for (std::uint32_t c = 0; c < classifications; ++c) {
    for (std::uint32_t k = 0; k < 8; ++k) {
      if ((cascade[c] >> k & 1) != 0 && bits.read(8) >= codebooks) {
        why = "a residue names a codebook that does not exist";
        return false;
      }
    }
  }
  return true;
}

bool checkMapping(Bits& bits, std::uint32_t channels, std::uint32_t floors, std::uint32_t residues,
                  const char*& why) {
  if (bits.read(16) != 0) {
    why = "a mapping has an unknown type";
    return false;
  }
  // The submap count is 1 unless flagged, and then 4 bits plus one.
  const std::uint32_t submaps = bits.read(1) != 0 ? bits.read(4) + 1 : 1;
  if (submaps > kMaxSubmaps) {
    why = "a mapping has more submaps than the decoder holds";
    return false;
  }
  if (bits.read(1) != 0) {
    const std::uint32_t steps = bits.read(8) + 1;
    if (steps > channels) {
      why = "a mapping couples more channels than the stream has";
      return false;
    }
    for (std::uint32_t i = 0; i < steps; ++i) {
      // Channel numbers take ilog(channels - 1) bits: with 2 channels, 1 bit each. With 1 channel
      // they take 0 bits, so both read 0 and the step is refused as coupling a channel with
      // itself.
      const std::uint32_t magnitude = bits.read(ilog(channels - 1));
      const std::uint32_t angle = bits.read(ilog(channels - 1));
      if (magnitude >= channels || angle >= channels || magnitude == angle) {
        why = "a mapping couples channels that do not exist";
        return false;
      }
    }
  }
  if (bits.read(2) != 0) {
    why = "a mapping's reserved field is set";
    return false;
  }
  // Each channel names its submap only when there is more than one.
  if (submaps > 1) {
    for (std::uint32_t i = 0; i < channels; ++i) {
      if (bits.read(4) >= submaps) {
        why = "a mapping names a submap that does not exist";
        return false;
      }
    }
  }
  for (std::uint32_t i = 0; i < submaps; ++i) {
    // An 8-bit field the check skips, then the floor and residue indices.
    bits.read(8);
    const std::uint32_t floor = bits.read(8);
    if (floor >= floors || bits.read(8) >= residues) {
      why = "a mapping names a floor or residue that does not exist";
      return false;
    }
  }
  return true;
}

bool checkSetup(const std::vector<std::uint8_t>& packet, std::uint32_t channels, const char*& why) {
  if (!isHeader(packet, 5)) {
    why = "the setup header is missing";
    return false;
  }
  Bits bits(packet);
  const auto cutShort = [&] {
    why = "the setup header is cut short";
    return false;
  };
  // Every count is stored as one less than its value.
  const std::uint32_t codebooks = bits.read(8) + 1;
  for (std::uint32_t i = 0; i < codebooks; ++i) {
    if (!checkCodebook(bits, why)) return false;
    // A cut packet is caught after each codebook; later parts rely on the final check, since reads
    // past the end only give zeros.
    if (bits.over) return cutShort();
  }
  const std::uint32_t times = bits.read(6) + 1;
  for (std::uint32_t i = 0; i < times; ++i) {
    // Every time-domain entry must be 0.
    if (bits.read(16) != 0) {
      why = "the setup header has a time transform";
      return false;
    }
  }
  const std::uint32_t floors = bits.read(6) + 1;
  for (std::uint32_t i = 0; i < floors; ++i) {
    if (!checkFloor(bits, codebooks, why)) return false;
  }
  const std::uint32_t residues = bits.read(6) + 1;
  for (std::uint32_t i = 0; i < residues; ++i) {
    if (!checkResidue(bits, codebooks, why)) return false;
  }
  const std::uint32_t mappings = bits.read(6) + 1;
  for (std::uint32_t i = 0; i < mappings; ++i) {
    if (!checkMapping(bits, channels, floors, residues, why)) return false;
  }
  const std::uint32_t modes = bits.read(6) + 1;
  for (std::uint32_t i = 0; i < modes; ++i) {
    // The block flag, then the window type and transform type, both 0, then the mapping index.
    bits.read(1);
    if (bits.read(16) != 0 || bits.read(16) != 0 || bits.read(8) >= mappings) {
      why = "a mode is unknown or names a mapping that does not exist";
      return false;
    }
  }
  if (bits.over) return cutShort();
  return true;
}

}  // namespace

bool checkVorbisHeaders(const std::uint8_t* data, std::int32_t size, const char** reason) {
  const char* why = nullptr;
  const bool ok = [&] {
    if (data == nullptr || size <= 0) {
      why = "empty file";
      return false;
    }
    Packets packets(data, size);
    std::vector<std::uint8_t> packet;
    if (!packets.identification(packet, why)) return false;
    // The packet holds 30 bytes, so the version at offset 7 and the channel count at offset 11 are
    // within it.
    if (!isHeader(packet, 1) || readLe32(packet.data() + 7) != 0) {
      why = "not a Vorbis identification header";
      return false;
    }
    const std::uint32_t channels = packet[11];
    if (channels == 0 || channels > kMaxChannels) {
      why = "channel count out of range";
      return false;
    }
    // The comment header starts on the second page. The setup packet may follow on that same page,
    // or on a new one once that page's segments run out.
    if (!packets.next(packet, true, why) || !checkComments(packet, why)) return false;
    return packets.next(packet, false, why) && checkSetup(packet, channels, why);
  }();
  // The reason is stored on success too, where it is null.
  if (reason != nullptr) *reason = why;
  return ok;
}

}  // namespace Jy

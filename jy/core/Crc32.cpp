/*
 * Computes the reflected CRC-32 of byte blocks, using lookup tables built at compile time from the
 * written-out byte table. crc32Kernel takes a block in four stages: single bytes until the pointer
 * is 8-aligned, then 1536-byte runs split into three 512-byte lanes that are merged through
 * laneShift, then 16-byte steps through sixteen slicing tables, then single bytes for the rest.
 * crc32 presets the register to all ones and complements the result. crc32b reaches the same value
 * using only the single-byte step.
 */
#include "jy/core/Crc32.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Jy {

// The static_assert below recomputes every entry from the polynomial, so an edited value fails the
// build.
constexpr unsigned int crc32Table[256] = {
    0x00000000u, 0x77073096u, 0xEE0E612Cu, 0x990951BAu, 0x076DC419u, 0x706AF48Fu, 0xE963A535u, 0x9E6495A3u,
    0x0EDB8832u, 0x79DCB8A4u, 0xE0D5E91Eu, 0x97D2D988u, 0x09B64C2Bu, 0x7EB17CBDu, 0xE7B82D07u, 0x90BF1D91u,
    0x1DB71064u, 0x6AB020F2u, 0xF3B97148u, 0x84BE41DEu, 0x1ADAD47Du, 0x6DDDE4EBu, 0xF4D4B551u, 0x83D385C7u,
    0x136C9856u, 0x646BA8C0u, 0xFD62F97Au, 0x8A65C9ECu, 0x14015C4Fu, 0x63066CD9u, 0xFA0F3D63u, 0x8D080DF5u,
    0x3B6E20C8u, 0x4C69105Eu, 0xD56041E4u, 0xA2677172u, 0x3C03E4D1u, 0x4B04D447u, 0xD20D85FDu, 0xA50AB56Bu,
    0x35B5A8FAu, 0x42B2986Cu, 0xDBBBC9D6u, 0xACBCF940u, 0x32D86CE3u, 0x45DF5C75u, 0xDCD60DCFu, 0xABD13D59u,
    0x26D930ACu, 0x51DE003Au, 0xC8D75180u, 0xBFD06116u, 0x21B4F4B5u, 0x56B3C423u, 0xCFBA9599u, 0xB8BDA50Fu,
    0x2802B89Eu, 0x5F058808u, 0xC60CD9B2u, 0xB10BE924u, 0x2F6F7C87u, 0x58684C11u, 0xC1611DABu, 0xB6662D3Du,
    0x76DC4190u, 0x01DB7106u, 0x98D220BCu, 0xEFD5102Au, 0x71B18589u, 0x06B6B51Fu, 0x9FBFE4A5u, 0xE8B8D433u,
    0x7807C9A2u, 0x0F00F934u, 0x9609A88Eu, 0xE10E9818u, 0x7F6A0DBBu, 0x086D3D2Du, 0x91646C97u, 0xE6635C01u,
    0x6B6B51F4u, 0x1C6C6162u, 0x856530D8u, 0xF262004Eu, 0x6C0695EDu, 0x1B01A57Bu, 0x8208F4C1u, 0xF50FC457u,
    0x65B0D9C6u, 0x12B7E950u, 0x8BBEB8EAu, 0xFCB9887Cu, 0x62DD1DDFu, 0x15DA2D49u, 0x8CD37CF3u, 0xFBD44C65u,
    0x4DB26158u, 0x3AB551CEu, 0xA3BC0074u, 0xD4BB30E2u, 0x4ADFA541u, 0x3DD895D7u, 0xA4D1C46Du, 0xD3D6F4FBu,
    0x4369E96Au, 0x346ED9FCu, 0xAD678846u, 0xDA60B8D0u, 0x44042D73u, 0x33031DE5u, 0xAA0A4C5Fu, 0xDD0D7CC9u,
    0x5005713Cu, 0x270241AAu, 0xBE0B1010u, 0xC90C2086u, 0x5768B525u, 0x206F85B3u, 0xB966D409u, 0xCE61E49Fu,
    0x5EDEF90Eu, 0x29D9C998u, 0xB0D09822u, 0xC7D7A8B4u, 0x59B33D17u, 0x2EB40D81u, 0xB7BD5C3Bu, 0xC0BA6CADu,
    0xEDB88320u, 0x9ABFB3B6u, 0x03B6E20Cu, 0x74B1D29Au, 0xEAD54739u, 0x9DD277AFu, 0x04DB2615u, 0x73DC1683u,
    0xE3630B12u, 0x94643B84u, 0x0D6D6A3Eu, 0x7A6A5AA8u, 0xE40ECF0Bu, 0x9309FF9Du, 0x0A00AE27u, 0x7D079EB1u,
    0xF00F9344u, 0x8708A3D2u, 0x1E01F268u, 0x6906C2FEu, 0xF762575Du, 0x806567CBu, 0x196C3671u, 0x6E6B06E7u,
    0xFED41B76u, 0x89D32BE0u, 0x10DA7A5Au, 0x67DD4ACCu, 0xF9B9DF6Fu, 0x8EBEEFF9u, 0x17B7BE43u, 0x60B08ED5u,
    0xD6D6A3E8u, 0xA1D1937Eu, 0x38D8C2C4u, 0x4FDFF252u, 0xD1BB67F1u, 0xA6BC5767u, 0x3FB506DDu, 0x48B2364Bu,
    0xD80D2BDAu, 0xAF0A1B4Cu, 0x36034AF6u, 0x41047A60u, 0xDF60EFC3u, 0xA867DF55u, 0x316E8EEFu, 0x4669BE79u,
    0xCB61B38Cu, 0xBC66831Au, 0x256FD2A0u, 0x5268E236u, 0xCC0C7795u, 0xBB0B4703u, 0x220216B9u, 0x5505262Fu,
    0xC5BA3BBEu, 0xB2BD0B28u, 0x2BB45A92u, 0x5CB36A04u, 0xC2D7FFA7u, 0xB5D0CF31u, 0x2CD99E8Bu, 0x5BDEAE1Du,
    0x9B64C2B0u, 0xEC63F226u, 0x756AA39Cu, 0x026D930Au, 0x9C0906A9u, 0xEB0E363Fu, 0x72076785u, 0x05005713u,
    0x95BF4A82u, 0xE2B87A14u, 0x7BB12BAEu, 0x0CB61B38u, 0x92D28E9Bu, 0xE5D5BE0Du, 0x7CDCEFB7u, 0x0BDBDF21u,
    0x86D3D2D4u, 0xF1D4E242u, 0x68DDB3F8u, 0x1FDA836Eu, 0x81BE16CDu, 0xF6B9265Bu, 0x6FB077E1u, 0x18B74777u,
    0x88085AE6u, 0xFF0F6A70u, 0x66063BCAu, 0x11010B5Cu, 0x8F659EFFu, 0xF862AE69u, 0x616BFFD3u, 0x166CCF45u,
    0xA00AE278u, 0xD70DD2EEu, 0x4E048354u, 0x3903B3C2u, 0xA7672661u, 0xD06016F7u, 0x4969474Du, 0x3E6E77DBu,
    0xAED16A4Au, 0xD9D65ADCu, 0x40DF0B66u, 0x37D83BF0u, 0xA9BCAE53u, 0xDEBB9EC5u, 0x47B2CF7Fu, 0x30B5FFE9u,
    0xBDBDF21Cu, 0xCABAC28Au, 0x53B39330u, 0x24B4A3A6u, 0xBAD03605u, 0xCDD70693u, 0x54DE5729u, 0x23D967BFu,
    0xB3667A2Eu, 0xC4614AB8u, 0x5D681B02u, 0x2A6F2B94u, 0xB40BBE37u, 0xC30C8EA1u, 0x5A05DF1Bu, 0x2D02EF8Du,
};

namespace {

// Slicing-by-16: table k advances the register over a byte followed by k zero
// bytes, so sixteen independent lookups consume sixteen bytes per step.
constexpr int sliceCount = 16;

struct SliceTables {
  unsigned int t[sliceCount][256];
};

// Row 0 is the byte table. Row k carries row k-1 one zero byte further. A zero byte adds nothing
// to the index, so row k is byte i followed by k zero bytes, starting from register 0.
constexpr SliceTables makeSliceTables() {
  SliceTables s{};
  for (int i = 0; i < 256; ++i) s.t[0][i] = crc32Table[i];
  for (int k = 1; k < sliceCount; ++k) {
    for (int i = 0; i < 256; ++i) {
      const unsigned int c = s.t[k - 1][i];
      s.t[k][i] = crc32Table[c & 0xFFu] ^ (c >> 8);
    }
  }
  return s;
}

// Sixteen tables of 256 four-byte entries, 16 KiB of read-only data.
constexpr SliceTables slices = makeSliceTables();

// The written-out table must be the polynomial's own.
constexpr bool tableMatchesPolynomial() {
  for (unsigned int i = 0; i < 256; ++i) {
    unsigned int c = i;
    // Eight right shifts per byte, XOR-ing in the reflected polynomial whenever the bit shifted
    // out is 1.
    for (int k = 0; k < 8; ++k) c = (c & 1u) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    if (crc32Table[i] != c) return false;
  }
  return true;
}
static_assert(tableMatchesPolynomial());

// Reads four bytes as a little-endian word whatever the host order (big-endian hosts swap), so
// byte 0 always lands in the low eight bits that the tables index first.
inline std::uint32_t load32le(const unsigned char* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  if constexpr (std::endian::native == std::endian::big) {
    v = (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
  }
  return v;
}

// One byte of the plain table algorithm, used for the alignment head, the tail and crc32b.
inline unsigned int step(unsigned int crc, unsigned char x) {
  return crc32Table[(crc ^ x) & 0xFFu] ^ (crc >> 8);
}

// Eight bytes through the first eight slicing tables.
inline unsigned int slice8(unsigned int crc, const unsigned char* p) {
  const auto& t = slices.t;
  // The register is XOR-ed into the first four bytes only. Byte 0 has seven bytes after it, so it
  // goes through t[7]; the last byte goes through t[0].
  const std::uint32_t lo = load32le(p) ^ crc;
  const std::uint32_t hi = load32le(p + 4);
  return t[7][lo & 0xFFu] ^ t[6][(lo >> 8) & 0xFFu] ^ t[5][(lo >> 16) & 0xFFu] ^ t[4][lo >> 24] ^
         t[3][hi & 0xFFu] ^ t[2][(hi >> 8) & 0xFFu] ^ t[1][(hi >> 16) & 0xFFu] ^ t[0][hi >> 24];
}

// Long runs are cut into three lanes whose registers advance independently,
// so the table lookups of one lane overlap the others' instead of waiting on
// a single chain. The register is affine in its start value: the CRC of
// A then B from r is zeros(|B|) applied to the CRC of A from r, XOR the CRC
// of B from 0; `laneShift` is that zeros step for one lane, byte by byte.
constexpr std::size_t laneBytes = 512;
// makeLaneShift crosses a lane 16 bytes at a time and the lane loop 8 at a time, so both must
// divide it.
static_assert(laneBytes % 16 == 0);

struct LaneShift {
  unsigned int t[4][256];
};

constexpr LaneShift makeLaneShift() {
  LaneShift z{};
  for (int k = 0; k < 4; ++k) {
    for (unsigned int v = 0; v < 256; ++v) {
      // Sixteen zero bytes at a time through the slicing tables.
      const auto& t = slices.t;
      // The zeros step is linear over XOR, so each register byte is carried separately: entry
      // [k][v] is byte v at position k after 32 steps of 16 zero bytes. With no data, the tables
      // for the later words give 0, so only t[15] to t[12] remain.
      unsigned int r = v << (8 * k);
      for (std::size_t i = 0; i < laneBytes; i += 16) {
        r = t[15][r & 0xFFu] ^ t[14][(r >> 8) & 0xFFu] ^ t[13][(r >> 16) & 0xFFu] ^ t[12][r >> 24];
      }
      z.t[k][v] = r;
    }
  }
  return z;
}

constexpr LaneShift laneShift = makeLaneShift();

inline unsigned int shiftOverLane(unsigned int r) {
  return laneShift.t[0][r & 0xFFu] ^ laneShift.t[1][(r >> 8) & 0xFFu] ^ laneShift.t[2][(r >> 16) & 0xFFu] ^
         laneShift.t[3][r >> 24];
}

}  // namespace

unsigned int crc32Kernel(const void* data, int n, unsigned int crc) {
  // Rejecting 0 and negatives before the size_t cast keeps a negative count from becoming a huge
  // length.
  if (n <= 0) return crc;
  const auto* p = static_cast<const unsigned char*>(data);
  std::size_t left = static_cast<std::size_t>(n);

  // Single bytes up to an 8-byte boundary, so the word loads below are aligned.
  while (left > 0 && (reinterpret_cast<std::uintptr_t>(p) & 7u) != 0) {
    crc = step(crc, *p++);
    --left;
  }
  // Only runs of 1536 bytes or more use the lanes. Lane a continues from crc while b and c start
  // from 0; each takes 64 slice8 steps.
  while (left >= 3 * laneBytes) {
    unsigned int a = crc;
    unsigned int b = 0;
    unsigned int c = 0;
    for (std::size_t i = 0; i < laneBytes; i += 8) {
      a = slice8(a, p + i);
      b = slice8(b, p + laneBytes + i);
      c = slice8(c, p + 2 * laneBytes + i);
    }
    // shiftOverLane(a) ^ b is the register over the first 1024 bytes. One more shift, then XOR
    // with c, gives all 1536 bytes, the same as one register run straight through.
    crc = shiftOverLane(shiftOverLane(a) ^ b) ^ c;
    p += 3 * laneBytes;
    left -= 3 * laneBytes;
  }
  const auto& t = slices.t;
  // The register is folded into the first word. Each of the 16 bytes indexes the table for the
  // count of bytes after it: 15 for the first, down to 0 for the last.
  while (left >= 16) {
    const std::uint32_t w0 = load32le(p) ^ crc;
    const std::uint32_t w1 = load32le(p + 4);
    const std::uint32_t w2 = load32le(p + 8);
    const std::uint32_t w3 = load32le(p + 12);
    crc = t[15][w0 & 0xFFu] ^ t[14][(w0 >> 8) & 0xFFu] ^ t[13][(w0 >> 16) & 0xFFu] ^ t[12][w0 >> 24] ^
          t[11][w1 & 0xFFu] ^ t[10][(w1 >> 8) & 0xFFu] ^ t[9][(w1 >> 16) & 0xFFu] ^ t[8][w1 >> 24] ^
          t[7][w2 & 0xFFu] ^ t[6][(w2 >> 8) & 0xFFu] ^ t[5][(w2 >> 16) & 0xFFu] ^ t[4][w2 >> 24] ^
          t[3][w3 & 0xFFu] ^ t[2][(w3 >> 8) & 0xFFu] ^ t[1][(w3 >> 16) & 0xFFu] ^ t[0][w3 >> 24];
    p += 16;
    left -= 16;
  }
  // At most 15 bytes remain here.
  while (left > 0) {
    crc = step(crc, *p++);
    --left;
  }
  return crc;
}

// For n below 1 the kernel returns the preset unchanged, and its complement is 0.
unsigned int crc32(const void* data, int n) { return ~crc32Kernel(data, n, 0xFFFFFFFFu); }

unsigned int crc32b(const void* data, int n) {
  // Answers 0 directly, the same value crc32 reaches through the complement.
  if (n <= 0) return 0;
  const auto* p = static_cast<const unsigned char*>(data);
  unsigned int crc = 0xFFFFFFFFu;
  for (int i = 0; i < n; ++i) crc = step(crc, p[i]);
  return ~crc;
}

}  // namespace Jy

/*
 * Encodes byte ranges for the jyz block methods. Method 1 is flag-byte groups of literals and
 * 2-byte matches, and method 4 is counted groups of literals and 16-bit match tokens. Methods 3
 * and 2 are Huffman-coded token streams, preceded by a run-length-coded description of their code
 * lengths. Each method finds matches with an LzMatchFinder, which is fed every position it covers
 * plus earlier bytes inside the window, and turns them into tokens. The Huffman methods count
 * symbol frequencies over all tokens before building codes, so the whole range is tokenised before
 * the first bit is written through BitWriter.
 */
#include "tools/jyz/JyzBlockEncoders.h"

#include <algorithm>

#include "jy/io/JyzFormat.h"
#include "tools/jyz/BitWriter.h"
#include "tools/jyz/HuffmanCodeBuilder.h"
#include "tools/jyz/LzMatchFinder.h"

namespace JyTool {

using namespace Jy::JyzFormat;

namespace {

// A field of extra bits after a code.
struct Extra {
  std::uint32_t value = 0;
  // 0 writes nothing, so a symbol without extras carries value 0 and bits 0.
  int bits = 0;
};

// One symbol of a Huffman-coded token stream with the extra bits behind it.
struct CodedSymbol {
  // Index into the lengths and codes of the Code that writes it.
  std::int32_t symbol;
  Extra extra;
};

// A literal/length symbol and, for a match, its distance symbol.
struct HuffmanToken {
  CodedSymbol literalOrLength;
  // When false, `distance` is ignored by every writer and counter.
  bool hasDistance = false;
  CodedSymbol distance{0, {}};
};

// Run-length codes of a list of code lengths. `repeatsLastNonzero` picks the
// meaning of symbol 16: the last nonzero length (method 2) or the previous
// length, zeros included (method 3). `last` carries that length across calls.
std::vector<CodedSymbol> runLengthCodes(const std::vector<int>& lengths, bool repeatsLastNonzero, int& last) {
  std::vector<CodedSymbol> codes;
  std::size_t i = 0;
  while (i < lengths.size()) {
    const int value = lengths[i];
    std::size_t run = 1;
    while (i + run < lengths.size() && lengths[i + run] == value) ++run;
    i += run;
    if (value == 0) {
      // Zeros go out as 18 for 11 to 138 (count - 11 in 7 bits), then 17 for 3 to 10 (count - 3 in
      // 3 bits), then single 0s; 145 zeros give 18 with 127, then 17 with 4.
      while (run >= 11) {
        const std::size_t k = std::min<std::size_t>(run, 138);
        codes.push_back({18, {static_cast<std::uint32_t>(k - 11), 7}});
        run -= k;
      }
      if (run >= 3) {
        codes.push_back({17, {static_cast<std::uint32_t>(run - 3), 3}});
        run = 0;
      }
      for (; run > 0; --run) {
        codes.push_back({0, {}});
        // For method 3 a literal 0 becomes the length that a later 16 repeats.
        if (!repeatsLastNonzero) last = 0;
      }
      continue;
    }
    // A nonzero value is sent literally once unless it already equals `last`; 16 then repeats it 3
    // to 6 times (count - 3 in 2 bits). With last 0, eight 5s give 5, 16 with 3, 5.
    if (last != value) {
      codes.push_back({value, {}});
      last = value;
      --run;
    }
    while (run >= 3) {
      const std::size_t k = std::min<std::size_t>(run, 6);
      codes.push_back({16, {static_cast<std::uint32_t>(k - 3), 2}});
      run -= k;
    }
    for (; run > 0; --run) codes.push_back({value, {}});
  }
  return codes;
}

// Lengths and canonical values indexed by symbol; put writes a symbol's code and then its extra
// bits, and cost counts those same bits without writing them.
struct Code {
  std::vector<int> lengths;
  std::vector<std::uint32_t> codes;

  void put(BitWriter& out, const CodedSymbol& s) const {
    const auto at = static_cast<std::size_t>(s.symbol);
    out.put(codes[at], lengths[at]);
    out.put(s.extra.value, s.extra.bits);
  }
  std::size_t cost(const CodedSymbol& s) const {
    return static_cast<std::size_t>(lengths[static_cast<std::size_t>(s.symbol)] + s.extra.bits);
  }
};

enum class Canonical { deflate, longestFirst };

Code makeCode(const std::vector<std::uint32_t>& frequencies, int maxLength, Canonical canonical) {
  Code code;
  code.lengths = huffmanLengths(frequencies, maxLength);
  code.codes = canonical == Canonical::deflate ? deflateCodes(code.lengths) : longestFirstCodes(code.lengths);
  return code;
}

// The code-length code over the run-length symbols of the lengths.
Code codeLengthCode(const std::vector<CodedSymbol>& symbols, Canonical canonical) {
  // The code-length code is capped at 7 bits, so each of its lengths fits the 3-bit field written
  // for it.
  std::vector<std::uint32_t> frequencies(codeLengthSymbols, 0);
  for (const CodedSymbol& s : symbols) ++frequencies[static_cast<std::size_t>(s.symbol)];
  return makeCode(frequencies, 7, canonical);
}

// ---------------------------------------------------------------- method 3 symbols

CodedSymbol m3LengthSymbol(std::int32_t length) {
  // Scans down from the last entry for the largest base not above `length`; the offset from that
  // base goes into nLengthBits[index] extra bits.
  std::int32_t index = m3LengthCodes - 1;
  while (lend[index] > length) --index;
  return {m3FirstLengthSymbol + index,
          {static_cast<std::uint32_t>(length - lend[index]), nLengthBits[index]}};
}

CodedSymbol m3DistanceSymbol(std::int32_t distance) {
  // Same scan over the distance bases; the distance symbol is the index itself.
  std::int32_t index = m3DistanceCodes - 1;
  while (lookd[index] > distance) --index;
  return {index, {static_cast<std::uint32_t>(distance - lookd[index]), nLookBits[index]}};
}

// ---------------------------------------------------------------- method 2 symbols

CodedSymbol t1DistanceSymbol(std::int32_t distance) {
  // The slot is the largest base not above `distance`; the offset's low 3 bits pick one of 8
  // symbols per slot after the recent-distance symbols, the rest going into extra bits. An offset
  // of 21 in slot s gives symbol t1RecentDistances + 8s + 5 and extra value 2.
  std::int32_t slot = t1DistanceSlots - 1;
  while (t1SlotBases[slot] > distance) --slot;
  const std::int32_t offset = distance - t1SlotBases[slot];
  return {t1RecentDistances + slot * 8 + (offset & 7),
          {static_cast<std::uint32_t>(offset >> 3), t1ExtraBits(slot)}};
}

}  // namespace

// ---------------------------------------------------------------- method 1

std::vector<std::uint8_t> encodeRingLz(const std::uint8_t* data, std::int32_t start, std::int32_t end,
                                       bool matches) {
  // Each group of eight items opens with a flag byte whose bit i marks item i as a match; a
  // literal is one byte, and a match is two bytes holding length - m1MinMatch and distance - 1.
  LzMatchFinder finder(data, end);
  // Bytes up to m1MaxDistance before `start` are indexed first, so matches may reach back past the
  // range start.
  finder.insertRange(std::max(0, start - m1MaxDistance), start);
  std::vector<std::uint8_t> out;
  std::size_t flagsAt = 0;
  int item = 0;
  for (std::int32_t pos = start; pos < end; ++item) {
    if (item % 8 == 0) {
      flagsAt = out.size();
      out.push_back(0);
    }
    const LzMatchFinder::Match match =
        matches ? finder.longest(pos, end, m1MaxMatch, m1MaxDistance) : LzMatchFinder::Match{};
    if (match.length >= m1MinMatch) {
      out[flagsAt] = static_cast<std::uint8_t>(out[flagsAt] | 1 << (item % 8));
      // Distance 37 and length m1MinMatch + 2 give d = 36, then bytes 2 | 4 << 4 = 0x42 and 36 >>
      // 4 = 2.
      const std::int32_t d = match.distance - 1;
      out.push_back(static_cast<std::uint8_t>((match.length - m1MinMatch) | (d & 15) << 4));
      out.push_back(static_cast<std::uint8_t>(d >> 4));
      // Every covered position is indexed, so later matches can start inside this one.
      finder.insertRange(pos, pos + match.length);
      pos += match.length;
    } else {
      out.push_back(data[pos]);
      finder.insert(pos);
      ++pos;
    }
  }
  return out;
}

// ---------------------------------------------------------------- method 3

void putWindowHuffmanDescription(BitWriter& out, const std::vector<int>& lengths) {
  // The symbol count in 16 bits, a 3-bit length for each code-length symbol, then the run-length
  // symbols; `previous` starts at 0 anew for each table.
  out.put(static_cast<std::uint32_t>(lengths.size()), 16);
  int previous = 0;
  const std::vector<CodedSymbol> symbols = runLengthCodes(lengths, false, previous);
  const Code code = codeLengthCode(symbols, Canonical::longestFirst);
  for (int length : code.lengths) out.put(static_cast<std::uint32_t>(length), 3);
  for (const CodedSymbol& s : symbols) code.put(out, s);
}

std::vector<std::uint8_t> encodeWindowHuffman(const std::uint8_t* data, std::int32_t start, std::int32_t end,
                                              bool matches, std::int32_t shortMatchDistance) {
  const std::int32_t windowSize = methodLayouts[3].windowSize;
  // Held so that symbol m3FirstShortMatchSymbol - 1 + distance stays below m3MaxSymbols; 0 turns
  // 2-byte matches off.
  shortMatchDistance = std::clamp(shortMatchDistance, 0, m3MaxSymbols - m3FirstShortMatchSymbol);
  LzMatchFinder finder(data, end);
  finder.insertRange(std::max(0, start - windowSize), start);

  // The nearest earlier start of each byte pair, filled up to `pairsFilled`:
  // the nearest 2-byte match without trying every distance in turn.
  const std::int32_t lowest = std::max(0, start - windowSize);
  std::vector<std::int32_t> lastPair;
  // 65536 slots, one per byte pair, built only when 2-byte matches are on; an empty table skips
  // the pair lookup below.
  if (matches && shortMatchDistance > 0) lastPair.assign(std::size_t{1} << 16, -1);
  std::int32_t pairsFilled = lowest;
  // The two bytes at p as one 16-bit index, first byte high.
  const auto pairAt = [data](std::int32_t p) {
    return static_cast<std::size_t>(data[p]) << 8 | static_cast<std::size_t>(data[p + 1]);
  };

  std::vector<HuffmanToken> tokens;
  for (std::int32_t pos = start; pos < end;) {
    LzMatchFinder::Match match;
    if (matches) match = finder.longest(pos, end, 258, windowSize);
    // A match of 3 or more is taken before any 2-byte match is tried.
    if (match.length >= 3) {
      HuffmanToken token{m3LengthSymbol(match.length), true, m3DistanceSymbol(match.distance)};
      tokens.push_back(token);
      finder.insertRange(pos, pos + match.length);
      pos += match.length;
      continue;
    }
    std::int32_t shortDistance = 0;
    if (!lastPair.empty() && pos + 2 <= end) {
      // Positions are entered lazily up to pos - 1, so each slot holds the pair's latest start
      // before pos; pos + 2 <= end keeps data[pos + 1] inside the range.
      for (; pairsFilled < pos; ++pairsFilled) lastPair[pairAt(pairsFilled)] = pairsFilled;
      const std::int32_t nearest = lastPair[pairAt(pos)];
      // nearest >= lowest rejects -1 and starts outside the window; a pair last seen 5 bytes back
      // with a limit of 8 becomes symbol m3FirstShortMatchSymbol + 4.
      if (nearest >= lowest && pos - nearest <= shortMatchDistance) shortDistance = pos - nearest;
    }
    if (shortDistance > 0) {
      tokens.push_back({{m3FirstShortMatchSymbol - 1 + shortDistance, {}}});
      finder.insertRange(pos, pos + 2);
      pos += 2;
      continue;
    }
    tokens.push_back({{data[pos], {}}});
    finder.insert(pos);
    ++pos;
  }

  // The alphabet ends after the last 2-byte-match symbol in use, or at m3FirstShortMatchSymbol
  // when they are off; every token symbol counted below must lie within it.
  const std::size_t literalCount = static_cast<std::size_t>(
      shortMatchDistance > 0 ? m3FirstShortMatchSymbol + shortMatchDistance : m3FirstShortMatchSymbol);
  std::vector<std::uint32_t> literalFrequencies(literalCount, 0);
  std::vector<std::uint32_t> distanceFrequencies(m3DistanceCodes, 0);
  for (const HuffmanToken& t : tokens) {
    ++literalFrequencies[static_cast<std::size_t>(t.literalOrLength.symbol)];
    if (t.hasDistance) ++distanceFrequencies[static_cast<std::size_t>(t.distance.symbol)];
  }
  const Code literals = makeCode(literalFrequencies, 15, Canonical::longestFirst);
  const Code distances = makeCode(distanceFrequencies, 15, Canonical::longestFirst);

  BitWriter out;
  // The literal description, then the distance description, then the tokens, each match followed
  // by its distance.
  putWindowHuffmanDescription(out, literals.lengths);
  putWindowHuffmanDescription(out, distances.lengths);
  for (const HuffmanToken& t : tokens) {
    literals.put(out, t.literalOrLength);
    if (t.hasDistance) distances.put(out, t.distance);
  }
  return out.take();
}

// ---------------------------------------------------------------- method 2

namespace {

// One method 2 sub-block planned in full before anything is written, so its bit count can decide
// between stored and compressed.
struct T1SubBlock {
  std::vector<HuffmanToken> tokens;
  Code codeLengths;
  std::vector<CodedSymbol> lengthSymbols;
  Code literals;
  Code distances;
  std::size_t bits = 0;  // after the sub-block header
};

T1SubBlock compressT1(const std::uint8_t* data, std::int32_t start, std::int32_t end, LzMatchFinder& finder,
                      bool matches) {
  T1SubBlock sub;
  // At most a token a byte: no regrowth while the tokens are gathered.
  sub.tokens.reserve(static_cast<std::size_t>(end > start ? end - start : 0));
  // The recent-distance list restarts at all 1 for each sub-block.
  std::int32_t recent[t1RecentDistances] = {1, 1, 1, 1};
  for (std::int32_t pos = start; pos < end;) {
    std::int32_t repIndex = -1;
    std::int32_t repLength = 0;
    LzMatchFinder::Match match;
    if (matches) {
      for (std::int32_t u = 0; u < t1RecentDistances; ++u) {
        // How far each recent distance would match here; the longest becomes the repeat candidate.
        const std::int32_t n = finder.matchLength(pos, recent[u], end, t1MaxMatch);
        if (n > repLength) {
          repLength = n;
          repIndex = u;
        }
      }
      match = finder.longest(pos, end, t1MaxMatch, t1MaxDistance);
    }
    std::int32_t length = 0;
    std::int32_t distance = 0;
    // A new match must reach 3 and beat the best repeat by more than one byte, as a repeat symbol
    // has no extra bits; a repeat of 4 needs a new match of 6.
    if (match.length >= 3 && match.length > repLength + 1) {
      length = match.length;
      distance = match.distance;
    } else if (repLength >= t1MinMatch) {
      length = repLength;
      distance = recent[repIndex];
    }
    if (length == 0) {
      sub.tokens.push_back({{data[pos], {}}});
      finder.insert(pos);
      ++pos;
      continue;
    }
    // The distance symbol, and the recent list as the reader keeps it.
    CodedSymbol distanceSymbol{-1, {}};
    // A listed distance is sent as its index and moved to the front, the entries before it
    // shifting down, so {a, b, c, d} with c becomes {c, a, b, d}.
    for (std::int32_t u = 0; u < t1RecentDistances; ++u) {
      if (recent[u] == distance) {
        distanceSymbol = {u, {}};
        for (std::int32_t k = u; k > 0; --k) recent[k] = recent[k - 1];
        break;
      }
    }
    if (distanceSymbol.symbol < 0) {
      distanceSymbol = t1DistanceSymbol(distance);
      // A new distance drops the last entry, and all the others shift down for it.
      for (std::int32_t k = t1RecentDistances - 1; k > 0; --k) recent[k] = recent[k - 1];
    }
    recent[0] = distance;
    // Length t1MinMatch maps to symbol 256, just after the 256 byte literals.
    sub.tokens.push_back({{256 - t1MinMatch + length, {}}, true, distanceSymbol});
    finder.insertRange(pos, pos + length);
    pos += length;
  }

  std::vector<std::uint32_t> literalFrequencies(t1LiteralLengthSymbols, 0);
  std::vector<std::uint32_t> distanceFrequencies(t1DistanceSymbols, 0);
  for (const HuffmanToken& t : sub.tokens) {
    ++literalFrequencies[static_cast<std::size_t>(t.literalOrLength.symbol)];
    if (t.hasDistance) ++distanceFrequencies[static_cast<std::size_t>(t.distance.symbol)];
  }
  sub.literals = makeCode(literalFrequencies, 15, Canonical::deflate);
  sub.distances = makeCode(distanceFrequencies, 15, Canonical::deflate);
  // Shared by both tables, as their run-length symbols form one sequence.
  int lastNonzero = 0;
  sub.lengthSymbols = runLengthCodes(sub.literals.lengths, true, lastNonzero);
  const std::vector<CodedSymbol> distanceLengthSymbols =
      runLengthCodes(sub.distances.lengths, true, lastNonzero);
  sub.lengthSymbols.insert(sub.lengthSymbols.end(), distanceLengthSymbols.begin(),
                           distanceLengthSymbols.end());
  sub.codeLengths = codeLengthCode(sub.lengthSymbols, Canonical::deflate);

  // Counts the 3-bit length of each code-length symbol, every run-length symbol and every token
  // with its extras.
  sub.bits = 3 * codeLengthSymbols;
  for (const CodedSymbol& s : sub.lengthSymbols) sub.bits += sub.codeLengths.cost(s);
  for (const HuffmanToken& t : sub.tokens) {
    sub.bits += sub.literals.cost(t.literalOrLength);
    if (t.hasDistance) sub.bits += sub.distances.cost(t.distance);
  }
  return sub;
}

}  // namespace

// Both tables run-length coded as one sequence sharing lastNonzero, a deflate-order code-length
// code, its 3-bit lengths, then the symbols.
void putT1CodeLengths(BitWriter& out, const std::vector<int>& literalLengths,
                      const std::vector<int>& distanceLengths) {
  int lastNonzero = 0;
  std::vector<CodedSymbol> symbols = runLengthCodes(literalLengths, true, lastNonzero);
  const std::vector<CodedSymbol> distanceSymbols = runLengthCodes(distanceLengths, true, lastNonzero);
  symbols.insert(symbols.end(), distanceSymbols.begin(), distanceSymbols.end());
  const Code code = codeLengthCode(symbols, Canonical::deflate);
  for (int length : code.lengths) out.put(static_cast<std::uint32_t>(length), 3);
  for (const CodedSymbol& s : symbols) code.put(out, s);
}

void putT1Header(BitWriter& out, std::int32_t length, bool compressed) {
  // A multiple of t1ShortLengthUnit up to 512 units takes flag 0 and units - 1 in 9 bits, so a
  // length of 2 units writes 1; any other length takes flag 1 and 24 bits. One compressed bit
  // follows.
  if (length % t1ShortLengthUnit == 0 && length / t1ShortLengthUnit <= 512) {
    out.put(0, 1);
    out.put(static_cast<std::uint32_t>(length / t1ShortLengthUnit - 1), 9);
  } else {
    out.put(1, 1);
    out.put(static_cast<std::uint32_t>(length), 24);
  }
  out.put(compressed ? 1 : 0, 1);
}

std::vector<std::uint8_t> encodeT1(const std::uint8_t* data, std::int32_t n, const T1Options& options) {
  // One finder serves all sub-blocks, so matches can reach into earlier ones.
  LzMatchFinder finder(data, n);
  BitWriter out;
  // A subBlockSize of 0, below 0, or at least n gives a single sub-block of n bytes.
  const std::int32_t step = options.subBlockSize > 0 && options.subBlockSize < n ? options.subBlockSize : n;
  int index = 0;
  for (std::int32_t start = 0; start < n; start += step, ++index) {
    const std::int32_t end = std::min(n, start + step);
    const std::int32_t length = end - start;
    bool compressed;
    switch (options.subBlocks) {
      case T1Options::SubBlocks::compressed:
        compressed = true;
        break;
      case T1Options::SubBlocks::stored:
        compressed = false;
        break;
      case T1Options::SubBlocks::alternate:
        compressed = index % 2 == 0;
        break;
      default:
        compressed = true;
        break;
    }
    if (!compressed) {
      putT1Header(out, length, false);
      out.putBytes(data + start, static_cast<std::size_t>(length));
      // Stored bytes are still indexed, so later compressed sub-blocks can match against them.
      finder.insertRange(start, end);
      continue;
    }
    const T1SubBlock sub = compressT1(data, start, end, finder, options.matches);
    // Stored costs at most 7 bits of padding besides the bytes themselves.
    if (options.subBlocks == T1Options::SubBlocks::automatic &&
        sub.bits > static_cast<std::size_t>(length) * 8 + 7) {
      // compressT1 has already indexed these bytes, so this stored fallback needs no insertRange.
      putT1Header(out, length, false);
      out.putBytes(data + start, static_cast<std::size_t>(length));
      continue;
    }
    putT1Header(out, length, true);
    // Written in the order the costs were counted: code-length lengths, run-length symbols, then
    // tokens.
    for (int l : sub.codeLengths.lengths) out.put(static_cast<std::uint32_t>(l), 3);
    for (const CodedSymbol& s : sub.lengthSymbols) sub.codeLengths.put(out, s);
    for (const HuffmanToken& t : sub.tokens) {
      sub.literals.put(out, t.literalOrLength);
      if (t.hasDistance) sub.distances.put(out, t.distance);
    }
  }
  return out.take();
}

// ---------------------------------------------------------------- method 4

namespace {

void putT2Stored(std::vector<std::uint8_t>& out, const std::uint8_t* data, std::int32_t n) {
  // Chunks of up to t2MaxCount + 1 bytes, each led by length - 1 in two little-endian bytes; n of
  // 0 writes nothing.
  for (std::int32_t start = 0; start < n; start += t2MaxCount + 1) {
    const std::int32_t length = std::min(n - start, t2MaxCount + 1);
    out.push_back(static_cast<std::uint8_t>((length - 1) & 0xFF));
    out.push_back(static_cast<std::uint8_t>((length - 1) >> 8));
    out.insert(out.end(), data + start, data + start + length);
  }
}

std::vector<std::uint8_t> t2Stored(const std::uint8_t* data, std::int32_t n) {
  std::vector<std::uint8_t> out;
  putT2Stored(out, data, n);
  return out;
}

std::vector<std::uint8_t> t2Tokens(const std::uint8_t* data, std::int32_t n, std::int32_t kind,
                                   bool matches) {
  const std::int32_t width = t2FieldWidth(kind);
  const std::int32_t scale = t2Scale(kind);
  // A token gives `width` bits to distance / scale - 1 and the rest to length - t2MinMatch; width
  // 12 and scale 1 allow lengths up to t2MinMatch + 15 and distances up to 4096.
  const std::int32_t maxLength = (1 << (16 - width)) - 1 + t2MinMatch;
  const std::int32_t maxDistance = (1 << width) * scale;

  struct Token {
    std::int32_t length;  // 0: a literal
    std::int32_t distanceOrByte;
  };
  std::vector<Token> tokens;
  LzMatchFinder finder(data, n);
  for (std::int32_t pos = 0; pos < n;) {
    LzMatchFinder::Match match;
    if (matches) match = finder.longest(pos, n, maxLength, maxDistance, scale);
    if (match.length >= t2MinMatch) {
      tokens.push_back({match.length, match.distance});
      finder.insertRange(pos, pos + match.length);
      pos += match.length;
    } else {
      tokens.push_back({0, data[pos]});
      finder.insert(pos);
      ++pos;
    }
  }

  std::vector<std::uint8_t> out;
  for (std::size_t first = 0; first < tokens.size(); first += t2MaxCount) {
    const std::size_t count = std::min<std::size_t>(t2MaxCount, tokens.size() - first);
    out.push_back(static_cast<std::uint8_t>(count & 0xFF));
    // The header holds the token count in 12 bits and the kind in the top 4, followed by flag
    // bytes per eight tokens, as in method 1.
    out.push_back(static_cast<std::uint8_t>(count >> 8 | static_cast<std::size_t>(kind) << 4));
    std::size_t flagsAt = 0;
    for (std::size_t i = 0; i < count; ++i) {
      if (i % 8 == 0) {
        flagsAt = out.size();
        out.push_back(0);
      }
      const Token& t = tokens[first + i];
      if (t.length == 0) {
        out.push_back(static_cast<std::uint8_t>(t.distanceOrByte));
        continue;
      }
      out[flagsAt] = static_cast<std::uint8_t>(out[flagsAt] | 1 << (i % 8));
      // Distance 8, scale 2, width 12 and length t2MinMatch + 3 give v = 3 | 3 << 12 = 0x3003,
      // written as 0x03, 0x30.
      const std::uint32_t v = static_cast<std::uint32_t>(t.distanceOrByte / scale - 1) |
                              static_cast<std::uint32_t>(t.length - t2MinMatch) << width;
      out.push_back(static_cast<std::uint8_t>(v & 0xFF));
      out.push_back(static_cast<std::uint8_t>(v >> 8));
    }
  }
  return out;
}

}  // namespace

std::vector<std::uint8_t> encodeT2(const std::uint8_t* data, std::int32_t n, std::int32_t tokenKind,
                                   bool matches, std::int32_t maxBody) {
  std::vector<std::uint8_t> best;
  // A positive kind is used as given; 0 tries stored and kinds 1, 4, 7, 10, 13, keeping the
  // smallest with stored winning ties; a negative kind gives stored only.
  if (tokenKind > 0) {
    best = t2Tokens(data, n, tokenKind, matches);
  } else {
    best = t2Stored(data, n);
    if (tokenKind == 0) {
      for (std::int32_t kind : {1, 4, 7, 10, 13}) {
        std::vector<std::uint8_t> candidate = t2Tokens(data, n, kind, matches);
        if (candidate.size() < best.size()) best = std::move(candidate);
      }
    }
  }
  // Any result over maxBody falls back to stored.
  if (static_cast<std::int64_t>(best.size()) > maxBody) best = t2Stored(data, n);
  return best;
}

}  // namespace JyTool

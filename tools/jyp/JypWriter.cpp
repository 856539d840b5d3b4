/*
 * Builds a package archive in memory in three phases. First each entry's stored bytes, flag byte
 * and size are fixed. Then the table records are laid out with zero placeholders for the data
 * offsets. Last, once the table length fixes where the data begins, those placeholders are
 * patched. The header carries the table length and, from version 2 on, check words and a CRC-32 of
 * the table before scrambling. Version 3 also scrambles the table, stores a 64-bit total size and
 * writes a SHA-256 fingerprint computed over the finished bytes.
 */
#include "tools/jyp/JypWriter.h"

#include <openssl/sha.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <limits>

#include "jy/io/EngineFileHeader.h"
#include "jy/io/JypFormat.h"
#include "tools/jyz/JyzWriter.h"

namespace JypTool {

namespace {

namespace F = Jy::JypFormat;

void putU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  // Little-endian, so 0x11223344 becomes 44 33 22 11.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void setU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
  // Overwrites four bytes that already exist at at.
  for (int i = 0; i < 4; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

void padTo4(std::vector<std::uint8_t>& out) {
  while (out.size() % 4 != 0) out.push_back(0);
}

}  // namespace

bool writeJyp(const std::vector<Entry>& entries, const Options& options, std::vector<std::uint8_t>& out,
              std::string& error, Layout* layout) {
  // The version is checked before any entry is processed.
  if (options.version < F::firstVersion || options.version > F::lastVersion) {
    error = "version must be 1, 2 or 3";
    return false;
  }

  // The stored bytes and flags of each entry.
  std::vector<std::vector<std::uint8_t>> stored(entries.size());
  std::vector<std::uint32_t> flags(entries.size());
  std::vector<std::uint32_t> sizes(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    if (e.name.size() > 255) {
      error = "entry name longer than 255 bytes: " + e.name;
      return false;
    }
    // Raw entries skip the size limit and compression. Only the low 8 bits of their flags are
    // kept, because each record stores a single flag byte.
    if (e.raw) {
      stored[i] = e.stored;
      flags[i] = e.flags & 0xFFu;
      sizes[i] = e.size;
      continue;
    }
    if (e.data.size() > std::numeric_limits<std::int32_t>::max()) {
      error = "entry too large: " + e.name;
      return false;
    }
    sizes[i] = static_cast<std::uint32_t>(e.data.size());
    if (e.method == 0) {
      stored[i] = e.data;
      flags[i] = 0;
    } else {
      if (!compressEntry(e.data, e.method, e.guarded, stored[i], error)) return false;
      // The flag byte is the method number plus the guarded bit when requested.
      flags[i] = e.method | (e.guarded ? F::guardedFlag : 0u);
    }
  }

  // The table: records with placeholders for the data offsets.
  std::vector<std::uint8_t> table;
  // The version 3 table opens with zeroed opaque bytes, the prefix length, the prefix bytes and
  // padding, then headerWord. Versions 1 and 2 put headerWord in the file header instead.
  if (options.version == 3) {
    table.resize(F::v3::prefixOpaqueLength, 0);
    putU32(table, static_cast<std::uint32_t>(options.prefixBytes.size()));
    table.insert(table.end(), options.prefixBytes.begin(), options.prefixBytes.end());
    padTo4(table);
    putU32(table, options.headerWord);
  }
  std::vector<std::size_t> records(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Each record starts on a 4-byte boundary. It holds an offset placeholder, the size, the flag
    // byte, the name length and the name. For example, the name "ab" stored plain takes 4 + 4 + 1
    // + 1 + 2 = 12 bytes. Compressed records add padding and the stored size.
    padTo4(table);
    records[i] = table.size();
    putU32(table, 0);
    putU32(table, sizes[i]);
    table.push_back(static_cast<std::uint8_t>(flags[i]));
    table.push_back(static_cast<std::uint8_t>(entries[i].name.size()));
    table.insert(table.end(), entries[i].name.begin(), entries[i].name.end());
    if ((flags[i] & F::methodMask) != 0) {
      padTo4(table);
      putU32(table, static_cast<std::uint32_t>(stored[i].size()));
    }
  }

  std::int64_t headerLength = F::v1::tableOffset;
  if (options.version == 2) headerLength = F::v2::tableOffset;
  if (options.version == 3) headerLength = F::v3::tableOffset;
  // Data starts right after the header and the table. Entries follow back to back in entry order,
  // with no padding between them.
  std::int64_t position = headerLength + static_cast<std::int64_t>(table.size());
  std::vector<std::int64_t> offsets(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    offsets[i] = position;
    // Each data offset must fit the 32-bit field of its record.
    if (position > std::numeric_limits<std::uint32_t>::max()) {
      error = "archive larger than 4 GiB";
      return false;
    }
    setU32(table, records[i], static_cast<std::uint32_t>(position));
    position += static_cast<std::int64_t>(stored[i].size());
  }
  const std::int64_t total = position;

  const auto length = static_cast<std::uint32_t>(table.size());
  // The CRC covers the table before version 3 scrambles it.
  const auto crc = static_cast<std::uint32_t>(
      ::crc32(::crc32(0L, Z_NULL, 0), table.data(), static_cast<uInt>(table.size())));
  if (options.version == 3) F::scrambleTable(table.data(), static_cast<std::int64_t>(table.size()));

  out.clear();
  out.reserve(static_cast<std::size_t>(total));
  putU32(out, Jy::EngineFileHeader::magicValue);
  putU32(out, Jy::EngineFileHeader::kindPackage);
  putU32(out, options.version);
  if (options.version == 3) {
    putU32(out, static_cast<std::uint32_t>(total));
    // The total size is split into its low word and its high word.
    putU32(out, static_cast<std::uint32_t>(static_cast<std::uint64_t>(total) >> 32));
    out.resize(out.size() + 32, 0);  // fingerprint, filled in at the end
  } else {
    putU32(out, options.headerWord);
  }
  putU32(out, length);
  if (options.version >= 2) {
    // Writes the length XORed with each check mask, then a zero word, then the CRC.
    for (std::uint32_t mask : F::checkMasks) putU32(out, length ^ mask);
    putU32(out, 0);
    putU32(out, crc);
  }
  out.insert(out.end(), table.begin(), table.end());
  for (const auto& bytes : stored) out.insert(out.end(), bytes.begin(), bytes.end());

  if (options.version == 3) {
    // SHA-256 of the file with the size and the fingerprint counted as zeros.
    std::vector<std::uint8_t> hashed = out;
    std::memset(hashed.data() + F::v3::fingerprintHoleOffset, 0, F::v3::fingerprintHoleLength);
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(hashed.data(), hashed.size(), digest);
    std::memcpy(out.data() + F::v3::fingerprintOffset, digest, sizeof digest);
  }

  if (layout != nullptr) {
    // Record offsets are relative to the start of the table, while data offsets are file offsets.
    layout->tableOffset = headerLength;
    layout->tableLength = length;
    layout->recordOffsets.assign(records.begin(), records.end());
    layout->dataOffsets = offsets;
    layout->storedSizes.clear();
    for (const auto& bytes : stored) layout->storedSizes.push_back(static_cast<std::int64_t>(bytes.size()));
  }
  return true;
}

bool writeJypFile(const std::string& path, const std::vector<Entry>& entries, const Options& options,
                  std::string& error) {
  // The whole archive is built before the file is opened, so a build error creates no file. fclose
  // is checked too, because buffered writes can fail there.
  std::vector<std::uint8_t> bytes;
  if (!writeJyp(entries, options, bytes, error)) return false;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) {
    error = "cannot create " + path;
    return false;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  const bool closed = std::fclose(f) == 0;
  if (!written || !closed) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

bool compressEntry(const std::vector<std::uint8_t>& data, std::uint32_t method, bool guarded,
                   std::vector<std::uint8_t>& out, std::string& error) {
  // Returns true whenever the method is between 1 and highestMethod.
  if (method < 1 || method > F::highestMethod) {
    error = "compression method " + std::to_string(method) + " does not exist";
    return false;
  }
  JyTool::JyzWriterOptions options;
  options.guarded = guarded;
  out = JyTool::JyzWriter::encode(static_cast<std::int32_t>(method), data.data(), data.size(), options);
  return true;
}

}  // namespace JypTool

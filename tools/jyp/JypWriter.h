#pragma once

// Writes package archives (versions 1 to 3) for tests, fixtures and demo
// content. The engine only reads archives; this writer is never linked into
// the game.

#include <cstdint>
#include <string>
#include <vector>

namespace JypTool {

struct Entry {
  std::string name;
  // The entry's bytes as they are read back.
  std::vector<std::uint8_t> data;
  // 0 stores the bytes plain; 1 to 4 compress them with that block method.
  std::uint32_t method = 0;
  // Compressed blocks carry check data and CRC-32s.
  bool guarded = false;

  // For damaged or unusual fixtures: when set, `stored` is written as it is,
  // with `flags` and `size` taken as given.
  bool raw = false;
  std::vector<std::uint8_t> stored;
  std::uint32_t flags = 0;
  std::uint32_t size = 0;
};

struct Options {
  std::uint32_t version = 3;
  // Kept by the reader, interpreted by nothing.
  std::uint32_t headerWord = 0;
  // Version 3: the opaque n bytes of the table prefix.
  std::vector<std::uint8_t> prefixBytes;
};

// Where the parts of a written archive lie, for tests that damage them.
struct Layout {
  std::int64_t tableOffset = 0;
  std::int64_t tableLength = 0;
  // Table offsets of the records, in entry order.
  std::vector<std::int64_t> recordOffsets;
  // File offsets of the entries' stored bytes.
  std::vector<std::int64_t> dataOffsets;
  std::vector<std::int64_t> storedSizes;
};

// The whole archive. Entries keep their order; names are written as given
// (duplicates and empty names included). Fails (false, with the reason) for
// a name over 255 bytes, an unsupported method or an archive over 4 GiB.
bool writeJyp(const std::vector<Entry>& entries, const Options& options, std::vector<std::uint8_t>& out,
              std::string& error, Layout* layout = nullptr);

// The same into a file.
bool writeJypFile(const std::string& path, const std::vector<Entry>& entries, const Options& options,
                  std::string& error);

// Compresses bytes as a jyz stream of the method (1 to 4).
bool compressEntry(const std::vector<std::uint8_t>& data, std::uint32_t method, bool guarded,
                   std::vector<std::uint8_t>& out, std::string& error);

}  // namespace JypTool

/*
 * Reads and writes whole files as byte vectors in binary mode, reporting any failure as false.
 */
#pragma once

// Whole files as bytes, for the writer commands.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace ToolFiles {

// The caller's vector is cleared only after the open succeeds. End of file alone counts as
// success, while ferror reports a read error, so an empty file gives an empty vector and true.
inline bool readFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  bytes.clear();
  std::uint8_t chunk[65536];
  std::size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
  const bool ok = std::ferror(f) == 0;
  std::fclose(f);
  return ok;
}

inline bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  // Buffered bytes may first fail to reach the file at fclose, so both results must hold for true.
  const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && written;
}

}  // namespace ToolFiles

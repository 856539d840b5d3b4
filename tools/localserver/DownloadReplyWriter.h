#pragma once

#include <cstdint>
#include <string>

// Writes the replies of the game's download protocol: the 8-byte prefix
// (magic and header length, u32 little-endian), a configuration-text header
// and the file's bytes from the requested offset on.
namespace LocalServer {

constexpr std::uint32_t kDownloadReplyMagic = 0xAF173990u;

// The prefix, the header text and the payload, as they go on the wire.
std::string WriteDownloadReply(const std::string& header, const std::string& payload,
                               std::uint32_t magic = kDownloadReplyMagic);

// Header texts: a table's ("status", "size", "crc") and a package's (the
// same and "version"); "noNewVersion" has the status alone.
std::string TableReplyHeader(const std::string& status, std::uint64_t size, std::uint32_t crc);
std::string PackageReplyHeader(const std::string& status, std::uint64_t size, std::uint32_t crc,
                               std::int32_t version);
std::string StatusOnlyHeader(const std::string& status);

// CRC-32 (IEEE) of a byte string.
std::uint32_t DownloadCrc(const std::string& bytes);

}  // namespace LocalServer

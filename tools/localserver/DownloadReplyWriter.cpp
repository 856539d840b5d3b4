/*
 * Builds download replies as bytes: WriteDownloadReply puts the magic and the header's length,
 * each as a little-endian u32, before the header text and the payload, and the header helpers
 * write quoted key lines, a package header being a table header with a version line added.
 */
#include "tools/localserver/DownloadReplyWriter.h"

#include "jy/core/Crc32.h"

namespace LocalServer {

namespace {

void PutU32(std::string& out, std::uint32_t value) {
  // Least significant byte first: 0x11223344 goes out as 44 33 22 11.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFFu));
}

}  // namespace

std::string WriteDownloadReply(const std::string& header, const std::string& payload, std::uint32_t magic) {
  std::string out;
  // The prefix is 8 bytes, so one allocation holds the whole reply.
  out.reserve(8 + header.size() + payload.size());
  PutU32(out, magic);
  PutU32(out, static_cast<std::uint32_t>(header.size()));
  out += header;
  out += payload;
  return out;
}

std::string TableReplyHeader(const std::string& status, std::uint64_t size, std::uint32_t crc) {
  return "status = \"" + status + "\"\nsize = \"" + std::to_string(size) + "\"\ncrc = \"" +
         std::to_string(crc) + "\"\n";
}

std::string PackageReplyHeader(const std::string& status, std::uint64_t size, std::uint32_t crc,
                               std::int32_t version) {
  return TableReplyHeader(status, size, crc) + "version = \"" + std::to_string(version) + "\"\n";
}

std::string StatusOnlyHeader(const std::string& status) { return "status = \"" + status + "\"\n"; }

std::uint32_t DownloadCrc(const std::string& bytes) {
  return Jy::crc32(bytes.data(), static_cast<int>(bytes.size()));
}

}  // namespace LocalServer

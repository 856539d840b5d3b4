/*
 * Serves downloads from in-memory maps guarded by one mutex. The constructor binds the table route
 * to AnswerTable and both package routes to AnswerPackage, the setters or ServeFolder fill the
 * maps, and each request records what it asked in mAsked before it is answered. AnswerFile builds
 * the header and the payload from the requested offset, altering size, CRC, magic or header as the
 * set fault says, and Reply turns them into an HttpRoute, cutting or holding the payload for the
 * link faults. A fault stays in effect for every later reply until SetFault changes it.
 */
#include "tools/localserver/DownloadService.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/localserver/DownloadReplyWriter.h"

namespace LocalServer {

DownloadService::DownloadService(HttpServer& server) {
  server.SetHandler(kTablePath, [this](const HttpRequest& request) { return AnswerTable(request); });
  for (const char* path : {kCataloguePath, kNotificationPath}) {
    // Copied so each lambda keeps its own route, which AnswerPackage uses as the key into
    // mPackages and mAsked.
    const std::string route = path;
    server.SetHandler(route,
                      [this, route](const HttpRequest& request) { return AnswerPackage(route, request); });
  }
}

void DownloadService::SetTable(const std::string& productId, const std::string& bytes) {
  std::lock_guard<std::mutex> lock(mLock);
  mTables[productId] = bytes;
}

void DownloadService::SetCatalogue(const std::string& bytes, std::int32_t version) {
  std::lock_guard<std::mutex> lock(mLock);
  mPackages[kCataloguePath] = sPackage{bytes, version};
}

void DownloadService::SetNotifications(const std::string& bytes, std::int32_t version) {
  std::lock_guard<std::mutex> lock(mLock);
  mPackages[kNotificationPath] = sPackage{bytes, version};
}

void DownloadService::SetFault(Fault fault) {
  std::lock_guard<std::mutex> lock(mLock);
  mFault = fault;
}

bool DownloadService::ServeFolder(const std::string& folder, std::string& error) {
  std::error_code code;
  std::filesystem::directory_iterator entries(folder, code);
  if (code) {
    error = "cannot read " + folder + ": " + code.message();
    return false;
  }
  // Reads a whole file as binary; a file that cannot be opened gives an empty string.
  const auto read = [](const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  };
  const auto versionOf = [&read, &folder](const char* stem) {
    const std::string text = read(std::filesystem::path(folder) / (std::string(stem) + ".version"));
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // A version file that is missing or does not start with a number gives 1; strtol skips leading
    // spaces, so " 7\n" gives 7.
    return end != text.c_str() ? static_cast<std::int32_t>(value) : 1;
  };
  for (const std::filesystem::directory_entry& entry : entries) {
    const std::filesystem::path& path = entry.path();
    // A table's product id is the file name without ".jyp": "Weapons.jyp" serves productId
    // "Weapons".
    if (!entry.is_regular_file() || path.extension() != ".jyp") continue;
    const std::string stem = path.stem().string();
    if (stem == "VODData") {
      SetCatalogue(read(path), versionOf("VODData"));
    } else if (stem == "PushNotifData") {
      SetNotifications(read(path), versionOf("PushNotifData"));
    } else {
      SetTable(stem, read(path));
    }
  }
  return true;
}

DownloadService::sAsked DownloadService::Asked(const std::string& path) {
  std::lock_guard<std::mutex> lock(mLock);
  // operator[] inserts a default record for an unseen path, so it answers count 0 and -1 numbers.
  return mAsked[path];
}

namespace {

// Where the value of a member begins: just after the colon that follows the
// quoted key; npos when there is none.
std::size_t ValueOf(const std::string& body, const std::string& key) {
  const std::string quoted = "\"" + key + "\"";
  // The quoted key is searched anywhere in the body, nested objects and string values included,
  // and only its first occurrence is used.
  const std::size_t at = body.find(quoted);
  if (at == std::string::npos) return at;
  const std::size_t colon = body.find(':', at + quoted.size());
  return colon == std::string::npos ? colon : colon + 1;
}

}  // namespace

bool DownloadService::ReadJsonNumber(const std::string& body, const std::string& key, std::int64_t& out) {
  const std::size_t at = ValueOf(body, key);
  if (at == std::string::npos) return false;
  const char* start = body.c_str() + at;
  char* end = nullptr;
  // strtoll skips spaces after the colon, so {"offset": 512} reads 512; a quoted value gives end
  // == start and false.
  const long long value = std::strtoll(start, &end, 10);
  if (end == start) return false;
  out = value;
  return true;
}

bool DownloadService::ReadJsonString(const std::string& body, const std::string& key, std::string& out) {
  const std::size_t at = ValueOf(body, key);
  if (at == std::string::npos) return false;
  const std::size_t open = body.find('"', at);
  if (open == std::string::npos) return false;
  const std::size_t close = body.find('"', open + 1);
  if (close == std::string::npos) return false;
  out = body.substr(open + 1, close - open - 1);
  return true;
}

HttpRoute DownloadService::Reply(const std::string& header, const std::string& payload, std::uint32_t magic) {
  HttpRoute route;
  route.body = WriteDownloadReply(header, payload, magic);
  // The payload ends the body: with a 40-byte header and a 100-byte payload it starts at 8 + 40 =
  // 48.
  const std::size_t payloadStart = route.body.size() - payload.size();
  if (mFault == Fault::DropLink) {
    route.mode = HttpRoute::Mode::Truncate;
    // Half the payload, rounded down, goes out before the cut: 48 + 50 = 98 bytes in the example
    // above.
    route.truncateAt = payloadStart + payload.size() / 2;
  } else if (mFault == Fault::Stall) {
    route.mode = HttpRoute::Mode::Stall;
    route.truncateAt = payloadStart + payload.size() / 2;
  } else if (mFault == Fault::Silent) {
    route.mode = HttpRoute::Mode::Hold;
  } else if (mFault == Fault::ShortPayload) {
    route.body.resize(payloadStart + payload.size() / 2);
  }
  return route;
}

HttpRoute DownloadService::AnswerFile(const std::string& bytes, std::int64_t offset, const char* status,
                                      std::optional<std::int32_t> version) {
  // A negative or absent offset (-1) starts at 0, and one past the end gives an empty payload
  // rather than an out-of-range substr.
  const std::size_t from =
      offset > 0 ? std::min(static_cast<std::size_t>(offset), bytes.size()) : std::size_t{0};
  // The CRC and size always cover the whole file, not only the part sent from the offset.
  std::uint32_t crc = DownloadCrc(bytes);
  if (mFault == Fault::BadCrc) crc ^= 1u;
  const std::uint32_t magic = mFault == Fault::BadMagic ? 0x3C68746Du : kDownloadReplyMagic;
  std::uint64_t size = bytes.size();
  if (mFault == Fault::WrongSize) size += 1;
  if (mFault == Fault::SizeZero) {
    size = 0;
    crc = 0;
  }
  std::string header;
  if (mFault != Fault::HeaderLengthZero) {
    header = version ? PackageReplyHeader(status, size, crc, *version) : TableReplyHeader(status, size, crc);
  }
  return Reply(header, bytes.substr(from) + (mFault == Fault::ExtraBytes ? "extra" : ""), magic);
}

HttpRoute DownloadService::AnswerTable(const HttpRequest& request) {
  std::lock_guard<std::mutex> lock(mLock);
  sAsked& asked = mAsked[kTablePath];
  // Resets the record but carries the count forward, so members the body lacks read -1, or an
  // empty productId.
  asked = sAsked{std::string(), -1, -1, asked.count + 1};
  ReadJsonString(request.body, "productId", asked.productId);
  ReadJsonNumber(request.body, "offset", asked.offset);
  const auto table = mTables.find(asked.productId);
  if (table == mTables.end() || mFault == Fault::StatusNotOk)
    return Reply(StatusOnlyHeader("error"), std::string(), kDownloadReplyMagic);
  return AnswerFile(table->second, asked.offset, "ok", std::nullopt);
}

HttpRoute DownloadService::AnswerPackage(const std::string& path, const HttpRequest& request) {
  std::lock_guard<std::mutex> lock(mLock);
  sAsked& asked = mAsked[path];
  asked = sAsked{std::string(), -1, -1, asked.count + 1};
  ReadJsonNumber(request.body, "version", asked.version);
  ReadJsonNumber(request.body, "offset", asked.offset);
  const auto package = mPackages.find(path);
  // Checked before the version test, so StatusNotOk wins over NoNewVersion and Resend.
  if (mFault == Fault::StatusNotOk)
    return Reply(StatusOnlyHeader("error"), std::string(), kDownloadReplyMagic);
  // Sent only when the held version is above the client's; a request without "version" reads -1,
  // so a package of version 0 or more is new to it.
  if (package == mPackages.end() || mFault == Fault::NoNewVersion ||
      (package->second.version <= asked.version && mFault != Fault::Resend))
    return Reply(StatusOnlyHeader("noNewVersion"), std::string(), kDownloadReplyMagic);
  return AnswerFile(package->second.bytes, asked.offset, "newVersion", package->second.version);
}

}  // namespace LocalServer

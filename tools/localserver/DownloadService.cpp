#include "tools/localserver/DownloadService.h"

#include <cstdlib>

#include "tools/localserver/DownloadReplyWriter.h"

namespace LocalServer {

DownloadService::DownloadService(HttpServer& server) {
  server.SetHandler(kTablePath, [this](const HttpRequest& request) { return AnswerTable(request); });
  for (const char* path : {kCataloguePath, kNotificationPath}) {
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

DownloadService::sAsked DownloadService::Asked(const std::string& path) {
  std::lock_guard<std::mutex> lock(mLock);
  return mAsked[path];
}

bool DownloadService::ReadJsonNumber(const std::string& body, const std::string& key, std::int64_t& out) {
  const std::string quoted = "\"" + key + "\"";
  std::size_t at = body.find(quoted);
  if (at == std::string::npos) return false;
  at = body.find(':', at + quoted.size());
  if (at == std::string::npos) return false;
  const char* start = body.c_str() + at + 1;
  char* end = nullptr;
  const long long value = std::strtoll(start, &end, 10);
  if (end == start) return false;
  out = value;
  return true;
}

bool DownloadService::ReadJsonString(const std::string& body, const std::string& key, std::string& out) {
  const std::string quoted = "\"" + key + "\"";
  std::size_t at = body.find(quoted);
  if (at == std::string::npos) return false;
  at = body.find(':', at + quoted.size());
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
  const std::size_t payloadStart = route.body.size() - payload.size();
  if (mFault == Fault::DropLink) {
    route.mode = HttpRoute::Mode::Truncate;
    route.truncateAt = payloadStart + payload.size() / 2;
  } else if (mFault == Fault::ShortPayload) {
    route.body.resize(payloadStart + payload.size() / 2);
  }
  return route;
}

HttpRoute DownloadService::AnswerTable(const HttpRequest& request) {
  std::lock_guard<std::mutex> lock(mLock);
  sAsked& asked = mAsked[kTablePath];
  asked = sAsked{std::string(), -1, -1, asked.count + 1};
  ReadJsonString(request.body, "productId", asked.productId);
  ReadJsonNumber(request.body, "offset", asked.offset);
  const auto table = mTables.find(asked.productId);
  if (table == mTables.end() || mFault == Fault::StatusNotOk)
    return Reply(StatusOnlyHeader("error"), std::string(), kDownloadReplyMagic);
  const std::string& bytes = table->second;
  const std::size_t from =
      asked.offset > 0 ? std::min(static_cast<std::size_t>(asked.offset), bytes.size()) : std::size_t{0};
  std::uint32_t crc = DownloadCrc(bytes);
  if (mFault == Fault::BadCrc) crc ^= 1u;
  const std::uint32_t magic = mFault == Fault::BadMagic ? 0x3C68746Du : kDownloadReplyMagic;
  const std::string header =
      mFault == Fault::HeaderLengthZero ? std::string() : TableReplyHeader("ok", bytes.size(), crc);
  return Reply(header, bytes.substr(from), magic);
}

HttpRoute DownloadService::AnswerPackage(const std::string& path, const HttpRequest& request) {
  std::lock_guard<std::mutex> lock(mLock);
  sAsked& asked = mAsked[path];
  asked = sAsked{std::string(), -1, -1, asked.count + 1};
  ReadJsonNumber(request.body, "version", asked.version);
  ReadJsonNumber(request.body, "offset", asked.offset);
  const auto package = mPackages.find(path);
  if (mFault == Fault::StatusNotOk)
    return Reply(StatusOnlyHeader("error"), std::string(), kDownloadReplyMagic);
  if (package == mPackages.end() || mFault == Fault::NoNewVersion ||
      (package->second.version <= asked.version && mFault != Fault::Resend))
    return Reply(StatusOnlyHeader("noNewVersion"), std::string(), kDownloadReplyMagic);
  const std::string& bytes = package->second.bytes;
  const std::size_t from =
      asked.offset > 0 ? std::min(static_cast<std::size_t>(asked.offset), bytes.size()) : std::size_t{0};
  std::uint32_t crc = DownloadCrc(bytes);
  if (mFault == Fault::BadCrc) crc ^= 1u;
  const std::uint32_t magic = mFault == Fault::BadMagic ? 0x3C68746Du : kDownloadReplyMagic;
  const std::string header =
      mFault == Fault::HeaderLengthZero
          ? std::string()
          : PackageReplyHeader("newVersion", bytes.size(), crc, package->second.version);
  return Reply(header, bytes.substr(from), magic);
}

}  // namespace LocalServer

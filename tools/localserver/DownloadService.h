#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "tools/localserver/HttpServer.h"

// The HTTP side's downloads: table packages at one path (the address the
// catalogue's "dlc_servers.txt" lists) and the two data packages at
// "/iOS_lom/VODData/" and "/iOS_lom/PushNotifData/", answered in the game's
// download protocol from the offset the request names. A fault can be set for
// the next replies, to show the client's failure paths.
namespace LocalServer {

class DownloadService {
 public:
  static constexpr const char* kCataloguePath = "/iOS_lom/VODData/";
  static constexpr const char* kNotificationPath = "/iOS_lom/PushNotifData/";
  static constexpr const char* kTablePath = "/dlc/";

  enum class Fault {
    None,
    BadMagic,      // the prefix's magic is wrong
    BadCrc,        // the header's CRC does not match the bytes
    ShortPayload,  // the reply ends normally with only half of the payload
    HeaderLengthZero,
    NoNewVersion,  // a package reply says there is nothing newer
    StatusNotOk,   // the status is "error"
    DropLink,      // the link is cut in the middle of the payload
    Resend,        // a package is sent even when it is not newer than the held one
    WrongSize,     // the header's size is one more than the file's
    SizeZero,      // the header says size 0 and CRC 0, the file's bytes follow
    ExtraBytes,    // bytes beyond the stated size follow the file
    Silent,        // nothing is sent until the server's Release()
    Stall,         // half of the payload, then nothing until Release()
  };

  // Serves on the server's routes from now on.
  explicit DownloadService(HttpServer& server);

  void SetTable(const std::string& productId, const std::string& bytes);
  void SetCatalogue(const std::string& bytes, std::int32_t version);
  void SetNotifications(const std::string& bytes, std::int32_t version);
  void SetFault(Fault fault);
  // Serves the folder's packages: each "<name>.jyp" as the table package
  // "<name>", except "VODData.jyp" and "PushNotifData.jyp", the data
  // packages, whose versions stand in "VODData.version" and
  // "PushNotifData.version" (1 when missing). False with the reason when the
  // folder cannot be read.
  bool ServeFolder(const std::string& folder, std::string& error);

  // What the last request of a path asked (the numbers -1 when absent).
  struct sAsked {
    std::string productId;
    std::int64_t offset = -1;
    std::int64_t version = -1;
    std::int32_t count = 0;
  };
  sAsked Asked(const std::string& path);

  // The members of the JSON request body the client sends; false when the
  // text has no such member.
  static bool ReadJsonNumber(const std::string& body, const std::string& key, std::int64_t& out);
  static bool ReadJsonString(const std::string& body, const std::string& key, std::string& out);

 private:
  struct sPackage {
    std::string bytes;
    std::int32_t version = -1;
  };
  // The reply carrying a file from the offset on; a package's header has
  // its version, a table's none.
  HttpRoute AnswerFile(const std::string& bytes, std::int64_t offset, const char* status,
                       std::optional<std::int32_t> version);
  HttpRoute AnswerTable(const HttpRequest& request);
  HttpRoute AnswerPackage(const std::string& path, const HttpRequest& request);
  HttpRoute Reply(const std::string& header, const std::string& payload, std::uint32_t magic);

  std::mutex mLock;
  std::map<std::string, std::string> mTables;
  std::map<std::string, sPackage> mPackages;
  std::map<std::string, sAsked> mAsked;
  Fault mFault = Fault::None;
};

}  // namespace LocalServer

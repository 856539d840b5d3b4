#pragma once

#include <string>

#include "tools/localserver/HttpServer.h"

// Game configuration files as the server publishes them: under a name that
// carries the MD5 digest of the content between its last "_" and its last
// ".", which the client compares with the data it holds.
namespace LocalServer {

// The lower-case hexadecimal MD5 digest of the bytes.
std::string Md5Hex(const std::string& bytes);
// "/<stem>_<digest>.jyp" for the content.
std::string GameConfigPath(const std::string& body, const std::string& stem = "gameconfig");
// Serves the content under that path and answers the path.
std::string ServeGameConfig(HttpServer& http, const std::string& body,
                            const std::string& stem = "gameconfig");

}  // namespace LocalServer

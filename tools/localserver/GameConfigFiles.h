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

// The telemetry configuration text (a scenario's "Telemetry Config") with
// the game parameter "Game_config_url" set to the address, which is how the
// client learns where its game configuration is: added to the first
// "GameParameters" list of the text, else as a new list opening its
// "TelemetryClient" block; an empty text becomes a block of its own. False
// (the text unchanged) when the text has no such block, or when the address
// holds a character a quoted text cannot.
bool WithGameConfigAddress(std::string& config, const std::string& address);

}  // namespace LocalServer

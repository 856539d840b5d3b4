/*
 * Publishes game configuration content on the HTTP server under a path made from its MD5 digest.
 * It also edits a telemetry configuration text so that its GameParameters list carries that
 * address, with AfterOpening finding where the entry goes.
 */
#include "tools/localserver/GameConfigFiles.h"

#include <openssl/evp.h>

namespace LocalServer {

std::string Md5Hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_md5(), nullptr);
  static const char kHex[] = "0123456789abcdef";
  std::string text;
  for (unsigned int i = 0; i < size; ++i) {
    // High nibble first, two characters per byte, so the 16-byte MD5 digest gives 32 characters.
    text += kHex[digest[i] >> 4];
    text += kHex[digest[i] & 15];
  }
  return text;
}

std::string GameConfigPath(const std::string& body, const std::string& stem) {
  return "/" + stem + "_" + Md5Hex(body) + ".jyp";
}

std::string ServeGameConfig(HttpServer& http, const std::string& body, const std::string& stem) {
  const std::string path = GameConfigPath(body, stem);
  HttpRoute route;
  route.body = body;
  http.SetRoute(path, route);
  return path;
}

namespace {

// The position just after "<key> = <open>" (spaces allowed around "="), or
// npos.
std::size_t AfterOpening(const std::string& text, const std::string& key, char open) {
  // Tries every occurrence of the key, so an earlier one not followed by "=" and the opening
  // character does not end the search; the key is matched as a substring, with no check of the
  // character before it.
  for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
    std::size_t i = at + key.size();
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
    if (i >= text.size() || text[i] != '=') continue;
    ++i;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
    if (i < text.size() && text[i] == open) return i + 1;
  }
  return std::string::npos;
}

}  // namespace

bool WithGameConfigAddress(std::string& config, const std::string& address) {
  // Checked before any change, so a refused address leaves config as it was.
  for (char c : address)
    if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
  const std::string entry = " Game_config_url = \"" + address + "\"";
  if (config.empty()) {
    config = "T:TelemetryClient = { GameParameters = [" + entry + " ] }";
    return true;
  }
  std::size_t at = AfterOpening(config, "GameParameters", '[');
  if (at != std::string::npos) {
    // Inserted right after "[", so the new entry becomes the list's first element.
    config.insert(at, entry);
    return true;
  }
  at = AfterOpening(config, "TelemetryClient", '{');
  if (at == std::string::npos) return false;
  config.insert(at, " GameParameters = [" + entry + " ]");
  return true;
}

}  // namespace LocalServer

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

}  // namespace LocalServer

/*
 * Decides whether a URL may be used for a transfer and renders URLs for logs, both through
 * libcurl's URL parser. CheckTransferUrl accepts only https, or http to a loopback host, and
 * rejects credentials, control characters and blanks. DescribeUrlOrigin and DescribeUrlPage give
 * scheme, host and port, the latter with the path, and an empty string for any address they cannot
 * describe.
 */
#include "platformlib/http/UrlPolicy.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <memory>

namespace PlatformLib {

namespace {

// Lets unique_ptr free the parser handle on every return path.
struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// One part of the parsed URL; false when it is absent.
bool Part(CURLU* url, CURLUPart which, std::string& out) {
  char* text = nullptr;
  // The text libcurl hands back is copied and then released with curl_free.
  if (curl_url_get(url, which, &text, 0) != CURLUE_OK || text == nullptr) return false;
  out = text;
  curl_free(text);
  return true;
}

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

bool IsPrintable(const std::string& text) {
  for (const char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    // Bytes 0x7F and above are refused as well as blanks and controls, so non-ASCII text is never
    // described.
    if (u <= 0x20 || u >= 0x7F) return false;
  }
  return true;
}

// The address's scheme, host and port, then its path when asked for.
std::string DescribeUrl(const std::string& url, bool withPath) {
  // The parser takes some control characters apart differently from a
  // reader of the log: such an address is not described at all.
  if (url.empty() || !IsPrintable(url)) return std::string();
  std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
  if (!parsed ||
      curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
    return std::string();
  std::string scheme;
  std::string host;
  std::string port;
  std::string path;
  if (!Part(parsed.get(), CURLUPART_SCHEME, scheme) || !Part(parsed.get(), CURLUPART_HOST, host) ||
      host.empty() || !IsPrintable(scheme) || !IsPrintable(host))
    return std::string();
  std::string described = Lower(scheme) + "://" + host;
  if (Part(parsed.get(), CURLUPART_PORT, port) && IsPrintable(port)) described += ":" + port;
  if (withPath && Part(parsed.get(), CURLUPART_PATH, path) && IsPrintable(path)) described += path;
  return described;
}

}  // namespace

bool IsLoopbackHost(const std::string& host) {
  const std::string name = Lower(host);
  if (name == "localhost") return true;
  in_addr v4{};
  if (::inet_pton(AF_INET, name.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  std::string bare = name;
  // An IPv6 host may come in brackets, as "[::1]"; they are removed before parsing.
  if (bare.size() >= 2 && bare.front() == '[' && bare.back() == ']') bare = bare.substr(1, bare.size() - 2);
  in6_addr v6{};
  return ::inet_pton(AF_INET6, bare.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

eUrlVerdict CheckTransferUrl(const std::string& url) {
  // Control characters and blanks never belong in an address; the parser
  // would take some of them apart differently from a reader of the log.
  for (const char c : url) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7F) return eUrlVerdict::Malformed;
  }
  std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
  if (!parsed || url.empty() ||
      curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
    return eUrlVerdict::Malformed;
  std::string scheme;
  std::string host;
  std::string ignored;
  if (!Part(parsed.get(), CURLUPART_SCHEME, scheme)) return eUrlVerdict::Malformed;
  scheme = Lower(scheme);
  if (scheme != "http" && scheme != "https") return eUrlVerdict::NotWeb;
  if (!Part(parsed.get(), CURLUPART_HOST, host) || host.empty()) return eUrlVerdict::Malformed;
  if (Part(parsed.get(), CURLUPART_USER, ignored) || Part(parsed.get(), CURLUPART_PASSWORD, ignored) ||
      Part(parsed.get(), CURLUPART_OPTIONS, ignored))
    return eUrlVerdict::UserInfo;
  if (scheme == "http" && !IsLoopbackHost(host)) return eUrlVerdict::PlainToRemote;
  return eUrlVerdict::Allowed;
}

std::string DescribeUrlOrigin(const std::string& url) { return DescribeUrl(url, false); }

std::string DescribeUrlPage(const std::string& url) { return DescribeUrl(url, true); }

const char* DescribeUrlVerdict(eUrlVerdict verdict) {
  switch (verdict) {
    case eUrlVerdict::Allowed:
      return "allowed";
    case eUrlVerdict::Malformed:
      return "not a valid address";
    case eUrlVerdict::NotWeb:
      return "not an http or https address";
    case eUrlVerdict::UserInfo:
      return "an address with a user name or password in it";
    case eUrlVerdict::PlainToRemote:
      return "plain http to a host that is not this machine (https is needed)";
  }
  // Reached only for a value outside the enumerators.
  return "not a valid address";
}

}  // namespace PlatformLib

#pragma once

#include <string>

// Where the game's transfers (downloads, the catalogue, error reports) may
// go. The URL is taken apart by the transfer library's own parser, so the
// host checked is the host it connects to: https anywhere (its certificate
// is verified), plain http only to this machine, never with user
// information ("http://localhost:80@otherhost/" names otherhost), never
// another scheme.

namespace PlatformLib {

enum class eUrlVerdict {
  Allowed,
  Malformed,      // not a URL the parser accepts
  NotWeb,         // a scheme other than http and https
  UserInfo,       // a user name or password before the host
  PlainToRemote,  // http to a host that is not this machine
};

eUrlVerdict CheckTransferUrl(const std::string& url);
// The verdict in words, for logs and error texts.
const char* DescribeUrlVerdict(eUrlVerdict verdict);
// The address's scheme, host and port only ("https://example.org:8443"), for
// logs and warnings: its user information, path, query and fragment may
// hold a password or a token. Empty when it cannot be parsed or its host
// holds a byte that is not printable.
std::string DescribeUrlOrigin(const std::string& url);
// The same followed by the address's path ("https://example.org:8443/a/b"),
// for the lines that say which page was asked for; never its user
// information, query or fragment.
std::string DescribeUrlPage(const std::string& url);
// True for "localhost", an address in 127.0.0.0/8 and "::1" (bracketed or
// not).
bool IsLoopbackHost(const std::string& host);

}  // namespace PlatformLib

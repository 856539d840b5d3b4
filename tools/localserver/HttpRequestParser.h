#pragma once

#include <cstddef>
#include <string>

#include "tools/localserver/HttpServer.h"

// Reading one HTTP/1.1 request off the wire for the local HTTP server: the
// head (request line and header fields) and the length of the body. Bytes
// from a client are outside data: every length is checked and a request
// that does not fit the limits is refused whole.

namespace LocalServer {

enum class HeadResult {
  Incomplete,  // the blank line that ends the head has not come yet
  Complete,    // `request` holds the method, target and fields
  Refused,     // malformed, or the head or the announced body is too long
};

// Looks for a complete head at the start of `data` (at most `maxHead`
// bytes before its blank line). On Complete, `headLength` is the number of
// bytes the head takes, blank line included, and `bodyLength` the body's
// announced length (0 without Content-Length), at most `maxBody`.
HeadResult ParseHttpHead(const std::string& data, std::size_t maxHead, std::size_t maxBody,
                         HttpRequest& request, std::size_t& headLength, std::size_t& bodyLength);

}  // namespace LocalServer

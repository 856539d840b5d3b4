/*
 * Parses an HTTP/1.x request head from the buffered bytes. ParseHttpHead finds the blank line,
 * checks the request line's three parts, then reads each header field, lower-casing its name and
 * trimming its value, while IsToken and ParseLength check the method, the field names and
 * Content-Length. Any malformed line refuses the whole request.
 */
#include "tools/localserver/HttpRequestParser.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace LocalServer {

namespace {

bool IsToken(const std::string& text) {
  if (text.empty()) return false;
  return std::all_of(text.begin(), text.end(), [](unsigned char c) {
    return std::isalnum(c) != 0 ||
           std::string("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string::npos;
  });
}

// A decimal Content-Length: digits only, no sign, not above the limit.
bool ParseLength(const std::string& text, std::size_t limit, std::size_t& length) {
  if (text.empty() || text.size() > 20) return false;
  length = 0;
  for (unsigned char c : text) {
    if (c < '0' || c > '9') return false;
    // Stops before length * 10 + 9 could overflow size_t; the 20-character cap also bounds the
    // loop, and the limit check usually stops it far sooner.
    if (length > (std::numeric_limits<std::size_t>::max() - 9) / 10) return false;
    length = length * 10 + (c - '0');
    if (length > limit) return false;
  }
  return true;
}

}  // namespace

HeadResult ParseHttpHead(const std::string& data, std::size_t maxHead, std::size_t maxBody,
                         HttpRequest& request, std::size_t& headLength, std::size_t& bodyLength) {
  const std::size_t end = data.find("\r\n\r\n");
  // Without the blank line, more than maxHead + 3 bytes means the terminator can no longer start
  // within maxHead bytes, so waiting cannot help: with maxHead 8, 12 buffered bytes are refused.
  if (end == std::string::npos)
    return data.size() > maxHead + 3 ? HeadResult::Refused : HeadResult::Incomplete;
  if (end > maxHead) return HeadResult::Refused;
  // Cleared first, so no field of an earlier parse survives into this one.
  request = HttpRequest();
  const std::string head = data.substr(0, end);
  std::size_t lineEnd = head.find("\r\n");
  const std::string first = head.substr(0, lineEnd);
  // "METHOD SP target SP HTTP/1.x", nothing else.
  const std::size_t sp1 = first.find(' ');
  if (sp1 == std::string::npos) return HeadResult::Refused;
  const std::size_t sp2 = first.find(' ', sp1 + 1);
  if (sp2 == std::string::npos || first.find(' ', sp2 + 1) != std::string::npos) return HeadResult::Refused;
  request.method = first.substr(0, sp1);
  request.target = first.substr(sp1 + 1, sp2 - sp1 - 1);
  const std::string version = first.substr(sp2 + 1);
  if (!IsToken(request.method) || request.target.empty() || version.rfind("HTTP/1.", 0) != 0)
    return HeadResult::Refused;
  // Spaces, control characters, and bytes 0x7F and above are refused in the target.
  for (unsigned char c : request.target) {
    if (c <= 0x20 || c >= 0x7F) return HeadResult::Refused;
  }
  bool haveLength = false;
  bodyLength = 0;
  while (lineEnd != std::string::npos) {
    const std::size_t next = head.find("\r\n", lineEnd + 2);
    const std::string line =
        head.substr(lineEnd + 2, next == std::string::npos ? std::string::npos : next - lineEnd - 2);
    lineEnd = next;
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) return HeadResult::Refused;
    std::string name = line.substr(0, colon);
    if (!IsToken(name)) return HeadResult::Refused;
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    std::size_t from = colon + 1;
    std::size_t to = line.size();
    while (from < to && (line[from] == ' ' || line[from] == '\t')) ++from;
    while (to > from && (line[to - 1] == ' ' || line[to - 1] == '\t')) --to;
    const std::string value = line.substr(from, to - from);
    if (name == "content-length") {
      std::size_t length = 0;
      // Two different lengths would let two readers cut the stream apart
      // differently.
      if (!ParseLength(value, maxBody, length) || (haveLength && length != bodyLength))
        return HeadResult::Refused;
      haveLength = true;
      bodyLength = length;
    }
    // Bodies come with their length only.
    if (name == "transfer-encoding") return HeadResult::Refused;
    // A repeated field keeps its last value; only Content-Length is checked for agreement.
    request.headers[name] = value;
  }
  // The body begins after the four bytes of the blank line.
  headLength = end + 4;
  return HeadResult::Complete;
}

}  // namespace LocalServer

#include "tools/localserver/HttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace LocalServer {

namespace {

bool SendAll(int fd, const char* data, std::size_t n) {
  while (n > 0) {
    const ssize_t sent = ::send(fd, data, n, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    data += sent;
    n -= static_cast<std::size_t>(sent);
  }
  return true;
}

const char* Reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 204:
      return "No Content";
    case 206:
      return "Partial Content";
    case 404:
      return "Not Found";
    case 416:
      return "Range Not Satisfiable";
    case 500:
      return "Internal Server Error";
    default:
      return "Status";
  }
}

}  // namespace

HttpServer::HttpServer() {
  mListen = ::socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  ::setsockopt(mListen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  ::bind(mListen, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::listen(mListen, 32);
  socklen_t length = sizeof address;
  ::getsockname(mListen, reinterpret_cast<sockaddr*>(&address), &length);
  mPort = ntohs(address.sin_port);
  mAcceptThread = std::thread([this] { AcceptLoop(); });
}

HttpServer::~HttpServer() {
  mStopping = true;
  Release();
  mAcceptThread.join();
  std::vector<std::thread> connections;
  {
    std::lock_guard<std::mutex> lock(mLock);
    connections.swap(mConnections);
  }
  for (std::thread& t : connections) t.join();
  ::close(mListen);
}

void HttpServer::SetRoute(const std::string& path, const HttpRoute& route) {
  std::lock_guard<std::mutex> lock(mLock);
  mRoutes[path] = route;
}

void HttpServer::SetHandler(const std::string& path, Handler handler) {
  std::lock_guard<std::mutex> lock(mLock);
  mHandlers[path] = std::move(handler);
}

std::string HttpServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(mPort) + path;
}

void HttpServer::Release() {
  std::lock_guard<std::mutex> lock(mLock);
  mRelease = true;
  mReleased.notify_all();
}

std::vector<HttpRequest> HttpServer::Requests() {
  std::lock_guard<std::mutex> lock(mLock);
  return mRequests;
}

void HttpServer::AcceptLoop() {
  while (!mStopping) {
    pollfd p{mListen, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0) continue;
    const int fd = ::accept(mListen, nullptr, nullptr);
    if (fd < 0) continue;
    std::lock_guard<std::mutex> lock(mLock);
    mConnections.emplace_back([this, fd] { Serve(fd); });
  }
}

void HttpServer::Serve(int fd) {
  std::string data;
  char chunk[4096];
  std::size_t headerEnd = std::string::npos;
  while (headerEnd == std::string::npos && !mStopping) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0) continue;
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) {
      ::close(fd);
      return;
    }
    data.append(chunk, static_cast<std::size_t>(n));
    headerEnd = data.find("\r\n\r\n");
  }
  if (headerEnd == std::string::npos) {
    ::close(fd);
    return;
  }
  HttpRequest request;
  const std::string head = data.substr(0, headerEnd);
  std::size_t lineEnd = head.find("\r\n");
  const std::string first = head.substr(0, lineEnd);
  const std::size_t sp1 = first.find(' ');
  const std::size_t sp2 = first.find(' ', sp1 + 1);
  request.method = first.substr(0, sp1);
  request.target = first.substr(sp1 + 1, sp2 - sp1 - 1);
  while (lineEnd != std::string::npos) {
    const std::size_t next = head.find("\r\n", lineEnd + 2);
    const std::string line =
        head.substr(lineEnd + 2, next == std::string::npos ? std::string::npos : next - lineEnd - 2);
    const std::size_t colon = line.find(':');
    if (colon != std::string::npos) {
      std::string name = line.substr(0, colon);
      std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
      std::size_t v = colon + 1;
      while (v < line.size() && line[v] == ' ') ++v;
      request.headers[name] = line.substr(v);
    }
    lineEnd = next;
  }
  std::size_t bodyLength = 0;
  if (auto it = request.headers.find("content-length"); it != request.headers.end()) {
    bodyLength = std::strtoul(it->second.c_str(), nullptr, 10);
  }
  request.body = data.substr(headerEnd + 4);
  while (request.body.size() < bodyLength && !mStopping) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0) continue;
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) break;
    request.body.append(chunk, static_cast<std::size_t>(n));
  }
  {
    std::lock_guard<std::mutex> lock(mLock);
    mRequests.push_back(request);
  }
  if (mObserver) mObserver(request);
  Reply(fd, request);
  ::shutdown(fd, SHUT_RDWR);
  ::close(fd);
}

void HttpServer::Reply(int fd, const HttpRequest& request) {
  const std::string path = request.target.substr(0, request.target.find('?'));
  HttpRoute route;
  bool found = false;
  Handler handler;
  {
    std::lock_guard<std::mutex> lock(mLock);
    if (auto it = mHandlers.find(path); it != mHandlers.end()) {
      handler = it->second;
    } else if (auto route_ = mRoutes.find(path); route_ != mRoutes.end()) {
      route = route_->second;
      found = true;
    }
  }
  if (handler) {
    route = handler(request);
    found = true;
  }
  if (!found) route = HttpRoute{404, "no such path", HttpRoute::Mode::Normal, 0, {}};
  if (route.mode == HttpRoute::Mode::Hold) {
    std::unique_lock<std::mutex> lock(mLock);
    mReleased.wait(lock, [this] { return mRelease || mStopping.load(); });
    if (mStopping) return;
  }
  int status = route.status;
  std::string body = route.body;
  std::string extra;
  if (route.mode == HttpRoute::Mode::Ranges) {
    if (auto it = request.headers.find("range");
        it != request.headers.end() && it->second.rfind("bytes=", 0) == 0) {
      const std::size_t from = std::strtoul(it->second.c_str() + 6, nullptr, 10);
      if (from >= route.body.size()) {
        status = 416;
        extra = "Content-Range: bytes */" + std::to_string(route.body.size()) + "\r\n";
        body.clear();
      } else {
        status = 206;
        extra = "Content-Range: bytes " + std::to_string(from) + "-" + std::to_string(route.body.size() - 1) +
                "/" + std::to_string(route.body.size()) + "\r\n";
        body = route.body.substr(from);
      }
    }
  }
  for (const std::string& h : route.extraHeaders) extra += h + "\r\n";
  const std::string header = "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) +
                             "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + extra +
                             "Connection: close\r\n\r\n";
  if (!SendAll(fd, header.data(), header.size())) return;
  if (route.mode == HttpRoute::Mode::Trickle) {
    const std::size_t piece = std::max<std::size_t>(route.truncateAt, 1);
    for (std::size_t at = 0; at < body.size() && !mStopping; at += piece) {
      if (!SendAll(fd, body.data() + at, std::min(piece, body.size() - at))) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return;
  }
  const std::size_t n =
      route.mode == HttpRoute::Mode::Truncate ? std::min(route.truncateAt, body.size()) : body.size();
  SendAll(fd, body.data(), n);
}

}  // namespace LocalServer

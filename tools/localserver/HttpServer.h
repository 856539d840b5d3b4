#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The local server's HTTP side: a small real HTTP/1.1 server on 127.0.0.1
// for downloads and error reports. Each
// path has a route: status, body and how the reply goes out. Every request
// is recorded (method, target, header fields, body). One thread accepts;
// each connection gets its own thread, so a held reply does not block the
// others. Replies always close the connection.
namespace LocalServer {

struct HttpRoute {
  enum class Mode {
    Normal,    // status and body
    Hold,      // nothing is sent until Release() (or the server stops)
    Truncate,  // announces the whole body, sends truncateAt bytes, closes
    Ranges,    // honours "Range: bytes=N-" with 206 (416 beyond the end)
    Trickle,   // sends the body in pieces of truncateAt bytes, 2 ms apart
  };
  int status = 200;
  std::string body;
  Mode mode = Mode::Normal;
  std::size_t truncateAt = 0;
  std::vector<std::string> extraHeaders;
};

struct HttpRequest {
  std::string method;
  std::string target;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
};

class HttpServer {
 public:
  HttpServer();
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  void SetRoute(const std::string& path, const HttpRoute& route);
  // A route made per request (on the connection's thread), for replies that
  // depend on what was asked; it takes the place of a fixed route.
  using Handler = std::function<HttpRoute(const HttpRequest&)>;
  void SetHandler(const std::string& path, Handler handler);
  // "http://127.0.0.1:<port>" followed by the path.
  std::string Url(const std::string& path) const;
  // Lets held replies go out.
  void Release();
  std::vector<HttpRequest> Requests();
  // Called on the connection's thread with every request once read; set
  // before the first request.
  void SetRequestObserver(std::function<void(const HttpRequest&)> observer) {
    mObserver = std::move(observer);
  }
  int Port() const { return mPort; }

 private:
  void AcceptLoop();
  void Serve(int fd);
  void Reply(int fd, const HttpRequest& request);

  int mListen = -1;
  int mPort = 0;
  std::atomic<bool> mStopping{false};
  std::thread mAcceptThread;
  std::mutex mLock;
  std::condition_variable mReleased;
  bool mRelease = false;
  std::map<std::string, HttpRoute> mRoutes;
  std::map<std::string, Handler> mHandlers;
  std::vector<HttpRequest> mRequests;
  std::function<void(const HttpRequest&)> mObserver;
  std::vector<std::thread> mConnections;
};

}  // namespace LocalServer

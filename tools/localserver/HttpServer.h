#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/localserver/ConnectionSlots.h"

// The local server's HTTP side: a small real HTTP/1.1 server on 127.0.0.1
// for downloads and error reports. Each
// path has a route: status, body and how the reply goes out. Every request
// is recorded (method, target, header fields; the body only where a test
// asks for it), the last ones up to a count and a size. One thread accepts;
// each connection gets its own thread, so a held reply does not block the
// others; an ended one is joined at once. Replies always close the
// connection. A client over a limit (time, head or body size) has its
// connection closed; the others go on being served. At a connection limit
// the oldest connection still sending its request makes room for the new
// one, so that slow clients cannot keep everyone else out; only when every
// connection counted is being answered is the new one refused.
namespace LocalServer {

struct HttpLimits {
  int maxConnections = 64;
  // Nearly every client of a loopback server comes from 127.0.0.1.
  int maxPerAddress = 48;
  std::size_t maxHeadBytes = 16 * 1024;
  std::size_t maxBodyBytes = 4 * 1024 * 1024;
  // Seconds from accepting to the whole request read.
  double requestSeconds = 10.0;
};

struct HttpRoute {
  enum class Mode {
    Normal,    // status and body
    Hold,      // nothing is sent until Release() (or the server stops)
    Truncate,  // announces the whole body, sends truncateAt bytes, closes
    Ranges,    // honours "Range: bytes=N-" with 206 (416 beyond the end)
    Trickle,   // sends the body in pieces of truncateAt bytes, 2 ms apart
    Stall,     // announces the whole body, sends truncateAt bytes, then
               // nothing until Release() (or the server stops), and closes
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
  explicit HttpServer(HttpLimits limits = HttpLimits());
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
  // The requests read so far, the last kKeptRequests of them and at most
  // kKeptBytes together (always the last one); their bodies are empty
  // unless KeepBodies was called.
  std::vector<HttpRequest> Requests();
  static constexpr std::size_t kKeptRequests = 4096;
  static constexpr std::size_t kKeptBytes = 8 * 1024 * 1024;
  // Requests() keeps the bodies of the requests read from now on, for a
  // test that looks at what was posted.
  void KeepBodies();
  // Called on the connection's thread with every request once read; set
  // before the first request.
  void SetRequestObserver(std::function<void(const HttpRequest&)> observer) {
    mObserver = std::move(observer);
  }
  int Port() const { return mPort; }
  // Connections being served now, and those closed at once for a limit.
  int GetOpenCount();
  // The most connections served at once so far.
  int GetPeakOpenCount();
  int GetRefusedCount() const { return mRefused.load(); }
  // Requests closed unanswered: too slow, too long or malformed.
  int GetRejectedCount() const { return mRejected.load(); }
  // Connections closed before their request was whole, to make room.
  int GetEvictedCount() const { return mEvicted.load(); }

 private:
  void AcceptLoop();
  void Accept();
  void Reap();
  // Closes the oldest connection still reading its request (from the
  // address, when one is given) to make room; false when there is none.
  // Called with mConnectionsLock held.
  bool EvictOne(const std::string* address);
  // Reads and answers one request; the caller closes the socket.
  void Serve(int fd, int id);
  // Reads one request within the deadline; false (nothing to answer) when
  // the client was too slow, sent too much or nothing that parses.
  bool ReadRequest(int fd, HttpRequest& request);
  // Waits for the socket to be readable until the deadline or a stop.
  bool WaitReadable(int fd, std::chrono::steady_clock::time_point deadline);
  void Reply(int fd, const HttpRequest& request);
  // Keeps a large body's buffer for the next large request, while fewer
  // than kSpareBodies are kept: a flood of large bodies reuses the same
  // memory rather than asking the system for more each time.
  void Recycle(std::string&& body);
  static constexpr std::size_t kSpareBodies = 4;
  static constexpr std::size_t kSpareFrom = 64 * 1024;

  HttpLimits mLimits;
  int mListen = -1;
  int mPort = 0;
  // Readable once the server stops (never drained), and whenever a
  // connection ended and waits to be joined (drained by the accept loop).
  int mStopEvent = -1;
  int mEndedEvent = -1;
  std::atomic<bool> mStopping{false};
  std::atomic<int> mRefused{0};
  std::atomic<int> mRejected{0};
  std::atomic<int> mEvicted{0};
  std::thread mAcceptThread;
  std::mutex mLock;
  std::condition_variable mReleased;
  bool mRelease = false;
  std::map<std::string, HttpRoute> mRoutes;
  std::map<std::string, Handler> mHandlers;
  std::deque<HttpRequest> mRequests;
  std::size_t mKeptBytes = 0;
  bool mKeepBodies = false;
  std::vector<std::string> mSpareBodies;
  std::function<void(const HttpRequest&)> mObserver;
  struct Connection {
    std::thread thread;
    int fd = -1;
    std::string address;
    // Still reading its request: the only state in which it may be
    // evicted (its socket shut down, its counts given back at once).
    bool reading = true;
    bool evicted = false;
    bool done = false;
  };
  // With mConnectionsLock held.
  ConnectionSlots mSlots;
  std::mutex mConnectionsLock;
  int mNextConnection = 0;
  std::map<int, Connection> mConnections;
};

}  // namespace LocalServer

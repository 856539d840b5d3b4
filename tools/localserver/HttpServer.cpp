/*
 * Runs a loopback HTTP/1.1 server: one accept thread waits in poll() on a stop eventfd, an
 * ended-connection eventfd and the listening socket, and starts a thread for each accepted
 * connection. Each connection thread reads one request under time and size limits and records a
 * trimmed copy. It then picks a handler or a fixed route by path, writes the reply and closes the
 * socket, marks its Connection done and signals the accept thread to join it. mConnectionsLock
 * guards the connection map and slot counts. mLock guards routes, handlers, kept requests, spare
 * buffers and the release flag that held replies wait on.
 */
#include "tools/localserver/HttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <utility>

#include "tools/localserver/HttpRequestParser.h"
#include "tools/localserver/WakeSocket.h"

namespace LocalServer {

namespace {

// Loops because send() may take only part of the buffer. MSG_NOSIGNAL turns a peer that hung up
// into a false return instead of SIGPIPE. A zero or negative result ends the loop with false, and
// that includes a send timeout from the SO_SNDTIMEO set in Serve.
bool SendAll(int fd, const char* data, std::size_t n) {
  while (n > 0) {
    const ssize_t sent = ::send(fd, data, n, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    data += sent;
    n -= static_cast<std::size_t>(sent);
  }
  return true;
}

// Any status not listed still gets a well-formed status line, with the generic word as its reason.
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

// What a kept request holds, roughly.
std::size_t KeptSize(const HttpRequest& request) {
  // Each header is charged 64 extra bytes as a rough cost of its map node. The same function is
  // used when adding and when dropping a request, so mKeptBytes stays the sum over mRequests.
  std::size_t size = sizeof request + request.method.size() + request.target.size() + request.body.size();
  for (const auto& [name, value] : request.headers) size += 64 + name.size() + value.size();
  return size;
}

}  // namespace

// Port 0 lets the kernel pick a free port, which getsockname then reports into mPort for Url().
// The accept thread starts last, after every descriptor it polls exists.
HttpServer::HttpServer(HttpLimits limits) : mLimits(limits) {
  mStopEvent = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  mEndedEvent = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  mListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  ::setsockopt(mListen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  ::bind(mListen, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::listen(mListen, 128);
  socklen_t length = sizeof address;
  ::getsockname(mListen, reinterpret_cast<sockaddr*>(&address), &length);
  mPort = ntohs(address.sin_port);
  mAcceptThread = std::thread([this] { AcceptLoop(); });
}

// mStopping is set before the signals so that woken waits see it. Release wakes threads blocked on
// mReleased. The accept thread is joined before the map is taken, so no Connection can be added
// after the swap.
HttpServer::~HttpServer() {
  mStopping = true;
  Signal(mStopEvent);
  Release();
  mAcceptThread.join();
  // Moved out under the lock and joined outside it, because each ending connection thread takes
  // mConnectionsLock itself and would otherwise deadlock against the join.
  std::map<int, Connection> connections;
  {
    std::lock_guard<std::mutex> lock(mConnectionsLock);
    connections.swap(mConnections);
  }
  for (auto& [id, connection] : connections) connection.thread.join();
  ::close(mListen);
  ::close(mStopEvent);
  ::close(mEndedEvent);
}

// Replaces any route already at the path. A handler at the same path still wins over it in Reply.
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

// mRelease is never reset, so every later Hold or Stall reply also goes out at once.
void HttpServer::Release() {
  std::lock_guard<std::mutex> lock(mLock);
  mRelease = true;
  mReleased.notify_all();
}

// Copied under mLock so the caller gets a snapshot while connection threads keep appending.
std::vector<HttpRequest> HttpServer::Requests() {
  std::lock_guard<std::mutex> lock(mLock);
  return std::vector<HttpRequest>(mRequests.begin(), mRequests.end());
}

void HttpServer::KeepBodies() {
  std::lock_guard<std::mutex> lock(mLock);
  mKeepBodies = true;
}

// Counts map entries, and these include connections already done but not yet reaped by the accept
// loop.
int HttpServer::GetOpenCount() {
  std::lock_guard<std::mutex> lock(mConnectionsLock);
  return static_cast<int>(mConnections.size());
}

int HttpServer::GetPeakOpenCount() {
  std::lock_guard<std::mutex> lock(mConnectionsLock);
  return mSlots.Peak();
}

// poll blocks with no timeout. A stop, an ended connection or a new connection wakes it, and a
// failed poll such as EINTR just goes round again.
void HttpServer::AcceptLoop() {
  while (!mStopping) {
    pollfd entries[3] = {{mStopEvent, POLLIN, 0}, {mEndedEvent, POLLIN, 0}, {mListen, POLLIN, 0}};
    if (::poll(entries, 3, -1) <= 0) continue;
    // mStopEvent is never drained, so once stopping every poll returns at once. This check keeps
    // shutdown from accepting.
    if (mStopping) break;
    if ((entries[1].revents & POLLIN) != 0) {
      // Draining before Reap means a connection that ends while Reap runs leaves the event
      // readable again and is caught next round.
      Drain(mEndedEvent);
      Reap();
    }
    if ((entries[2].revents & POLLIN) != 0) Accept();
  }
}

// Threads are moved out under the lock and joined after it is released. A done thread has only its
// shutdown, close and signal left, so the join is short.
void HttpServer::Reap() {
  std::vector<std::thread> ended;
  {
    std::lock_guard<std::mutex> lock(mConnectionsLock);
    for (auto it = mConnections.begin(); it != mConnections.end();) {
      if (it->second.done) {
        ended.push_back(std::move(it->second.thread));
        it = mConnections.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (std::thread& thread : ended) thread.join();
}

void HttpServer::Accept() {
  sockaddr_storage peer{};
  socklen_t length = sizeof peer;
  const int fd = ::accept4(mListen, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
  if (fd < 0) {
    // Out of descriptors the listener stays ready: wait for a connection to
    // end rather than spin.
    if (errno == EMFILE || errno == ENFILE) {
      pollfd entry{mEndedEvent, POLLIN, 0};
      ::poll(&entry, 1, 50);
    }
    return;
  }
  const std::string address = PeerAddress(peer);
  std::lock_guard<std::mutex> lock(mConnectionsLock);
  const int fromAddress = mSlots.From(address);
  // At a limit an unfinished request makes room (one from this address
  // frees a slot under both limits).
  const bool room = fromAddress >= mLimits.maxPerAddress        ? EvictOne(&address)
                    : mSlots.Active() >= mLimits.maxConnections ? EvictOne(nullptr)
                                                                : true;
  if (!room) {
    mRefused.fetch_add(1);
    ::close(fd);
    return;
  }
  // Ids only grow, so map order is accept order; EvictOne relies on that.
  const int id = ++mNextConnection;
  Connection& connection = mConnections[id];
  connection.fd = fd;
  connection.address = address;
  // std::thread throws std::system_error when no thread can be started. The entry is then erased
  // and the socket closed, and the connection is counted as refused.
  try {
    connection.thread = std::thread([this, fd, id] {
      Serve(fd, id);
      {
        // The slot is free before the client sees the end of the reply, so
        // its next request finds it free. An evicted connection gave its
        // slot back when it was evicted.
        std::lock_guard<std::mutex> done(mConnectionsLock);
        // The entry is missing only after the destructor has swapped the map out, since Reap
        // erases only entries already marked done here.
        auto found = mConnections.find(id);
        if (found != mConnections.end()) {
          if (!found->second.evicted) mSlots.Give(found->second.address);
          found->second.done = true;
        }
      }
      ::shutdown(fd, SHUT_RDWR);
      ::close(fd);
      // Wakes the accept loop to reap and join this thread.
      Signal(mEndedEvent);
    });
  } catch (const std::system_error&) {
    mConnections.erase(id);
    mRefused.fetch_add(1);
    ::close(fd);
    return;
  }
  // The lock taken above is still held, so the new thread's Give, which needs the same lock,
  // cannot run before this Take.
  mSlots.Take(address);
}

bool HttpServer::EvictOne(const std::string* address) {
  // Ids grow with the order of accepting: the first match is the oldest.
  for (auto& [id, connection] : mConnections) {
    // Only connections still reading and not already evicted or done qualify; with an address,
    // only those from it. When all are being answered, the result is false and Accept refuses the
    // newcomer.
    if (!connection.reading || connection.evicted || connection.done) continue;
    if (address != nullptr && connection.address != *address) continue;
    connection.evicted = true;
    // Ends its wait for the request's bytes at once; its thread closes it.
    ::shutdown(connection.fd, SHUT_RDWR);
    // The slot is given back here rather than when the thread ends, which is why that thread skips
    // Give when evicted is set.
    mSlots.Give(connection.address);
    mEvicted.fetch_add(1);
    return true;
  }
  return false;
}

// Polls in slices of at most 60 s so the int timeout cannot overflow on long deadlines. mStopEvent
// wakes it at shutdown. Any revents on the socket, including an error or hang-up, counts as ready,
// and the recv that follows reports it.
bool HttpServer::WaitReadable(int fd, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    if (mStopping) return false;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
            .count();
    if (left <= 0) return false;
    pollfd entries[2] = {{fd, POLLIN, 0}, {mStopEvent, POLLIN, 0}};
    const int ready = ::poll(entries, 2, static_cast<int>(std::min<long long>(left, 60000)));
    if (ready < 0 && errno != EINTR) return false;
    if (ready > 0 && entries[0].revents != 0) return true;
  }
}

bool HttpServer::ReadRequest(int fd, HttpRequest& request) {
  // One deadline covers the head and the body together.
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                             std::chrono::duration<double>(mLimits.requestSeconds));
  std::string data;
  char chunk[4096];
  std::size_t headLength = 0;
  std::size_t bodyLength = 0;
  for (;;) {
    // The whole buffer is parsed again after each recv until the head is complete or refused. On
    // completion it yields the head length and the announced body length.
    const HeadResult head =
        ParseHttpHead(data, mLimits.maxHeadBytes, mLimits.maxBodyBytes, request, headLength, bodyLength);
    if (head == HeadResult::Refused) return false;
    if (head == HeadResult::Complete) break;
    if (!WaitReadable(fd, deadline)) return false;
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    data.append(chunk, static_cast<std::size_t>(n));
  }
  // One allocation of the announced length, filled only as bytes come: a
  // client that announces much and sends little costs little.
  if (bodyLength >= kSpareFrom) {
    // Reuses a buffer kept by Recycle, but only for bodies of at least kSpareFrom bytes.
    std::lock_guard<std::mutex> lock(mLock);
    if (!mSpareBodies.empty()) {
      request.body = std::move(mSpareBodies.back());
      mSpareBodies.pop_back();
    }
  }
  request.body.reserve(bodyLength);
  // Body bytes that came with the head start the body. Example: a 200-byte head, 4096 bytes read
  // and a 10000-byte body give 3896 bytes from data, and 6104 are left to receive.
  request.body.assign(data, headLength, bodyLength);
  // Frees the head buffer before a possibly large body is read.
  data = std::string();
  char piece[65536];
  while (request.body.size() < bodyLength) {
    if (!WaitReadable(fd, deadline)) return false;
    // Asks for no more than is still missing, so bytes after the body stay unread.
    const ssize_t n = ::recv(fd, piece, std::min(sizeof piece, bodyLength - request.body.size()), 0);
    if (n <= 0) return false;
    request.body.append(piece, static_cast<std::size_t>(n));
  }
  return true;
}

void HttpServer::Serve(int fd, int id) {
  // A client that stops reading the reply does not hold its thread for good.
  timeval sendLimit{static_cast<time_t>(mLimits.requestSeconds) + 1, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &sendLimit, sizeof sendLimit);
  // The send timeout is the request limit truncated to whole seconds plus one: 10.0 gives 11 s.
  HttpRequest request;
  const bool read = ReadRequest(fd, request);
  bool evicted = false;
  {
    // From here on the connection is being answered and stays.
    std::lock_guard<std::mutex> lock(mConnectionsLock);
    // Clearing reading under the lock means EvictOne can no longer pick this connection. If it
    // already had, evicted says so, and the request is dropped.
    auto found = mConnections.find(id);
    if (found != mConnections.end()) {
      found->second.reading = false;
      evicted = found->second.evicted;
    }
  }
  if (evicted || !read) {
    // Failures caused by eviction or shutdown are not counted as rejections.
    if (!evicted && !mStopping) mRejected.fetch_add(1);
    Recycle(std::move(request.body));
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mLock);
    // The kept copy leaves the body out unless KeepBodies was called.
    HttpRequest kept;
    kept.method = request.method;
    kept.target = request.target;
    kept.headers = request.headers;
    if (mKeepBodies) kept.body = request.body;
    // The most recent ones: a long-running server does not grow with them.
    mKeptBytes += KeptSize(kept);
    mRequests.push_back(std::move(kept));
    // The size > 1 test always keeps the newest request, even one that alone exceeds kKeptBytes.
    while (mRequests.size() > 1 && (mRequests.size() > kKeptRequests || mKeptBytes > kKeptBytes)) {
      mKeptBytes -= KeptSize(mRequests.front());
      mRequests.pop_front();
    }
  }
  // Called outside mLock, so an observer may call Requests() without deadlocking.
  if (mObserver) mObserver(request);
  Reply(fd, request);
  Recycle(std::move(request.body));
}

// Keeps by capacity, since the reserved buffer is what gets reused. The kSpareBodies cap bounds
// the memory held.
void HttpServer::Recycle(std::string&& body) {
  if (body.capacity() < kSpareFrom) return;
  std::lock_guard<std::mutex> lock(mLock);
  if (mSpareBodies.size() < kSpareBodies) mSpareBodies.push_back(std::move(body));
}

void HttpServer::Reply(int fd, const HttpRequest& request) {
  // The query is cut before lookup, so "/a?x=1" finds the route at "/a".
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
  // A held reply sends nothing if the wait ended because the server is stopping.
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
  // Content-Length is always the full body size, even when Truncate or Stall send fewer bytes.
  const std::string header = "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) +
                             "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + extra +
                             "Connection: close\r\n\r\n";
  if (!SendAll(fd, header.data(), header.size())) return;
  if (route.mode == HttpRoute::Mode::Trickle) {
    // A truncateAt of 0 is raised to 1 so the loop advances. Example: 10 bytes in pieces of 4 go
    // out as 4, 4 and 2.
    const std::size_t piece = std::max<std::size_t>(route.truncateAt, 1);
    for (std::size_t at = 0; at < body.size() && !mStopping; at += piece) {
      if (!SendAll(fd, body.data() + at, std::min(piece, body.size() - at))) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return;
  }
  const bool cut = route.mode == HttpRoute::Mode::Truncate || route.mode == HttpRoute::Mode::Stall;
  // Truncate and Stall send only truncateAt bytes under the full Content-Length, so the client
  // sees a short body.
  const std::size_t n = cut ? std::min(route.truncateAt, body.size()) : body.size();
  if (!SendAll(fd, body.data(), n) || route.mode != HttpRoute::Mode::Stall) return;
  // Stall keeps the connection open until Release or stop. Serve's caller then closes it.
  std::unique_lock<std::mutex> lock(mLock);
  mReleased.wait(lock, [this] { return mRelease || mStopping.load(); });
}

}  // namespace LocalServer

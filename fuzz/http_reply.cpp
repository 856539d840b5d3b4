// Arbitrary bytes as the whole reply of a loopback server, read by the HTTP
// request process and by a resuming file download: neither may crash, the
// request's results must agree with each other, and a failed or refused
// resume must leave the partial file as it was.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "fuzz/support/FuzzGuard.h"
#include "platformlib/http/FileDownloader.h"
#include "platformlib/http/HTTP.h"
#include "platformlib/process/ProcessManager.h"

namespace {

// Answers every connection with the current reply after reading its request.
class RawServer {
 public:
  // Binds to loopback with port zero, letting the system pick a free port, which getsockname reads
  // back so Url() names it.
  RawServer() {
    mListen = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(mListen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(mListen, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(mListen, 16);
    socklen_t length = sizeof address;
    ::getsockname(mListen, reinterpret_cast<sockaddr*>(&address), &length);
    mPort = ntohs(address.sin_port);
    // The detached loop keeps using this object; Server() allocates it with new and never deletes
    // it, so the pointer stays valid for the whole process.
    std::thread([this] { Loop(); }).detach();
  }
  void SetReply(const std::string& reply) {
    std::lock_guard<std::mutex> lock(mLock);
    mReply = reply;
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(mPort) + "/f"; }

 private:
  void Loop() {
    for (;;) {
      const int fd = ::accept(mListen, nullptr, nullptr);
      if (fd < 0) continue;
      std::string request;
      char chunk[2048];
      // Reads only until the blank line that ends the headers, a one-second silence or the
      // client's close; any request body is ignored, then the reply goes out regardless.
      while (request.find("\r\n\r\n") == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 1000) <= 0) break;
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) break;
        request.append(chunk, static_cast<std::size_t>(n));
      }
      // Copied under the lock so SetReply from the fuzzing thread can replace the reply while this
      // connection is still sending.
      std::string reply;
      {
        std::lock_guard<std::mutex> lock(mLock);
        reply = mReply;
      }
      std::size_t at = 0;
      while (at < reply.size()) {
        // MSG_NOSIGNAL makes a client that hangs up early give a send error here instead of a
        // SIGPIPE ending the process.
        const ssize_t sent = ::send(fd, reply.data() + at, reply.size() - at, MSG_NOSIGNAL);
        if (sent <= 0) break;
        at += static_cast<std::size_t>(sent);
      }
      ::shutdown(fd, SHUT_RDWR);
      ::close(fd);
    }
  }

  int mListen = -1;
  int mPort = 0;
  std::mutex mLock;
  std::string mReply;
};

RawServer& Server() {
  static RawServer* server = new RawServer;
  return *server;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string content;
  char buffer[4096];
  // The last short read fails but still sets gcount, so its bytes are appended: 5000 bytes append
  // 4096, then 904, then stop at gcount 0.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
    content.append(buffer, static_cast<std::size_t>(in.gcount()));
  return content;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  JyFuzz::guard([&] {
    RawServer& server = Server();
    server.SetReply(std::string(reinterpret_cast<const char*>(data), size));

    PlatformLib::PPtr<PlatformLib::IphoneHTTP> http =
        new PlatformLib::IphoneHTTP(server.Url().c_str(), nullptr);
    http->Start();
    // At most 20000 pumps of the process manager; the first 51 spin, then each waits 100
    // microseconds, bounding a stuck request at about two seconds.
    for (int i = 0; i < 20000 && http->GetState() != PlatformLib::eProcessState::Finished; ++i) {
      PlatformLib::gProcessManager.Update();
      if (i > 50) std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    if (http->GetState() == PlatformLib::eProcessState::Finished) {
      const std::int32_t code = http->GetResponseCode();
      // A 2xx code must come with a body and no error, and any body present must be non-empty.
      if (code >= 200 && code < 300 && (http->HasError() || http->GetResponseBody().IsNull())) std::abort();
      if (!http->GetResponseBody().IsNull() && http->GetResponseBody()->GetLength() <= 0) std::abort();
    }
    // Taken out of the process manager before the PPtr releases the request.
    http->Unregister();

    // The process id keeps parallel fuzzing workers from sharing one partial file.
    const std::string path = "/tmp/fuzz_http_reply_" + std::to_string(::getpid());
    const std::string partial = "0123456789abcdef";
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out << partial;
    }
    PlatformLib::PPtr<PlatformLib::cIphoneFileDownloader> d = new PlatformLib::cIphoneFileDownloader;
    d->DownloadSimple(server.Url().c_str(), path.c_str(), 10);
    for (int i = 0; i < 20000 && d->Update() == PlatformLib::cIphoneFileDownloader::StatusDownloading; ++i) {
      if (i > 50) std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    // Stopped before reading so no write can still land in the file.
    d->StopDownload();
    const std::string after = ReadFile(path);
    const std::int32_t status = d->GetHttpStatus();
    // A resume keeps the first ten bytes unless the server sent the whole file.
    if (status != 200 && after.compare(0, 10, partial, 0, 10) != 0) std::abort();
    // Any status other than 200 or 206 must leave the sixteen bytes exactly as written.
    if (status != 200 && status != 206 && after != partial) std::abort();
    ::unlink(path.c_str());
  });
  return 0;
}

#include "tools/localserver/Server.h"

#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "tools/localserver/FrameCodec.h"
#include "tools/localserver/Link.h"

namespace LocalServer {

namespace {

// The server-event message a quiet connection gets: channel 'E', listener
// 255, which no client listens to; it only counts as traffic.
const std::string kHeartbeat("E\xFF", 2);

}  // namespace

Server::Server(ServerOptions options) : mOptions(std::move(options)) {
  if (!mOptions.clock) {
    const auto start = std::chrono::steady_clock::now();
    mOptions.clock = [start] {
      return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
  }
}

Server::~Server() {
  Stop();
  if (mContext != nullptr) SSL_CTX_free(mContext);
}

void Server::AddHandler(std::unique_ptr<ChannelHandler> handler) {
  const char letter = handler->GetLetter();
  mHandlers[letter] = std::move(handler);
}

bool Server::Start(std::string& error) {
  if (mOptions.tls) {
    if (mOptions.stateFolder.empty()) {
      error = "a TLS server needs a state folder for its certificates";
      return false;
    }
    if (!mPki.LoadOrCreate(mOptions.stateFolder, error)) return false;
    mContext = MakeServerContext(mPki.GetServerCertificate(), mPki.GetServerKey(), true);
    if (mContext == nullptr) {
      error = "OpenSSL refused the server certificate";
      return false;
    }
  }
  mListenerV4 = ListenOnLoopback(false, mOptions.port, mPort);
  if (mListenerV4 == -1) {
    error = "cannot listen on 127.0.0.1:" + std::to_string(mOptions.port);
    return false;
  }
  // The same port on ::1 when the machine has IPv6; without it IPv4 serves.
  std::uint16_t port6 = 0;
  mListenerV6 = ListenOnLoopback(true, mPort, port6);
  mStop = false;
  mAcceptThread = std::thread([this] { AcceptLoop(); });
  mLog.Add("listening on port " + std::to_string(mPort) + (mOptions.tls ? " (TLS 1.2)" : " (plain)"));
  return true;
}

void Server::Stop() {
  mStop = true;
  if (mAcceptThread.joinable()) mAcceptThread.join();
  std::vector<Connection> threads;
  {
    std::lock_guard<std::mutex> guard(mThreadsLock);
    threads.swap(mThreads);
  }
  for (Connection& connection : threads) connection.thread.join();
  if (mListenerV4 != -1) ::close(mListenerV4);
  if (mListenerV6 != -1) ::close(mListenerV6);
  mListenerV4 = -1;
  mListenerV6 = -1;
}

void Server::SetScenario(const Scenario& scenario) {
  std::lock_guard<std::mutex> guard(mScenarioLock);
  mScenario = scenario;
}

Scenario Server::GetScenario() {
  std::lock_guard<std::mutex> guard(mScenarioLock);
  return mScenario;
}

int Server::TakeForcedResult(int type) {
  std::lock_guard<std::mutex> guard(mScenarioLock);
  auto found = mScenario.forced.find(type);
  if (found == mScenario.forced.end() || found->second.empty()) return -1;
  const int code = found->second.front();
  found->second.pop_front();
  return code;
}

double Server::Now() const { return mOptions.clock(); }

void Server::AcceptLoop() {
  int next = 0;
  while (!mStop) {
    pollfd entries[2] = {{mListenerV4, POLLIN, 0}, {mListenerV6, POLLIN, 0}};
    const nfds_t count = mListenerV6 != -1 ? 2 : 1;
    if (::poll(entries, count, 10) <= 0) continue;
    for (nfds_t i = 0; i < count; ++i) {
      if ((entries[i].revents & POLLIN) == 0) continue;
      const int socket = ::accept4(entries[i].fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (socket == -1) continue;
      const int id = ++next;
      mAccepted.fetch_add(1);
      std::lock_guard<std::mutex> guard(mThreadsLock);
      for (auto it = mThreads.begin(); it != mThreads.end();) {
        if (it->done->load()) {
          it->thread.join();
          it = mThreads.erase(it);
        } else {
          ++it;
        }
      }
      auto done = std::make_shared<std::atomic<bool>>(false);
      mThreads.push_back({std::thread([this, socket, id, done] {
                            Serve(socket, id);
                            done->store(true);
                          }),
                          done});
    }
  }
}

bool Server::SendReplies(Link& link, const std::vector<std::string>& replies, const Faults& faults) {
  if (faults.silent || replies.empty()) return true;
  std::string bytes;
  for (const std::string& reply : replies) {
    std::string frame = Frame(reply.substr(0, kMaxFrameMessage), 1);
    // A padding count no frame can have.
    if (faults.badPadding) frame[2] = static_cast<char>(0xF0);
    bytes += frame;
  }
  if (faults.merge) bytes += Frame(kHeartbeat, 1);
  if (!faults.split) return link.WriteAll(bytes, mStop);
  for (char byte : bytes) {
    if (!link.WriteAll(std::string(1, byte), mStop)) return false;
  }
  return true;
}

void Server::Serve(int socket, int id) {
  mOpen.fetch_add(1);
  const std::string name = "[" + std::to_string(id) + "] ";
  {
    Link link(socket, mContext);
    if (!link.Handshake(mStop)) {
      mLog.Add(name + "handshake failed: " + link.GetError());
    } else {
      mLog.Add(name + "connected" + (mContext != nullptr ? " over TLS as " + link.GetServerName() : ""));
      Session session;
      session.id = id;
      session.name = name;
      FrameDecoder decoder;
      const int dropGeneration = mDropGeneration.load();
      double lastSend = Now();
      int received = 0;
      bool stalled = false;
      bool open = true;
      while (open && !mStop) {
        if (mDropGeneration.load() != dropGeneration) {
          mLog.Add(name + "dropped by the server");
          break;
        }
        const Faults faults = GetScenario().faults;
        // A scenario changed under a running link takes effect at once.
        if (faults.stallAfter >= 0 && received >= faults.stallAfter && !stalled) {
          mLog.Add(name + "stalling after " + std::to_string(received) + " messages");
          stalled = true;
        }
        if (faults.dropAfter >= 0 && received >= faults.dropAfter) {
          mLog.Add(name + "dropping the link after " + std::to_string(received) + " messages");
          break;
        }
        if (stalled) {
          ::poll(nullptr, 0, 2);
          continue;
        }
        std::string bytes;
        if (!link.Read(bytes, 2)) {
          mLog.Add(name + "closed by the client");
          break;
        }
        std::vector<std::string> messages;
        if (!bytes.empty() && !decoder.Feed(bytes, messages)) {
          mLog.Add(name + "bad frame from the client");
          break;
        }
        for (const std::string& message : messages) {
          ++received;
          if (message.empty()) {
            mLog.Add(name + "empty message");
            continue;
          }
          auto handler = mHandlers.find(message[0]);
          std::vector<std::string> replies;
          if (handler == mHandlers.end()) {
            mLog.Add(name + message[0] + " unhandled " + HexText(message.substr(1)));
          } else {
            open = handler->second->OnMessage(session, message.substr(1), replies);
          }
          // Stamped with the time before the write: a driven clock may move
          // on while the bytes go out.
          const double sentAt = Now();
          if (!SendReplies(link, replies, faults)) open = false;
          if (!replies.empty() && !faults.silent) lastSend = sentAt;
          if (faults.dropAfter >= 0 && received >= faults.dropAfter) {
            mLog.Add(name + "dropping the link after " + std::to_string(received) + " messages");
            open = false;
          }
          if (faults.stallAfter >= 0 && received >= faults.stallAfter && !stalled) {
            mLog.Add(name + "stalling after " + std::to_string(received) + " messages");
            stalled = true;
          }
          if (!open || stalled) break;
        }
        // The clock first: a test that makes the server silent does so before
        // it moves the clock, so a due heartbeat always sees the new faults.
        const double now = Now();
        const Scenario current = GetScenario();
        if (open && !stalled && !current.faults.silent && now - lastSend >= current.heartbeatSeconds) {
          if (!link.WriteAll(Frame(kHeartbeat, 1), mStop)) break;
          lastSend = now;
          mLog.Add(name + "E heartbeat");
        }
      }
    }
  }
  mLog.Add(name + "closed");
  mOpen.fetch_sub(1);
}

}  // namespace LocalServer

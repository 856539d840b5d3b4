#include "tools/localserver/Server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "tools/localserver/FrameCodec.h"
#include "tools/localserver/Link.h"
#include "tools/localserver/WakeSocket.h"
#include "tools/localserver/Wire.h"

namespace LocalServer {

namespace {

// The server-event message a quiet connection gets: channel 'E', listener
// 255, which no client listens to; it only counts as traffic.
const std::string kHeartbeat("E\xFF", 2);

}  // namespace

Server::Server(ServerOptions options) : mOptions(std::move(options)) {
  mDrivenClock = static_cast<bool>(mOptions.clock);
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
  if (mAcceptWake == -1) mAcceptWake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (mAcceptWake == -1) {
    error = std::string("cannot make an eventfd: ") + std::strerror(errno);
    return false;
  }
  mStop = false;
  mAcceptThread = std::thread([this] { AcceptLoop(); });
  mLog.Add("listening on port " + std::to_string(mPort) + (mOptions.tls ? " (TLS 1.2)" : " (plain)"));
  return true;
}

void Server::Stop() {
  mStop = true;
  Signal(mAcceptWake);
  {
    // A connection accepted after this sees mStop when it is made.
    std::lock_guard<std::mutex> guard(mThreadsLock);
    for (auto& [id, connection] : mThreads) connection.state->closing = true;
  }
  WakeConnections();
  if (mAcceptThread.joinable()) mAcceptThread.join();
  std::map<int, Connection> threads;
  {
    std::lock_guard<std::mutex> guard(mThreadsLock);
    threads.swap(mThreads);
  }
  for (auto& [id, connection] : threads) {
    connection.thread.join();
    ::close(connection.wake);
  }
  if (mListenerV4 != -1) ::close(mListenerV4);
  if (mListenerV6 != -1) ::close(mListenerV6);
  if (mAcceptWake != -1) ::close(mAcceptWake);
  mListenerV4 = -1;
  mListenerV6 = -1;
  mAcceptWake = -1;
}

void Server::SetScenario(const Scenario& scenario) {
  {
    std::lock_guard<std::mutex> guard(mScenarioLock);
    mScenario = scenario;
  }
  // A scenario changed under a running link takes effect at once.
  WakeConnections();
}

void Server::DropConnections() {
  mDropGeneration.fetch_add(1);
  WakeConnections();
}

void Server::WakeConnections() {
  std::lock_guard<std::mutex> guard(mThreadsLock);
  for (auto& [id, connection] : mThreads) Signal(connection.wake);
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
  while (!mStop) {
    pollfd entries[3] = {{mAcceptWake, POLLIN, 0}, {mListenerV4, POLLIN, 0}, {mListenerV6, POLLIN, 0}};
    const nfds_t count = mListenerV6 != -1 ? 3 : 2;
    if (::poll(entries, count, -1) <= 0) continue;
    if ((entries[0].revents & POLLIN) != 0) {
      Drain(mAcceptWake);
      Reap();
    }
    for (nfds_t i = 1; i < count && !mStop; ++i) {
      if ((entries[i].revents & POLLIN) != 0) Accept(entries[i].fd);
    }
  }
}

void Server::Reap() {
  std::vector<Connection> ended;
  {
    std::lock_guard<std::mutex> guard(mThreadsLock);
    for (auto it = mThreads.begin(); it != mThreads.end();) {
      if (!it->second.done) {
        ++it;
        continue;
      }
      ended.push_back(std::move(it->second));
      it = mThreads.erase(it);
    }
  }
  for (Connection& connection : ended) {
    connection.thread.join();
    ::close(connection.wake);
  }
}

void Server::Accept(int listener) {
  sockaddr_storage peer{};
  socklen_t length = sizeof peer;
  const int socket = ::accept4(listener, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
  if (socket == -1) {
    // Out of descriptors the listener stays ready: wait a little for a
    // connection to end rather than spin.
    if (errno == EMFILE || errno == ENFILE) {
      pollfd entry{mAcceptWake, POLLIN, 0};
      ::poll(&entry, 1, 50);
    }
    return;
  }
  const int id = mAccepted.fetch_add(1) + 1;
  const std::string address = PeerAddress(peer);
  std::lock_guard<std::mutex> guard(mThreadsLock);
  const int fromAddress = mSlots.From(address);
  const ServerLimits& limits = mOptions.limits;
  const bool overAddress = fromAddress >= limits.maxPerAddress;
  std::string refusal;
  bool reserve = false;
  // At a limit a connection not signed in makes room (one from this
  // address frees a slot under both limits). When every one is signed in,
  // the new one waits in the reserve, making room there the same way.
  if ((overAddress || mSlots.Active() >= limits.maxConnections) &&
      !EvictOne(false, overAddress ? &address : nullptr)) {
    reserve = mSlots.Reserved() < limits.reserveConnections || EvictOne(true, nullptr);
    if (!reserve)
      refusal = overAddress
                    ? "refused: " + std::to_string(fromAddress) + " connections signed in from " + address
                    : "refused: " + std::to_string(mSlots.Active()) + " connections signed in";
  }
  const int wake = refusal.empty() ? ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK) : -1;
  if (refusal.empty() && wake == -1) refusal = std::string("refused: no eventfd: ") + std::strerror(errno);
  if (!refusal.empty()) {
    mRefused.fetch_add(1);
    mLog.Add("[" + std::to_string(id) + "] " + refusal);
    ::close(socket);
    return;
  }
  Connection& connection = mThreads[id];
  connection.wake = wake;
  connection.address = address;
  connection.reserve = reserve;
  connection.state = std::make_shared<LinkState>();
  connection.state->closing = mStop.load();
  try {
    connection.thread = std::thread([this, socket, id, wake, state = connection.state] {
      Serve(socket, id, wake, *state);
      {
        std::lock_guard<std::mutex> done(mThreadsLock);
        auto found = mThreads.find(id);
        if (found != mThreads.end()) {
          Release(found->second);
          found->second.done = true;
        }
      }
      Signal(mAcceptWake);
    });
  } catch (const std::system_error& failure) {
    mThreads.erase(id);
    ::close(wake);
    ::close(socket);
    mRefused.fetch_add(1);
    mLog.Add("[" + std::to_string(id) + "] refused: no thread: " + failure.what());
    return;
  }
  if (reserve) {
    mSlots.TakeReserve();
    mLog.Add("[" + std::to_string(id) +
             "] in the reserve: every connection that could make room is signed in");
  } else {
    mSlots.Take(address);
  }
}

void Server::Release(Connection& connection) {
  if (connection.released) return;
  connection.released = true;
  if (connection.reserve) {
    mSlots.GiveReserve();
  } else {
    mSlots.Give(connection.address);
  }
}

void Server::CloseForRoom(Connection& connection, CloseReason reason) {
  Release(connection);
  connection.state->reason = reason;
  connection.state->closing = true;
  Signal(connection.wake);
}

bool Server::EvictOne(bool reserve, const std::string* address) {
  // Ids grow with the order of accepting: the first match is the oldest.
  for (auto& [id, connection] : mThreads) {
    if (!connection.Holds() || connection.reserve != reserve || connection.state->signedIn) continue;
    if (address != nullptr && connection.address != *address) continue;
    CloseForRoom(connection, CloseReason::kNewConnection);
    mEvicted.fetch_add(1);
    return true;
  }
  return false;
}

Server::Connection* Server::FindNewerAccount(std::uint64_t user, const std::string* address) {
  Connection* newest = nullptr;
  std::uint64_t newestUser = 0;
  // Of the newest account's links, its newest (a later id).
  for (auto& [id, connection] : mThreads) {
    const LinkState& state = *connection.state;
    if (!connection.Holds() || connection.reserve || state.closing || !state.signedIn) continue;
    if (address != nullptr && connection.address != *address) continue;
    if (state.user > user && (newest == nullptr || state.user >= newestUser)) {
      newestUser = state.user;
      newest = &connection;
    }
  }
  return newest;
}

int Server::AdmitSignIn(int id, std::uint64_t user, std::vector<int>& closed) {
  std::lock_guard<std::mutex> guard(mThreadsLock);
  const auto found = mThreads.find(id);
  // A session that is no connection of this server (its handlers driven
  // directly) holds no slot: nothing to limit.
  if (found == mThreads.end()) return 0;
  // Already told to close (made room, or the server stops): nothing to admit.
  if (!found->second.Holds() || found->second.state->closing) return kTooManyConnections;
  Connection& signer = found->second;
  const ServerLimits& limits = mOptions.limits;
  // The account's other links; at its limit the one silent longest goes if
  // it is dead, else the sign-in is refused: closing a live link would have
  // its client reconnect at once and close this one in turn.
  int others = 0;
  Connection* dead = nullptr;
  double deadSince = 0.0;
  for (auto& [otherId, connection] : mThreads) {
    const LinkState& state = *connection.state;
    if (otherId == id || !connection.Holds() || state.closing || user == 0 || state.user != user) continue;
    ++others;
    const double lastMessageAt = state.lastMessageAt;
    if (dead == nullptr || lastMessageAt < deadSince) {
      dead = &connection;
      deadSince = lastMessageAt;
    }
  }
  if (others < limits.maxSessionsPerAccount) {
    dead = nullptr;
  } else if (dead == nullptr || Now() - deadSince < limits.deadSeconds) {
    return kTooManyConnections;
  }
  // A link from the reserve takes a slot: one that is free, one a link not
  // signed in gives up, or a newer account's. Closing the account's dead
  // link frees one too.
  Connection* newer = nullptr;
  if (signer.reserve) {
    // (A signed-in link holds a slot, never a place in the reserve.)
    const bool deadHere = dead != nullptr && dead->address == signer.address;
    const bool overAddress = mSlots.From(signer.address) - (deadHere ? 1 : 0) >= limits.maxPerAddress;
    const bool overTotal = mSlots.Active() - (dead != nullptr ? 1 : 0) >= limits.maxConnections;
    const std::string* from = overAddress ? &signer.address : nullptr;
    if ((overAddress || overTotal) && !EvictOne(false, from)) {
      newer = FindNewerAccount(user, from);
      if (newer == nullptr) return kTooManyConnections;
    }
  }
  for (auto& [otherId, connection] : mThreads) {
    if (&connection == dead) {
      CloseForRoom(connection, CloseReason::kSameAccount);
      closed.push_back(otherId);
    } else if (&connection == newer) {
      CloseForRoom(connection, CloseReason::kOlderAccount);
      closed.push_back(otherId);
    }
  }
  if (signer.reserve) {
    mSlots.GiveReserve();
    signer.reserve = false;
    mSlots.Take(signer.address);
  }
  signer.state->user = user;
  signer.state->signedIn = true;
  return kOK;
}

int Server::GetPeakOpenCount() {
  std::lock_guard<std::mutex> guard(mThreadsLock);
  return mSlots.Peak();
}

bool Server::SendReplies(Link& link, const std::vector<std::string>& replies, const Faults& faults,
                         const std::atomic<bool>& stop) {
  if (faults.silent || replies.empty()) return true;
  std::string bytes;
  for (const std::string& reply : replies) {
    std::string frame = Frame(reply.substr(0, kMaxFrameMessage), 1);
    // A padding count no frame can have.
    if (faults.badPadding) frame[2] = static_cast<char>(0xF0);
    bytes += frame;
  }
  if (faults.merge) bytes += Frame(kHeartbeat, 1);
  if (!faults.split) return link.WriteAll(bytes, stop);
  for (char byte : bytes) {
    if (!link.WriteAll(std::string(1, byte), stop)) return false;
  }
  return true;
}

void Server::Serve(int socket, int id, int wake, LinkState& state) {
  using Steady = std::chrono::steady_clock;
  const auto secondsSince = [](Steady::time_point then) {
    return std::chrono::duration<double>(Steady::now() - then).count();
  };
  mOpen.fetch_add(1);
  const std::string name = "[" + std::to_string(id) + "] ";
  const ServerLimits& limits = mOptions.limits;
  Session session;
  session.id = id;
  session.name = name;
  {
    Link link(socket, mContext);
    link.SetWakeDescriptor(wake);
    if (!link.Handshake(state.closing, limits.handshakeSeconds)) {
      if (!state.closing) mLog.Add(name + "handshake failed: " + link.GetError());
    } else {
      mLog.Add(name + "connected" + (mContext != nullptr ? " over TLS as " + link.GetServerName() : ""));
      FrameDecoder decoder;
      const int dropGeneration = mDropGeneration.load();
      double lastSend = Now();
      state.lastMessageAt = lastSend;
      // Idleness counts whole messages, not bytes: a link that trickles a
      // frame is as idle as a silent one.
      Steady::time_point lastMessage = Steady::now();
      // A message is awaited from the handshake on, and from the first byte
      // of each later one; it must be whole within the message time.
      bool awaiting = true;
      Steady::time_point awaitedSince = lastMessage;
      int received = 0;
      bool stalled = false;
      bool open = true;
      while (open && !state.closing) {
        if (mDropGeneration.load() != dropGeneration) {
          mLog.Add(name + "dropped by the server");
          break;
        }
        const Scenario scenario = GetScenario();
        const Faults& faults = scenario.faults;
        if (faults.stallAfter >= 0 && received >= faults.stallAfter && !stalled) {
          mLog.Add(name + "stalling after " + std::to_string(received) + " messages");
          stalled = true;
        }
        if (faults.dropAfter >= 0 && received >= faults.dropAfter) {
          mLog.Add(name + "dropping the link after " + std::to_string(received) + " messages");
          break;
        }
        const double idleFor = secondsSince(lastMessage);
        if (idleFor >= limits.idleSeconds) {
          mLog.Add(name + "closed after " + std::to_string(static_cast<int>(idleFor)) +
                   " s without a message");
          break;
        }
        // A stalled server reads nothing: the client is not to blame.
        const bool timed = awaiting && !stalled;
        const double awaitedFor = timed ? secondsSince(awaitedSince) : 0.0;
        if (timed && awaitedFor >= limits.messageSeconds) {
          char limit[32];
          std::snprintf(limit, sizeof limit, "%g", limits.messageSeconds);
          mLog.Add(name + "closed: no whole message within " + limit + " s (" +
                   std::to_string(decoder.GetPendingCount()) + " bytes of one)");
          break;
        }
        // How long nothing needs doing: the time limits, the next heartbeat;
        // a test's own clock is looked at every few milliseconds.
        double waitSeconds = limits.idleSeconds - idleFor;
        if (timed) waitSeconds = std::min(waitSeconds, limits.messageSeconds - awaitedFor);
        if (!stalled && !faults.silent)
          waitSeconds = std::min(waitSeconds, lastSend + scenario.heartbeatSeconds - Now());
        int waitMilliseconds = static_cast<int>(std::clamp(waitSeconds * 1000.0 + 1.0, 0.0, 60000.0));
        if (mDrivenClock) waitMilliseconds = std::min(waitMilliseconds, 5);
        if (stalled) {
          // Nothing is read; only a change of the scenario, a drop, a stop
          // or the idle limit ends the wait.
          pollfd entry{wake, POLLIN, 0};
          if (::poll(&entry, 1, waitMilliseconds) > 0) Drain(wake);
          continue;
        }
        std::string bytes;
        if (!link.Read(bytes, waitMilliseconds)) {
          mLog.Add(name + "closed by the client");
          break;
        }
        std::vector<std::string> messages;
        if (!bytes.empty() && !decoder.Feed(bytes, messages)) {
          mLog.Add(name + "bad frame from the client");
          break;
        }
        if (!bytes.empty()) {
          const Steady::time_point now = Steady::now();
          if (!messages.empty()) {
            lastMessage = now;
            state.lastMessageAt = Now();
          }
          // Bytes left over begin the next message now (or continue one
          // still awaited); none left: nothing is awaited.
          if (decoder.GetPendingCount() == 0) {
            awaiting = false;
          } else if (!awaiting || !messages.empty()) {
            awaiting = true;
            awaitedSince = now;
          }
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
            mLog.Add(name + message[0] + " unhandled, " + std::to_string(message.size() - 1) + " bytes");
          } else {
            open = handler->second->OnMessage(session, message.substr(1), replies);
            // Signed in through AdmitSignIn; a sign-out or a failed sign-in
            // leaves no account.
            state.signedIn = session.signedIn;
            if (!session.signedIn) state.user = 0;
          }
          // Stamped with the time before the write: a driven clock may move
          // on while the bytes go out.
          const double sentAt = Now();
          if (!SendReplies(link, replies, faults, state.closing)) open = false;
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
          if (!link.WriteAll(Frame(kHeartbeat, 1), state.closing)) break;
          lastSend = now;
          mLog.Add(name + "E heartbeat");
        }
      }
    }
  }
  // A link on its way out no longer counts for its account.
  state.user = 0;
  if (state.closing && !mStop) {
    const CloseReason reason = state.reason;
    mLog.Add(name + (reason == CloseReason::kSameAccount
                         ? "closed: its account signed in on another connection"
                     : reason == CloseReason::kOlderAccount ? "closed to make room for an older account"
                                                            : "closed to make room for a new connection"));
  }
  // Whatever the handlers kept for this connection goes with it.
  for (auto& [letter, handler] : mHandlers) handler->OnClosed(session);
  mLog.Add(name + "closed");
  mOpen.fetch_sub(1);
}

}  // namespace LocalServer

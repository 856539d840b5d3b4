#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/localserver/ConnectionSlots.h"
#include "tools/localserver/Pki.h"
#include "tools/localserver/Scenario.h"
#include "tools/localserver/ServerLog.h"

typedef struct ssl_ctx_st SSL_CTX;

// The project's own game server for loopback runs and tests. It listens on
// 127.0.0.1 and ::1 at one port, over TLS 1.2 (its CA and localhost
// certificate made at first start in its state folder) or, for unit tests,
// plain; serves every connection on its own thread (a bounded number of
// them, each reaped when it ends); cuts the framed
// messages and hands each to the handler of its channel letter. Handlers
// answer with whole messages (letter first), which go out framed, bent by
// the scenario's faults. A connection that sent nothing for the scenario's
// heartbeat time gets an 'E' message for listener 255. At a connection
// limit the oldest connection not signed in makes room for the new one, so
// that links which never sign in cannot keep a player out; an account signed
// in on more links than allowed gives up its oldest, so that one account
// cannot either.
//
//   LocalServer::ServerOptions options;
//   options.stateFolder = "/tmp/state";
//   LocalServer::Server server(options);
//   server.AddHandler(std::make_unique<LocalServer::UserChannel>(server));
//   server.Start(error);

namespace LocalServer {

class Server;

// One accepted connection as a handler sees it.
struct Session {
  int id = 0;
  std::string name;  // "[id] ", the prefix of its log lines
  // Set by the handler that signs accounts in: a signed-in connection is
  // never closed to make room for another (only for a newer sign-in of its
  // account).
  bool signedIn = false;
};

class ChannelHandler {
 public:
  virtual ~ChannelHandler() = default;
  virtual char GetLetter() const = 0;
  // One message of this handler's letter, the letter taken off. Replies are
  // appended as whole messages; false closes the connection afterwards.
  virtual bool OnMessage(Session& session, const std::string& payload, std::vector<std::string>& replies) = 0;
  // The session's connection ended, however it ended: state kept for it
  // goes.
  virtual void OnClosed(const Session& session) { (void)session; }
};

// What one client may take of the server. A connection over a time limit
// is closed when the time is up; at a connection limit the oldest one not
// signed in is closed to make room, and the new one is refused only when
// all those counted are signed in. The others go on being served. The
// times are real time, whatever clock the heartbeats follow.
struct ServerLimits {
  int maxConnections = 256;
  // Connections from one address; on the loopback interface nearly all
  // clients share 127.0.0.1, so this stays near the total.
  int maxPerAddress = 192;
  // Seconds from accepting to a finished TLS handshake.
  double handshakeSeconds = 10.0;
  // Seconds for a message to arrive whole, from its first byte (the first
  // message: from the handshake). The client writes each one at once; a
  // link that trickles bytes is closed here.
  double messageSeconds = 30.0;
  // Seconds without a whole message from the client (its keep-alives come
  // every 10 s).
  double idleSeconds = 120.0;
  // Connections signed in to one account. The client keeps one link; a
  // further sign-in closes the account's oldest, so that a client whose old
  // link is not yet seen dead gets in, and one account cannot take the
  // slots of others.
  int maxSessionsPerAccount = 1;
};

struct ServerOptions {
  bool tls = true;
  // Certificates and accounts; none: made anew in memory, forgotten at the end.
  std::string stateFolder;
  std::uint16_t port = 0;  // 0: any free port
  // Seconds for heartbeats; the steady clock unless a test drives its own.
  std::function<double()> clock;
  ServerLimits limits;
};

class Server {
 public:
  explicit Server(ServerOptions options);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Handlers are added before Start; one per letter.
  void AddHandler(std::unique_ptr<ChannelHandler> handler);
  // Listens; false with the reason.
  bool Start(std::string& error);
  // Closes every connection and the listeners; waits for their threads.
  void Stop();

  std::uint16_t GetPort() const { return mPort; }
  bool ListensOnIPv6() const { return mListenerV6 != -1; }
  // The CA file a client trusts (empty without TLS).
  std::string GetCAFile() const { return mOptions.tls ? mPki.GetCAFile() : std::string(); }
  const std::string& GetStateFolder() const { return mOptions.stateFolder; }

  void SetScenario(const Scenario& scenario);
  Scenario GetScenario();
  // The next forced result for a 'U' message type, or -1.
  int TakeForcedResult(int type);

  ServerLog& GetLog() { return mLog; }
  double Now() const;
  int GetOpenCount() const { return mOpen.load(); }
  int GetAcceptedCount() const { return mAccepted.load(); }
  // Connections closed at once for being over a limit.
  int GetRefusedCount() const { return mRefused.load(); }
  // Connections not signed in closed to make room for a new one.
  int GetEvictedCount() const { return mEvicted.load(); }
  // The most connections served at once so far.
  int GetPeakOpenCount();
  // Closes every open connection from this side (a dropped link).
  void DropConnections();
  // Closes the connection: its account signed in on a newer one.
  void CloseForNewerSession(int id);
  const ServerLimits& GetLimits() const { return mOptions.limits; }

 private:
  void AcceptLoop();
  void Accept(int listener);
  void Reap();
  // Makes every connection look at the stop flag, the scenario and the drop
  // generation now.
  void WakeConnections();
  // What a connection's thread and the accept thread share.
  struct LinkState {
    // Ends the connection: the server stops, or it makes room.
    std::atomic<bool> closing{false};
    std::atomic<bool> signedIn{false};
    // Closed because its account signed in on a newer connection.
    std::atomic<bool> replaced{false};
  };
  void Serve(int socket, int id, int wake, LinkState& state);
  bool SendReplies(class Link& link, const std::vector<std::string>& replies, const Faults& faults,
                   const std::atomic<bool>& stop);

  ServerOptions mOptions;
  Pki mPki;
  SSL_CTX* mContext = nullptr;
  int mListenerV4 = -1;
  int mListenerV6 = -1;
  std::uint16_t mPort = 0;
  std::map<char, std::unique_ptr<ChannelHandler>> mHandlers;
  ServerLog mLog;

  std::mutex mScenarioLock;
  Scenario mScenario;

  std::atomic<bool> mStop{false};
  std::atomic<int> mOpen{0};
  std::atomic<int> mAccepted{0};
  std::atomic<int> mRefused{0};
  std::atomic<int> mEvicted{0};
  std::atomic<int> mDropGeneration{0};
  // A test's own clock moves without telling the server: its links look at
  // it every few milliseconds. With the steady clock they sleep until due.
  bool mDrivenClock = false;
  std::thread mAcceptThread;
  // Wakes the accept thread: a stop, or a connection that ended and is to
  // be joined.
  int mAcceptWake = -1;
  // One per connection, with its own wake descriptor and the address it
  // counts against; ended ones are joined at once by the accept thread.
  struct Connection {
    std::thread thread;
    int wake = -1;
    std::string address;
    std::shared_ptr<LinkState> state;
    // Closed to make room: its slot was given back then.
    bool evicted = false;
    bool done = false;
  };
  // Closes the oldest connection not signed in (from the address, when one
  // is given); false when there is none. With mThreadsLock held.
  bool EvictOne(const std::string* address);
  // With mThreadsLock held.
  ConnectionSlots mSlots;
  std::mutex mThreadsLock;
  std::map<int, Connection> mThreads;  // by connection id
};

}  // namespace LocalServer

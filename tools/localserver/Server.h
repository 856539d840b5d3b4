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
#include "tools/localserver/Database.h"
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
// that links which never sign in cannot keep a player out; an account signs
// in on a few links at most, so that one account cannot either; and a few
// links past the limits wait for the sign-in of an account older than one
// holding a slot, so that a flood of fresh accounts cannot keep out those
// that were there before it.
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
  // Set by the handler that signs accounts in (through Server::AdmitSignIn):
  // a signed-in connection is never closed to make room for a new one, only
  // for a sign-in of its account once it is found dead, or of an older
  // account.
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
// signed in is closed to make room, and when all those counted are signed
// in the new one waits in the reserve. The others go on being served. The
// times are real time, whatever clock the heartbeats follow, except
// deadSeconds.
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
  // Connections signed in to one account: a game on two devices, or one
  // reconnecting before its old link is seen dead, gets in without closing
  // a live link (which its client would reconnect at once, and the two would
  // knock each other off), while one account cannot take the slots of
  // others. Past it a sign-in closes the account's link silent longest, if
  // that one is dead, or is refused with 69, on which the client stops.
  int maxSessionsPerAccount = 4;
  // Seconds without a whole message after which a signed-in link counts as
  // dead for a sign-in of its account: two keep-alives missed. On the
  // server's clock, which tests drive.
  double deadSeconds = 20.0;
  // Connections taken past the limits when every link that could make room
  // is signed in. Such a link gets a slot when it signs in to an account
  // older (registered before) than one holding a slot it may take, whose
  // link of the newest such account is closed; else it is refused with 69.
  // Fresh accounts, however many, so never keep out one that was there
  // before them: on the loopback interface every client shares an address,
  // and the address says nothing of whom a link serves.
  int reserveConnections = 16;
};

struct ServerOptions {
  bool tls = true;
  // Certificates and accounts; none: made anew in memory, forgotten at the end.
  std::string stateFolder;
  std::uint16_t port = 0;  // 0: any free port
  // Seconds for heartbeats; the steady clock unless a test drives its own.
  std::function<double()> clock;
  ServerLimits limits;
  // The store's database in the state folder.
  DatabaseOptions database;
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
  const DatabaseOptions& GetDatabaseOptions() const { return mOptions.database; }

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
  // The most connections served at once so far, the reserve's too.
  int GetPeakOpenCount();
  // Closes every open connection from this side (a dropped link).
  void DropConnections();
  // A sign-in of the account `user` on connection `id` is about to be
  // answered as done: admits it (0), marking the connection signed in as
  // that user, or refuses it with the result to answer (69, too many
  // connections), after which the caller closes the link. Admitting may
  // close other connections to keep the limits (the account's dead link, a
  // newer account's link for one from the reserve); their ids are put in
  // `closed`. User ids grow with registration: a smaller one is older. A
  // session of no connection (handlers driven directly) is admitted.
  int AdmitSignIn(int id, std::uint64_t user, std::vector<int>& closed);
  const ServerLimits& GetLimits() const { return mOptions.limits; }

 private:
  void AcceptLoop();
  void Accept(int listener);
  void Reap();
  // Makes every connection look at the stop flag, the scenario and the drop
  // generation now.
  void WakeConnections();
  // Why a connection was told to close to make room: for a new connection,
  // a sign-in of its account, or an older account's.
  enum class CloseReason { kNewConnection, kSameAccount, kOlderAccount };
  // What a connection's thread and the accept thread share.
  struct LinkState {
    // Ends the connection: the server stops, or it makes room.
    std::atomic<bool> closing{false};
    std::atomic<CloseReason> reason{CloseReason::kNewConnection};
    std::atomic<bool> signedIn{false};
    // The account signed in on it; 0 when none.
    std::atomic<std::uint64_t> user{0};
    // When its last whole message came, on the server's clock.
    std::atomic<double> lastMessageAt{0.0};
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
    // Taken past the limits: it holds a place in the reserve, not a slot.
    bool reserve = false;
    // Its slot (or place) was given back: when it was told to close to make
    // room, or when its thread ended.
    bool released = false;
    bool done = false;
    bool Holds() const { return !released && !done; }
  };
  // These four with mThreadsLock held. Gives back the connection's slot or
  // place in the reserve.
  void Release(Connection& connection);
  // Releases the connection and tells it to close for the reason.
  void CloseForRoom(Connection& connection, CloseReason reason);
  // Closes the oldest connection not signed in, in the reserve or not as
  // asked (from the address, when one is given); false when there is none.
  bool EvictOne(bool reserve, const std::string* address);
  // The connection of the newest account newer than `user` holding a slot
  // (from the address, when one is given); null when there is none.
  Connection* FindNewerAccount(std::uint64_t user, const std::string* address);
  // With mThreadsLock held.
  ConnectionSlots mSlots;
  std::mutex mThreadsLock;
  std::map<int, Connection> mThreads;  // by connection id
};

}  // namespace LocalServer

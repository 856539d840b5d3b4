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

#include "tools/localserver/Pki.h"
#include "tools/localserver/Scenario.h"
#include "tools/localserver/ServerLog.h"

typedef struct ssl_ctx_st SSL_CTX;

// The project's own game server for loopback runs and tests. It listens on
// 127.0.0.1 and ::1 at one port, over TLS 1.2 (its CA and localhost
// certificate made at first start in its state folder) or, for unit tests,
// plain; serves every connection on its own thread; cuts the framed
// messages and hands each to the handler of its channel letter. Handlers
// answer with whole messages (letter first), which go out framed, bent by
// the scenario's faults. A connection that sent nothing for the scenario's
// heartbeat time gets an 'E' message for listener 255.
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
};

class ChannelHandler {
 public:
  virtual ~ChannelHandler() = default;
  virtual char GetLetter() const = 0;
  // One message of this handler's letter, the letter taken off. Replies are
  // appended as whole messages; false closes the connection afterwards.
  virtual bool OnMessage(Session& session, const std::string& payload, std::vector<std::string>& replies) = 0;
};

struct ServerOptions {
  bool tls = true;
  // Certificates and accounts; none: made anew in memory, forgotten at the end.
  std::string stateFolder;
  std::uint16_t port = 0;  // 0: any free port
  // Seconds for heartbeats; the steady clock unless a test drives its own.
  std::function<double()> clock;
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
  // Closes every open connection from this side (a dropped link).
  void DropConnections() { mDropGeneration.fetch_add(1); }

 private:
  void AcceptLoop();
  void Serve(int socket, int id);
  bool SendReplies(class Link& link, const std::vector<std::string>& replies, const Faults& faults);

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
  std::atomic<int> mDropGeneration{0};
  std::thread mAcceptThread;
  // One per connection, with its done flag; ended ones are joined when the
  // next connection comes, so a long-running server keeps none of them.
  struct Connection {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::mutex mThreadsLock;
  std::vector<Connection> mThreads;
};

}  // namespace LocalServer

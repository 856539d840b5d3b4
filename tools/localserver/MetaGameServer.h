#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/localserver/ServerLog.h"

// The football meta-game listener on 127.0.0.1: each connection gets a
// 16-byte challenge in the encrypted stream and must answer it (the challenge
// encrypted as one AES-128 block under the shared key); then every request
// is answered in turn. Posted results add up per team and per country; the
// four lists are built from them:
//
//   2 team scores      u8 n, n rows (u32 score, u8 country), row i = team i
//   3 country scores   u8 n, n rows (u32 score), row i = country i
//   4 team seasons     u16 n, n rows (u32 score, u8 team, u8 country)
//   5 country seasons  u16 n, n rows (u32 score, u8 country)
//
// Connections are served one at a time; one that does not answer the
// challenge within its answer time, or then sends nothing for its idle
// time, is closed. Scores of 2^31 and more go in millions (top bit set). A test may replace a
// list's body, break the handshake or keep the port silent. Everything is
// logged ("META post id 3 score 1200 team 3 country 1", "META request 2 id 4").

namespace LocalServer {

class MetaGameServer {
 public:
  struct Options {
    std::uint16_t port = 0;  // 0: any free port
    // 32 hexadecimal digits; empty: the project's default.
    std::string keyHex;
    // Bytes of the challenge sent (16 is right).
    int challengeBytes = 16;
    // Accepts nothing and sends nothing.
    bool silent = false;
    // Seconds to answer the challenge, and then between requests.
    double answerSeconds = 10.0;
    double idleSeconds = 120.0;
  };

  explicit MetaGameServer(const Options& options);
  ~MetaGameServer();

  bool Start(std::string& error);
  void Stop();
  std::uint16_t GetPort() const { return mPort; }
  ServerLog& GetLog() { return mLog; }

  // The body after the request id that a request kind gets from now on.
  void SetReply(int kind, const std::string& body);
  // Answers the next replies with this id instead of the request's.
  void SetWrongId(bool wrong) { mWrongId = wrong; }
  // Results posted so far: (team, country, score).
  struct Post {
    int team = -1;
    int country = -1;
    std::int64_t score = 0;
  };
  std::vector<Post> GetPosts();

 private:
  void Run();
  void Serve(int socket);
  // Waits up to `milliseconds` (negative: without end) for the socket (-1:
  // none) to be readable; false on a stop or when the time is up.
  bool WaitFor(int socket, int milliseconds);
  std::string Answer(int kind);

  Options mOptions;
  unsigned char mKey[16] = {};
  int mListener = -1;
  int mStopEvent = -1;
  std::uint16_t mPort = 0;
  std::thread mThread;
  std::atomic<bool> mStop{false};
  std::atomic<bool> mWrongId{false};
  std::mutex mLock;
  std::map<int, std::string> mReplies;
  std::vector<Post> mPosts;
  ServerLog mLog;
};

}  // namespace LocalServer

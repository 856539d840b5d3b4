#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tools/localserver/Server.h"
#include "tools/localserver/TransactionChannel.h"

// The local game server's clock and timers.
//
// Channel 'D': a request (the byte 0) is answered with the server's UTC date
// and time: year u16, month, day, hour, minute, second u8, milliseconds u16
// (0-999) — the machine's clock (or the scenario's Time.Base, running on
// from the server's start) moved by the scenario's Time.Offset.
//
// Service 'D' on the transaction channel: 1 1 lists every timer of the
// scenario (a count byte, then per timer the 1L name and the remaining
// seconds as a big-endian double); 1 3 and a 1L name answers that timer's
// remaining seconds (0 for one the scenario does not know). A timer starts
// running down, on the server's clock, when the server first tells of it.
// A malformed request gets 4, an unknown operation 7.

namespace LocalServer {

class TimeChannel final : public ChannelHandler {
 public:
  // utcSeconds: the machine's UTC time as Unix seconds; the system clock
  // unless a test drives its own.
  explicit TimeChannel(Server& server, std::function<double()> utcSeconds = {});

  char GetLetter() const override { return 'D'; }
  bool OnMessage(Session& session, const std::string& payload, std::vector<std::string>& replies) override;

  // The reply for a given Unix time (seconds with fraction).
  static std::string Reply(double unixSeconds);

 private:
  Server& mServer;
  std::function<double()> mUtcSeconds;
  double mStart;  // the server's own seconds when the channel was made
};

class TimerService final : public TransactionService {
 public:
  explicit TimerService(Server& server) : mServer(server) {}

  char GetLetter() const override { return 'D'; }
  int Answer(Session& session, const std::string& request, std::string& reply) override;

 private:
  // Seconds left of a timer now; its run starts at the first question.
  double Remaining(const std::string& name, double seconds);

  Server& mServer;
  std::mutex mLock;
  std::map<std::string, double> mEnds;  // server seconds at which each ends
};

}  // namespace LocalServer

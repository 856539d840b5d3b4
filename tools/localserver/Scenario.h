#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

// What the local game server is told to do, read from a text in the engine's
// configuration language:
//
//   SetTitleID = { Location = ["HU" "Budapest"] Seed = 77 Text = "Hello" }
//   HeartbeatSeconds = 20
//   # Results forced on the next requests of a type, in order.
//   Results = { SetTitleID = [0] Register = [67] Signin = [66 0] }
//   Faults = { Split = 1 Merge = 1 BadPadding = 1 DropAfter = 3 StallAfter = 2 Silent = 1 }
//
// Faults: Split writes each reply byte by byte; Merge writes each reply
// with a heartbeat in one write; BadPadding sends replies whose frame
// header is broken; DropAfter closes a connection after that many
// messages, StallAfter stops answering and reading after that many (a
// scenario changed under a running link takes effect at once);
// Silent never sends anything, heartbeats included.
//
// Telemetry on 'M':
//
//   Telemetry = { Config = "T:TelemetryClient = { ... }" Acks = ["Refuse" "Missing"] }
//
// Transactions on 'T' (one block per service letter P, S or D):
//
//   Transactions = {
//     Start = "Accept"     # "NoFlag" (no accepted byte), "Refuse", "Short"
//     UploadResult = 0     # the result of every upload acknowledgement
//     S = { Result = 0 Payload = "rows" MoreData = 2 StreamPiece = 100 DropPiece = 1
//           Silent = 0 Reset = 0 Garbage = "UnknownID" Push = [7 "news"] }
//   }
//
// A request is answered with MoreData replies of 23, then the result, each
// with the payload (without Payload the request's own payload comes back).
// StreamPiece sends the payload in pieces of 26 of that size (DropPiece
// leaves one out), then the result alone. Silent answers nothing, Reset
// closes the link instead, Garbage sends only a broken reply: "Short",
// "UnknownID" or "WrongNonce". Push sends a server event ('E', the listener
// id, the text) before the answer.
//
// The server's clock on 'D' and its timers on 'T' with the service 'D':
//
//   Time = { Offset = 60 Base = 1600000000 Timers = ["Daily" 30 "Weekly" 0] }
//
// Offset: whole seconds the server's UTC clock runs ahead (negative: behind)
// of the machine's. Base: the machine's clock starts at that Unix time when
// the server starts (for a client on a virtual clock); none: the real one.
// Timers: names and the seconds each has left when the server first tells
// of it; they run down on the server's clock.
//
// Accounts the server holds disabled, by user id (none by default):
//
//   Accounts = { Disabled = [1] }
//
// The first sign-in of a listed account in the server's run finds it
// disabled, as if its private data had been deleted: 70 until a sign-in
// with the force flag enables it again.

namespace LocalServer {

struct Faults {
  bool split = false;
  bool merge = false;
  bool badPadding = false;
  bool silent = false;
  std::int32_t dropAfter = -1;
  std::int32_t stallAfter = -1;
};

enum class StartReply { Accept, NoFlag, Refuse, Short };

struct ServiceScript {
  int result = 0;
  bool echo = true;  // no Payload given: the request's payload comes back
  std::string payload;
  std::int32_t moreData = 0;
  std::int32_t streamPiece = 0;
  std::int32_t dropPiece = -1;
  bool silent = false;
  bool reset = false;
  std::string garbage;
  int pushListener = -1;  // none
  std::string pushBody;
};

struct TransactionScript {
  StartReply start = StartReply::Accept;
  int uploadResult = 0;
  std::map<char, ServiceScript> services;  // by service letter
};

// The telemetry channel 'M': the configuration text sent to a request
// (empty: the reply 15, nothing newer), and the answers to the first data
// packets in order ("Accept", "Refuse", "Missing" without the GroupID,
// "Wrong" with another GroupID, "Silent" none); later packets are accepted.
struct TelemetryScript {
  std::string config;
  std::vector<std::string> acks;
};

struct TimeScript {
  std::int64_t offsetSeconds = 0;
  std::int64_t baseSeconds = -1;  // -1: the machine's real clock
  std::vector<std::pair<std::string, double>> timers;
};

struct Scenario {
  std::string location1 = "LO";
  std::string location2 = "Loopback";
  std::uint32_t seed = 3676;
  std::string text = "Welcome to the local game server";
  // Seconds without sending after which a connection gets a heartbeat.
  double heartbeatSeconds = 20.0;
  // By 'U' message type: result codes forced on the next requests.
  std::map<int, std::deque<int>> forced;
  Faults faults;
  TransactionScript transactions;
  TelemetryScript telemetry;
  TimeScript time;
  // User ids of accounts disabled at their first sign-in in this run.
  std::vector<std::uint64_t> disabledUsers;

  // Reads a scenario text over the defaults; false with the reason.
  static bool Parse(const std::string& text, Scenario& out, std::string& error);
  static bool Load(const std::string& path, Scenario& out, std::string& error);
};

}  // namespace LocalServer

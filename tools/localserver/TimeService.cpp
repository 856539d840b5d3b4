/*
 * Answers the 'D' time channel and the 'D' transaction service from the scenario's time script.
 * TimeChannel starts from either the scripted base, which runs on with the server's clock from the
 * moment the channel was made, or the injected UTC clock. It then adds the offset and lets Reply
 * split the result into calendar fields. TimerService fixes each timer's end on the server clock
 * the first time the timer is asked about, and answers later questions from that end; mLock guards
 * these ends.
 */
#include "tools/localserver/TimeService.h"

#include <bit>
#include <chrono>
#include <cmath>
#include <ctime>

#include "tools/localserver/ServerLog.h"
#include "tools/localserver/Wire.h"

namespace LocalServer {

namespace {

double SystemSeconds() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration<double>(now).count();
}

std::string Seconds(double value) {
  std::string out;
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  // Writes the double's bits most significant byte first, so 1.0 becomes 3F F0 followed by six
  // zero bytes.
  for (int i = 7; i >= 0; --i) out += static_cast<char>((bits >> (8 * i)) & 0xFF);
  return out;
}

}  // namespace

TimeChannel::TimeChannel(Server& server, std::function<double()> utcSeconds)
    : mServer(server),
      mUtcSeconds(utcSeconds ? std::move(utcSeconds) : SystemSeconds),
      mStart(server.Now()) {}

std::string TimeChannel::Reply(double unixSeconds) {
  const double whole = std::floor(unixSeconds);
  // The clamps keep the 2-byte field within 0-999 if floating rounding strays. For example,
  // 12.9996 gives whole 12 and 999 milliseconds.
  int milliseconds = static_cast<int>((unixSeconds - whole) * 1000.0);
  if (milliseconds > 999) milliseconds = 999;
  if (milliseconds < 0) milliseconds = 0;
  const std::time_t clock = static_cast<std::time_t>(whole);
  std::tm parts{};
  // A leap second, tm_sec 60, is reported as 59 below.
  gmtime_r(&clock, &parts);
  return Writer('D')
      .Uint(static_cast<std::uint64_t>(parts.tm_year + 1900), 2)
      .Uint(static_cast<std::uint64_t>(parts.tm_mon + 1), 1)
      .Uint(static_cast<std::uint64_t>(parts.tm_mday), 1)
      .Uint(static_cast<std::uint64_t>(parts.tm_hour), 1)
      .Uint(static_cast<std::uint64_t>(parts.tm_min), 1)
      .Uint(static_cast<std::uint64_t>(parts.tm_sec > 59 ? 59 : parts.tm_sec), 1)
      .Uint(static_cast<std::uint64_t>(milliseconds), 2)
      .bytes;
}

bool TimeChannel::OnMessage(Session& session, const std::string& payload, std::vector<std::string>& replies) {
  Reader in(payload);
  const int type = static_cast<int>(in.Uint(1));
  if (!in.ok() || type != 0) {
    mServer.GetLog().Add(session.name + "D unknown");
    return true;
  }
  const TimeScript time = mServer.GetScenario().time;
  const double offset = static_cast<double>(time.offsetSeconds);
  // A base of 1000, 2.5 server seconds since the channel was made and an offset of 60 give 1062.5.
  const double machine = time.baseSeconds >= 0
                             ? static_cast<double>(time.baseSeconds) + (mServer.Now() - mStart)
                             : mUtcSeconds();
  mServer.GetLog().Add(session.name + "D time offset=" + std::to_string(static_cast<long long>(offset)));
  replies.push_back(Reply(machine + offset));
  return true;
}

double TimerService::Remaining(const std::string& name, double seconds) {
  std::lock_guard<std::mutex> guard(mLock);
  const double now = mServer.Now();
  // emplace leaves an existing entry alone, so only the first question sets the end. A 30-second
  // timer first asked about at server time 100 ends at 130; asking at 110 gives 20, and asking at
  // 140 gives 0.
  const auto known = mEnds.emplace(name, now + seconds).first;
  const double left = known->second - now;
  return left > 0.0 ? left : 0.0;
}

int TimerService::Answer(Session& session, const std::string& request, std::string& reply) {
  Reader in(request);
  const int marker = static_cast<int>(in.Uint(1));
  const int operation = static_cast<int>(in.Uint(1));
  if (!in.ok() || marker != 1) {
    mServer.GetLog().Add(session.name + "D timers malformed");
    return kInvalidPacket;
  }
  const std::vector<std::pair<std::string, double>> timers = mServer.GetScenario().time.timers;
  if (operation == 1) {
    Writer out('D');
    // The count is a single byte, so only the first 255 timers are listed.
    const std::size_t count = timers.size() < 255 ? timers.size() : 255;
    out.Uint(count, 1);
    std::string names;
    for (std::size_t i = 0; i < count; ++i) {
      out.Text1L(timers[i].first).Bytes(Seconds(Remaining(timers[i].first, timers[i].second)));
      names += " " + timers[i].first;
    }
    mServer.GetLog().Add(session.name + "D timers" + names);
    // Drops the letter byte that the Writer starts with, because the transaction channel wraps the
    // answer in its own reply.
    reply = out.bytes.substr(1);
    return 0;
  }
  if (operation == 3) {
    const std::string name = in.Text(1);
    if (!in.ok()) {
      mServer.GetLog().Add(session.name + "D timer malformed");
      return kInvalidPacket;
    }
    double left = 0.0;
    // A name the scenario does not have leaves left at 0 and adds nothing to mEnds.
    for (const auto& timer : timers)
      if (timer.first == name) left = Remaining(name, timer.second);
    mServer.GetLog().Add(session.name + "D timer " + name + " left=" + std::to_string(left));
    reply = Seconds(left);
    return 0;
  }
  mServer.GetLog().Add(session.name + "D timers operation " + std::to_string(operation));
  return kUnknownOperation;
}

}  // namespace LocalServer

/*
 * Runs a loopback TCP server on one background thread that takes connections strictly one at a
 * time. Each connection goes through the same sequence: a random challenge is sent in the
 * AES-128-CBC stream, a 16-byte answer is checked, and then each request is answered, with a post
 * recorded or a list returned. Posts and scripted replies are shared with the test thread under
 * mLock. Stop sets mStop and writes to an eventfd; WaitFor polls that eventfd alongside the
 * socket, so a blocked wait ends at once.
 */
#include "tools/localserver/MetaGameServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/rand.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "jy/core/Aes128.h"
#include "jy/core/Aes128CbcSocketStream.h"
#include "online/MetaGameProtocol.h"

namespace LocalServer {

namespace {

// Appends the low `width` bytes of value, least significant first, and drops higher bytes
// silently: 0x0102 with width 2 gives 02 01, and with width 1 only 02.
void PutLE(std::string& out, std::uint64_t value, int width) {
  for (int i = 0; i < width; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A total as the wire's u32: millions with the top bit once it is too big.
std::uint32_t WireScore(std::int64_t score) {
  // Examples: -5 gives 0, and 1200 is sent as is.
  if (score < 0) return 0;
  if (score < 0x80000000LL) return static_cast<std::uint32_t>(score);
  // 3,000,000,000 becomes 0x80000000 | 3000; the count of millions is capped at 0x7FFFFFFF so that
  // it never reaches the flag bit.
  return 0x80000000u | static_cast<std::uint32_t>(std::min<std::int64_t>(score / 1000000, 0x7FFFFFFF));
}

}  // namespace

MetaGameServer::MetaGameServer(const Options& options) : mOptions(options) {
  const std::string hex = options.keyHex.empty() ? std::string(MetaGame::kDefaultKeyHex) : options.keyHex;
  // A key that does not parse falls back to the default key without reporting an error.
  if (!MetaGame::ParseKey(hex.data(), static_cast<int>(hex.size()), mKey)) {
    MetaGame::ParseKey(MetaGame::kDefaultKeyHex, static_cast<int>(std::strlen(MetaGame::kDefaultKeyHex)),
                       mKey);
  }
}

MetaGameServer::~MetaGameServer() { Stop(); }

// With port 0 the kernel picks a free port, and getsockname then reads the real port back into
// mPort.
bool MetaGameServer::Start(std::string& error) {
  mListener = ::socket(AF_INET, SOCK_STREAM, 0);
  if (mListener < 0) {
    error = "meta-game: no socket";
    return false;
  }
  const int reuse = 1;
  ::setsockopt(mListener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(mOptions.port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (::bind(mListener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(mListener, 8) != 0 ||
      ::getsockname(mListener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    error = "meta-game: cannot listen on port " + std::to_string(mOptions.port);
    ::close(mListener);
    mListener = -1;
    return false;
  }
  mPort = ntohs(address.sin_port);
  // The eventfd is non-blocking so that Stop's write never blocks; the thread only needs it to
  // become readable.
  mStopEvent = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (mStopEvent < 0) {
    error = "meta-game: no eventfd";
    ::close(mListener);
    mListener = -1;
    return false;
  }
  // Reset before the thread starts so that a Start after a Stop serves again.
  mStop = false;
  mThread = std::thread([this] { Run(); });
  return true;
}

void MetaGameServer::Stop() {
  // The flag is set before the wake-up, so the woken thread sees it when its poll returns.
  mStop = true;
  if (mStopEvent >= 0) {
    const std::uint64_t one = 1;
    if (::write(mStopEvent, &one, sizeof one) < 0) {
      // A full counter wakes the thread as well.
    }
  }
  // The join comes before the closes, so the thread never polls a descriptor that has already been
  // closed.
  if (mThread.joinable()) mThread.join();
  if (mListener >= 0) ::close(mListener);
  if (mStopEvent >= 0) ::close(mStopEvent);
  mListener = -1;
  mStopEvent = -1;
}

bool MetaGameServer::WaitFor(int socket, int milliseconds) {
  // The stop event stays readable once set: every wait ends with it.
  pollfd entries[2] = {{mStopEvent, POLLIN, 0}, {socket, POLLIN, 0}};
  const nfds_t count = socket >= 0 ? 2 : 1;
  // True only when a real socket was polled, it reported an event and no stop is pending; POLLHUP
  // or POLLERR also count, so receive reports a closed peer.
  return ::poll(entries, count, milliseconds) > 0 && count == 2 && entries[1].revents != 0 && !mStop;
}

void MetaGameServer::SetReply(int kind, const std::string& body) {
  std::lock_guard<std::mutex> lock(mLock);
  // Replaces any earlier body for this kind; Answer returns it in place of the computed list.
  mReplies[kind] = body;
}

std::vector<MetaGameServer::Post> MetaGameServer::GetPosts() {
  std::lock_guard<std::mutex> lock(mLock);
  // Returns a copy, so the caller can read it while Serve keeps appending.
  return mPosts;
}

void MetaGameServer::Run() {
  while (!mStop) {
    // A silent port accepts nothing: only a stop ends the wait.
    if (!WaitFor(mOptions.silent ? -1 : mListener, -1)) continue;
    // A failed accept just loops back to the stop check.
    const int socket = ::accept4(mListener, nullptr, nullptr, SOCK_CLOEXEC);
    if (socket < 0) continue;
    // Serve blocks this loop, so a second client waits in the listen backlog until the first one
    // ends.
    Serve(socket);
    ::close(socket);
  }
}

void MetaGameServer::Serve(int socket) {
  ::fcntl(socket, F_SETFL, ::fcntl(socket, F_GETFL, 0) | O_NONBLOCK);
  Jy::Aes128CbcSocketStream stream;
  Jy::aes128CalculateCryptKey(mKey, stream.cryptKey);
  Jy::aes128CalculateDecryptKey(mKey, stream.decryptKey);
  stream.initialize(socket, MetaGame::kStreamBufferBytes, MetaGame::kStreamBufferBytes);
  unsigned char challenge[64] = {};
  // RAND_bytes fills all 64 bytes but only the clamped count is sent. The expected answer always
  // uses the first 16 bytes, so with fewer than 16 sent the client cannot compute it.
  const int challengeBytes = std::clamp(mOptions.challengeBytes, 0, 64);
  RAND_bytes(challenge, sizeof challenge);
  stream.send(challenge, challengeBytes);
  unsigned char expected[16];
  std::memcpy(expected, challenge, sizeof expected);
  unsigned char schedule[Jy::aes128ScheduleSize];
  Jy::aes128CalculateCryptKey(mKey, schedule);
  // Expected answer: the first 16 challenge bytes encrypted as a single AES-128 block under the
  // shared key.
  Jy::aes128CryptWithCryptKey(expected, schedule);
  bool answered = false;
  // Connections are served one after another: one that does not answer the
  // challenge, or then goes quiet, is closed after its time so that the
  // next is served.
  const auto after = [](double seconds) {
    // Converts fractional seconds to a steady-clock time point; 0.5 gives now plus 500 ms.
    return std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                  std::chrono::duration<double>(seconds));
  };
  auto deadline = after(mOptions.answerSeconds);
  // Several messages may come in one read: wait only once the stream has none.
  bool drained = true;
  while (!mStop) {
    if (drained) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
              .count();
      if (left <= 0) {
        mLog.Add(answered ? "META closed: quiet too long" : "META closed: no answer in time");
        break;
      }
      // The wait is capped at 60 s; longer deadlines loop and are recomputed. A false return
      // (timeout or stop) goes back to check mStop and the deadline.
      if (!WaitFor(socket, static_cast<int>(std::min<long long>(left, 60000)))) continue;
    }
    const unsigned char* message = nullptr;
    int length = 0;
    const int result = stream.receive(message, length);
    drained = result == Jy::Aes128CbcSocketStream::receiveWouldBlock;
    if (drained) continue;
    // Any result other than would-block or done, such as a closed or broken stream, ends the
    // connection.
    if (result != Jy::Aes128CbcSocketStream::receiveDone) break;
    // Every complete message, the answer included, restarts the idle deadline.
    deadline = after(mOptions.idleSeconds);
    if (!answered) {
      if (length != 16 || std::memcmp(message, expected, 16) != 0) {
        mLog.Add("META wrong answer");
        break;
      }
      answered = true;
      mLog.Add("META connected");
      continue;
    }
    if (length < 2) {
      mLog.Add("META short request");
      break;
    }
    const int kind = message[0];
    const int id = message[1];
    // The reply begins with the request id, or id + 1 when the test asks for wrong ids.
    std::string reply(1, static_cast<char>(mWrongId ? id + 1 : id));
    // Post body: an 8-byte little-endian score, then team and country bytes. Read as signed char,
    // 0xFF becomes -1, which Answer leaves out of the totals.
    if (kind == MetaGame::kPostResult && length >= 12) {
      Post post;
      std::uint64_t score = 0;
      for (int i = 0; i < 8; ++i) score |= static_cast<std::uint64_t>(message[2 + i]) << (8 * i);
      post.score = static_cast<std::int64_t>(score);
      post.team = static_cast<signed char>(message[10]);
      post.country = static_cast<signed char>(message[11]);
      {
        std::lock_guard<std::mutex> lock(mLock);
        mPosts.push_back(post);
      }
      mLog.Add("META post id " + std::to_string(id) + " score " + std::to_string(post.score) + " team " +
               std::to_string(post.team) + " country " + std::to_string(post.country));
      reply += "ok";
    } else if (kind >= MetaGame::kTeamScores && kind <= MetaGame::kCountrySeasons) {
      mLog.Add("META request " + std::to_string(kind) + " id " + std::to_string(id));
      reply += Answer(kind);
    } else {
      // Unknown kinds still get a reply holding only the id byte, so the client is never left
      // waiting.
      mLog.Add("META unknown request " + std::to_string(kind));
    }
    stream.send(reply.data(), static_cast<int>(reply.size()));
  }
  // The stream is destroyed here; Run closes the socket afterwards.
  stream.destroy();
}

std::string MetaGameServer::Answer(int kind) {
  std::lock_guard<std::mutex> lock(mLock);
  const auto scripted = mReplies.find(kind);
  if (scripted != mReplies.end()) return scripted->second;
  // Totals of the posts, by team (with its country) and by country.
  std::map<int, std::pair<std::int64_t, int>> teams;
  std::map<int, std::int64_t> countries;
  for (const Post& post : mPosts) {
    if (post.team >= 0) {
      teams[post.team].first += post.score;
      teams[post.team].second = post.country;
    }
    if (post.country >= 0) countries[post.country] += post.score;
  }
  std::string body;
  if (kind == MetaGame::kTeamScores) {
    // Rows run from team 0 to the highest team seen, capped at 255, and missing teams get zero
    // rows: posts for teams 0 and 3 give n = 4, with rows 1 and 2 all zero.
    const int n = teams.empty() ? 0 : std::min(teams.rbegin()->first + 1, 255);
    PutLE(body, static_cast<std::uint64_t>(n), 1);
    for (int team = 0; team < n; ++team) {
      const auto found = teams.find(team);
      PutLE(body, found == teams.end() ? 0 : WireScore(found->second.first), 4);
      PutLE(body, found == teams.end() ? 0 : static_cast<std::uint64_t>(found->second.second & 0xFF), 1);
    }
  } else if (kind == MetaGame::kCountryScores) {
    const int n = countries.empty() ? 0 : std::min(countries.rbegin()->first + 1, 255);
    PutLE(body, static_cast<std::uint64_t>(n), 1);
    for (int country = 0; country < n; ++country) {
      const auto found = countries.find(country);
      PutLE(body, found == countries.end() ? 0 : WireScore(found->second), 4);
    }
  } else if (kind == MetaGame::kTeamSeasons) {
    // Season lists hold only teams that have posts, in ascending team order, with a u16 count.
    PutLE(body, teams.size(), 2);
    for (const auto& [team, total] : teams) {
      PutLE(body, WireScore(total.first), 4);
      PutLE(body, static_cast<std::uint64_t>(team & 0xFF), 1);
      PutLE(body, static_cast<std::uint64_t>(total.second & 0xFF), 1);
    }
  } else {
    PutLE(body, countries.size(), 2);
    for (const auto& [country, total] : countries) {
      PutLE(body, WireScore(total), 4);
      PutLE(body, static_cast<std::uint64_t>(country & 0xFF), 1);
    }
  }
  return body;
}

}  // namespace LocalServer

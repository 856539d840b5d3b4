/*
 * Runs the transaction protocol on 'T'. A start grants an id from a counter shared by all links,
 * plus a nonce stored in mNonces by session and id. A request must name a stored pair before
 * anything answers it, and a finish or the closing of the link removes the entry. Requests go
 * first to the scenario's script for the service letter, then to a TransactionService added for
 * that letter. Script options can send push messages on 'E', several replies, streamed pieces,
 * malformed replies, or a reset of the link. mLock guards the nonces, the id counter and the
 * refusal counts, and it is released before a service answers.
 */
#include "tools/localserver/TransactionChannel.h"

#include <algorithm>
#include <iterator>

#include "tools/localserver/ServerLog.h"
#include "tools/localserver/Wire.h"

namespace LocalServer {

namespace {

// These are the command bytes on 'T' and the result codes carried in replies.
constexpr int kStart = 0;
constexpr int kRequest = 1;
constexpr int kFinish = 2;
constexpr int kUpload = 4;
constexpr int kMoreData = 23;
constexpr int kStream = 26;
constexpr int kInvalidNonce = 9;

// A reply to a request or an upload: command, id, nonce, result, payload.
std::string Reply(int command, std::uint64_t id, std::uint64_t nonce, int result,
                  const std::string& payload) {
  // The fields are command (1 byte), id (8), nonce (8), result (1), and then the payload
  // unchanged.
  return Writer('T')
      .Uint(static_cast<std::uint64_t>(command), 1)
      .Uint(id, 8)
      .Uint(nonce, 8)
      .Uint(static_cast<std::uint64_t>(result), 1)
      .Bytes(payload)
      .bytes;
}

}  // namespace

TransactionChannel::TransactionChannel(Server& server) : mServer(server) {}

void TransactionChannel::AddService(std::unique_ptr<TransactionService> service) {
  const char letter = service->GetLetter();
  // A second service for the same letter replaces the first, which is destroyed.
  mServices[letter] = std::move(service);
}

void TransactionChannel::OnClosed(const Session& session) {
  std::lock_guard<std::mutex> guard(mLock);
  // Keys are ordered by session and then by id, so the range from {id, 0} to {id + 1, 0} holds
  // exactly that link's transactions.
  mNonces.erase(mNonces.lower_bound({session.id, 0}), mNonces.lower_bound({session.id + 1, 0}));
  mRefusedStarts.erase(session.id);
}

std::size_t TransactionChannel::GetOpenTransactionCount() {
  std::lock_guard<std::mutex> guard(mLock);
  return mNonces.size();
}

std::size_t TransactionChannel::GetOpenTransactionCount(int session) {
  std::lock_guard<std::mutex> guard(mLock);
  return CountOpen(session);
}

std::size_t TransactionChannel::CountOpen(int session) const {
  // Walks the range, so the cost grows with the link's open count, which is at most
  // kMaxOpenPerLink.
  return static_cast<std::size_t>(
      std::distance(mNonces.lower_bound({session, 0}), mNonces.lower_bound({session + 1, 0})));
}

void TransactionChannel::Answered(const Session& session, std::uint64_t id) {
  // A client finishes its transactions only while signed in: one answered
  // before that would stay open for the link's life.
  if (session.signedIn) return;
  std::lock_guard<std::mutex> guard(mLock);
  mNonces.erase({session.id, id});
}

bool TransactionChannel::OnMessage(Session& session, const std::string& payload,
                                   std::vector<std::string>& replies) {
  Reader in(payload);
  const int command = static_cast<int>(in.Uint(1));
  if (!in.ok()) {
    mServer.GetLog().Add(session.name + "T (no command)");
    return true;
  }
  if (command == kStart) {
    const std::uint64_t key = in.Uint(8);
    if (!in.ok()) {
      mServer.GetLog().Add(session.name + "T start short");
      return true;
    }
    std::uint64_t id = 0;
    std::uint64_t nonce = 0;
    std::size_t open = 0;
    std::uint64_t refused = 0;
    {
      std::lock_guard<std::mutex> guard(mLock);
      // Counting and granting under one lock stops two starts on the same link from both getting
      // past the limit.
      open = CountOpen(session.id);
      if (open < kMaxOpenPerLink) {
        id = mNextID++;
        // Because the id comes from a counter shared by every link, ids from different links
        // differ. The nonce mixes the id with the client's key.
        nonce = (id * 0x9E3779B97F4A7C15ull) ^ key ^ 0x5A5A5A5A00000000ull;
        mNonces[{session.id, id}] = nonce;
      } else {
        refused = ++mRefusedStarts[session.id];
      }
    }
    if (refused > 0) {
      // Refused: no identity, the accepted flag clear. Logged at the 1st,
      // 2nd, 4th, ... refusal of the link: a flood of them is a few lines.
      if ((refused & (refused - 1)) == 0)
        mServer.GetLog().Add(session.name + "T start key=" + std::to_string(key) +
                             " refused: " + std::to_string(open) + " open, " + std::to_string(refused) +
                             " refused on this link");
      // A refused start gets id 0, nonce 0 and flag 0, whatever the scenario says.
      replies.push_back(Writer('T').Uint(kStart, 1).Uint(0, 8).Uint(0, 8).Uint(0, 1).bytes);
      return true;
    }
    const StartReply reply = mServer.GetScenario().transactions.start;
    mServer.GetLog().Add(session.name + "T start key=" + std::to_string(key) + " id=" + std::to_string(id));
    Writer out('T');
    out.Uint(kStart, 1);
    // Every scripted form, Refuse and Short included, leaves the granted identity in mNonces until
    // a finish or the close of the link.
    switch (reply) {
      case StartReply::Accept:
        out.Uint(id, 8).Uint(nonce, 8).Uint(1, 1);
        break;
      case StartReply::NoFlag:
        out.Uint(id, 8).Uint(nonce, 8);
        break;
      case StartReply::Refuse:
        out.Uint(id, 8).Uint(nonce, 8).Uint(0, 1);
        break;
      case StartReply::Short:
        // Short sends the nonce without its low byte in 7 bytes and no flag, so the reply is one
        // byte short and has no flag.
        out.Uint(id, 8).Uint(nonce >> 8, 7);
        break;
    }
    replies.push_back(out.bytes);
    return true;
  }
  if (command == kRequest) return Request(session, in, replies);

  // Finish and upload share this prefix of id, nonce and service byte.
  const std::uint64_t id = in.Uint(8);
  const std::uint64_t nonce = in.Uint(8);
  const char service = static_cast<char>(in.Uint(1));
  if (!in.ok()) {
    mServer.GetLog().Add(session.name + "T " + std::to_string(command) + " short");
    return true;
  }
  if (command == kFinish) {
    mServer.GetLog().Add(session.name + "T finish id=" + std::to_string(id) +
                         " nonce=" + std::to_string(nonce) + " service=" + std::string(1, service));
    std::lock_guard<std::mutex> guard(mLock);
    // A finish removes the entry without checking the nonce or service, and it sends no reply.
    mNonces.erase({session.id, id});
    return true;
  }
  if (command == kUpload) {
    const std::uint64_t total = in.Uint(4);
    const std::uint64_t length = in.Uint(2);
    // A chunk counts as whole when exactly its stated length follows. A broken chunk is only
    // marked in the log and is still acknowledged.
    const bool whole = in.ok() && in.Remaining() == length;
    mServer.GetLog().Add(session.name + "T upload id=" + std::to_string(id) +
                         " total=" + std::to_string(total) + " chunk=" + std::to_string(length) +
                         (whole ? "" : " broken"));
    // The upload's result comes from the scenario and does not depend on whether the id is open.
    replies.push_back(
        Reply(kUpload, id, nonce, mServer.GetScenario().transactions.uploadResult, std::string()));
    return true;
  }
  // Unknown commands get no reply.
  mServer.GetLog().Add(session.name + "T " + std::to_string(command) + " unknown");
  return true;
}

bool TransactionChannel::Request(Session& session, Reader& in, std::vector<std::string>& replies) {
  const std::uint64_t id = in.Uint(8);
  const std::uint64_t nonce = in.Uint(8);
  const char service = static_cast<char>(in.Uint(1));
  if (!in.ok()) {
    mServer.GetLog().Add(session.name + "T request short");
    return true;
  }
  // The rest of the message, which may be empty, is the service's request body.
  const std::string body = in.Rest();
  mServer.GetLog().Add(session.name + "T request id=" + std::to_string(id) +
                       " service=" + std::string(1, service) + " bytes=" + std::to_string(body.size()));
  {
    std::lock_guard<std::mutex> guard(mLock);
    auto known = mNonces.find({session.id, id});
    // An unknown id or a wrong nonce is answered with result 9 and an empty payload, and nothing
    // is removed.
    if (known == mNonces.end() || known->second != nonce) {
      replies.push_back(Reply(kRequest, id, nonce, kInvalidNonce, std::string()));
      return true;
    }
  }
  const TransactionScript transactions = mServer.GetScenario().transactions;
  ServiceScript script;
  const auto found = transactions.services.find(service);
  // A scripted letter takes priority over an added service. A letter with neither is answered from
  // a default ServiceScript.
  if (found != transactions.services.end()) {
    script = found->second;
  } else if (const auto own = mServices.find(service); own != mServices.end()) {
    std::string answer;
    const int result = own->second->Answer(session, body, answer);
    replies.push_back(Reply(kRequest, id, nonce, result, answer));
    Answered(session, id);
    return true;
  }
  // With echo set, the request body is sent back in place of the scripted payload.
  const std::string payload = script.echo ? body : script.payload;

  // The push goes out ahead of the reply, and it is sent even when the reply is silent or the link
  // is reset.
  if (script.pushListener >= 0) {
    replies.push_back(
        Writer('E').Uint(static_cast<std::uint64_t>(script.pushListener), 1).Bytes(script.pushBody).bytes);
    mServer.GetLog().Add(session.name + "E push " + std::to_string(script.pushListener));
  }
  // Silent, reset and the garbage forms below all skip Answered, so the transaction stays open
  // until a finish or the close of the link.
  if (script.silent) return true;
  if (script.reset) {
    mServer.GetLog().Add(session.name + "T reset");
    // Returning false closes the link.
    return false;
  }
  if (script.garbage == "Short") {
    replies.push_back(Writer('T').Uint(kRequest, 1).Uint(id, 8).Uint(nonce >> 8, 7).bytes);
    return true;
  }
  if (script.garbage == "UnknownID") {
    replies.push_back(Reply(kRequest, id + 1000, nonce, script.result, payload));
    return true;
  }
  if (script.garbage == "WrongNonce") {
    replies.push_back(Reply(kRequest, id, nonce + 1, script.result, payload));
    return true;
  }
  // Each interim reply carries result 23 and the full payload, and they all come before the final
  // reply below.
  for (std::int32_t i = 0; i < script.moreData; ++i)
    replies.push_back(Reply(kRequest, id, nonce, kMoreData, payload));
  if (script.streamPiece > 0) {
    const std::size_t piece = static_cast<std::size_t>(script.streamPiece);
    std::int32_t index = 0;
    // For example, a 10-byte payload with a piece size of 4 gives pieces 0, 1 and 2 of 4, 4 and 2
    // bytes, and dropPiece 1 sends only pieces 0 and 2. Each piece carries the 4-byte total and
    // its 2-byte size ahead of its bytes.
    for (std::size_t at = 0; at < payload.size(); at += piece, ++index) {
      if (index == script.dropPiece) continue;
      const std::string part = payload.substr(at, piece);
      // substr(1) drops the letter byte, so only the two sizes remain in the header.
      const std::string header = Writer('T').Uint(payload.size(), 4).Uint(part.size(), 2).bytes.substr(1);
      replies.push_back(Reply(kRequest, id, nonce, kStream, header + part));
    }
    // The closing reply of a stream carries the result and no payload.
    replies.push_back(Reply(kRequest, id, nonce, script.result, std::string()));
    Answered(session, id);
    return true;
  }
  replies.push_back(Reply(kRequest, id, nonce, script.result, payload));
  Answered(session, id);
  return true;
}

}  // namespace LocalServer

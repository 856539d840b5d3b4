/*
 * Serves channel 'M' messages and picks the handler by the first byte: 0 is a configuration check
 * answered from the scenario's configuration text, and 2 is a telemetry packet that is decoded,
 * written to the server log line by line, and acknowledged. DecodeTelemetryPacket reads the fixed
 * header and passes the data to DecodeEvents, which turns each typed value into a short prefixed
 * string. TelemetryConfigHash gives the number that a client's hash is compared with. The only
 * state shared across links is mPackets, guarded by mLock, which picks each packet's scripted
 * acknowledgement in arrival order.
 */
#include "tools/localserver/TelemetryChannel.h"

#include <openssl/evp.h>

#include <cstring>

#include "tools/localserver/Wire.h"

namespace LocalServer {

namespace {

// Little-endian fields of the packet record.
std::uint64_t LittleEndian(const std::string& bytes, std::size_t at, std::size_t width) {
  std::uint64_t value = 0;
  // Starts from the highest byte and shifts it up, so bytes 34 12 at width 2 give 0x1234. The
  // caller must already have checked that at + width fits inside bytes.
  for (std::size_t i = width; i > 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i - 1]);
  return value;
}

// Decodes exactly count events that must fill all of data. Each event is a 2-byte type, a 4-byte
// number, an 8-byte stamp and a 1-byte value count, followed by each value as a tag byte and its
// body. Events decoded before a failure stay in out.
bool DecodeEvents(const std::string& data, std::size_t count, std::vector<TelemetryEventLine>& out,
                  std::string& error) {
  Reader in(data);
  for (std::size_t e = 0; e < count; ++e) {
    TelemetryEventLine line;
    line.type = static_cast<std::uint16_t>(in.Uint(2));
    line.number = static_cast<std::uint32_t>(in.Uint(4));
    line.stamp = static_cast<std::int64_t>(in.Uint(8));
    const std::size_t values = static_cast<std::size_t>(in.Uint(1));
    // The loop stops once the reader has failed, so a short record is reported once, below,
    // instead of once per value.
    for (std::size_t v = 0; v < values && in.ok(); ++v) {
      const std::uint64_t tag = in.Uint(1);
      switch (tag) {
        case 0:
          // Tag 0 reads 8 bytes as unsigned and reinterprets them as signed, so all ones gives
          // "i:-1".
          line.values.push_back("i:" + std::to_string(static_cast<std::int64_t>(in.Uint(8))));
          break;
        case 1: {
          // Tag 1 takes 4 bytes as the bit pattern of a float, not as an integer to convert.
          const std::uint32_t bits = static_cast<std::uint32_t>(in.Uint(4));
          float number = 0.0f;
          std::memcpy(&number, &bits, 4);
          line.values.push_back("f:" + std::to_string(number));
          break;
        }
        case 3:
          line.values.push_back(std::string("b:") + (in.Uint(1) != 0 ? "1" : "0"));
          break;
        case 4:
          // Tag 4 is text preceded by a 2-byte length.
          line.values.push_back("t:" + in.Text(2));
          break;
        // Any other tag, including 2, ends the decode, because the size of its body is unknown.
        default:
          error = "event " + std::to_string(e) + " has the unknown tag " + std::to_string(tag);
          return false;
      }
    }
    if (!in.ok()) {
      error = "event " + std::to_string(e) + " runs past the data";
      return false;
    }
    out.push_back(line);
  }
  // Leftover bytes mean the count and the data disagree, so the record is rejected instead of
  // being partly read.
  if (in.Remaining() != 0) {
    error = std::to_string(in.Remaining()) + " bytes after the last event";
    return false;
  }
  return true;
}

}  // namespace

// A record is at least 31 bytes: the version byte at 0, header fields at 1 to 26, the data length
// at 27 to 30, and the data from 31 on.
bool DecodeTelemetryPacket(const std::string& record, TelemetryPacket& out, std::string& error) {
  // Version 1, then the little-endian header, then the data with its
  // big-endian length.
  if (record.size() < 31) {
    error = "a packet record of " + std::to_string(record.size()) + " bytes";
    return false;
  }
  if (record[0] != 1) {
    error = "packet record version " + std::to_string(static_cast<unsigned char>(record[0]));
    return false;
  }
  // The offsets follow the layout: hash 1-4, group 5-8, retry 9, user 10-17, version 18-19,
  // connection type 20, previous events 21-24, event count 25-26.
  out.hash = static_cast<std::uint32_t>(LittleEndian(record, 1, 4));
  out.group = static_cast<std::uint32_t>(LittleEndian(record, 5, 4));
  out.retry = static_cast<std::uint8_t>(record[9]);
  out.user = LittleEndian(record, 10, 8);
  out.version = static_cast<std::uint16_t>(LittleEndian(record, 18, 2));
  out.connectionType = static_cast<std::uint8_t>(record[20]);
  out.previousEvents = static_cast<std::uint32_t>(LittleEndian(record, 21, 4));
  out.eventCount = static_cast<std::uint16_t>(LittleEndian(record, 25, 2));
  // The length is read with Reader after skipping the 27 header bytes, so it uses the Reader's
  // byte order and not little-endian.
  Reader lengthReader(record);
  lengthReader.Uint(27);
  // Going through int32 turns a length with its top bit set negative, so it fails the check; bytes
  // FF FF FF FF give -1.
  const std::int64_t length = static_cast<std::int32_t>(lengthReader.Uint(4));
  if (length < 0 || static_cast<std::size_t>(length) != record.size() - 31) {
    error = "a data length of " + std::to_string(length) + " with " + std::to_string(record.size() - 31) +
            " bytes left";
    return false;
  }
  return DecodeEvents(record.substr(31), out.eventCount, out.events, error);
}

// The low half is digest bytes 0-7 and the high half is bytes 8-15, each read little-endian, and
// the sum wraps modulo 2^64.
std::uint64_t TelemetryConfigHash(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(text.data(), text.size(), digest, &size, EVP_md5(), nullptr);
  std::uint64_t low = 0;
  std::uint64_t high = 0;
  for (int i = 7; i >= 0; --i) {
    low = low << 8 | digest[i];
    high = high << 8 | digest[8 + i];
  }
  return low + high;
}

TelemetryChannel::TelemetryChannel(Server& server) : mServer(server) {}

bool TelemetryChannel::OnMessage(Session& session, const std::string& payload,
                                 std::vector<std::string>& replies) {
  // An empty payload is logged and gets no reply. Every path here returns true, which keeps the
  // link open.
  if (payload.empty()) {
    mServer.GetLog().Add(session.name + "M empty message");
    return true;
  }
  if (payload[0] == 0) {
    Config(session, payload, replies);
  } else if (payload[0] == 2) {
    Data(session, payload, replies);
  } else {
    mServer.GetLog().Add(session.name + "M unknown command " +
                         std::to_string(static_cast<unsigned char>(payload[0])));
  }
  return true;
}

void TelemetryChannel::Config(Session& session, const std::string& payload,
                              std::vector<std::string>& replies) {
  // Expects exactly 18 bytes: the command byte, a version byte, the 8-byte user id and the 8-byte
  // hash.
  Reader in(payload);
  in.Uint(1);
  const std::uint64_t version = in.Uint(1);
  const std::uint64_t user = in.Uint(8);
  const std::uint64_t hash = in.Uint(8);
  if (!in.ok() || in.Remaining() != 0) {
    mServer.GetLog().Add(session.name + "M config request of " + std::to_string(payload.size()) + " bytes");
    return;
  }
  const std::string text = mServer.GetScenario().telemetry.config;
  // When the scenario has no configuration text, the client is told it is current and no hash is
  // computed.
  const bool current = text.empty() || TelemetryConfigHash(text) == hash;
  mServer.GetLog().Add(session.name + "M config " + std::to_string(version) + " user " +
                       std::to_string(user) + " hash " + std::to_string(hash) +
                       (current ? " -> 15" : " -> text"));
  Writer reply('M');
  reply.Uint(0, 1);
  if (current) {
    reply.Uint(15, 1);
  } else {
    // The reply is 0, 1, the user id echoed back, a 4-byte text length, and then the text.
    reply.Uint(1, 1).Uint(user, 8).Uint(text.size(), 4).Bytes(text);
  }
  replies.push_back(reply.bytes);
}

void TelemetryChannel::Data(Session& session, const std::string& payload, std::vector<std::string>& replies) {
  ServerLog& log = mServer.GetLog();
  // Byte 1 must be 12, and the packet record starts at byte 2.
  if (payload.size() < 2 || payload[1] != 12) {
    log.Add(session.name + "M data of an unknown form");
    return;
  }
  TelemetryPacket packet;
  std::string error;
  if (!DecodeTelemetryPacket(payload.substr(2), packet, error)) {
    log.Add(session.name + "M bad packet: " + error);
    return;
  }
  log.Add(session.name + "M packet " + std::to_string(packet.group) + " user " + std::to_string(packet.user) +
          " retry " + std::to_string(packet.retry) + " version " + std::to_string(packet.version) +
          " events " + std::to_string(packet.eventCount) + " previous " +
          std::to_string(packet.previousEvents));
  for (const TelemetryEventLine& event : packet.events) {
    std::string line =
        session.name + "M event " + std::to_string(event.type) + " #" + std::to_string(event.number);
    for (const std::string& value : event.values) line += " " + value;
    log.Add(line);
  }
  std::string answer = "Accept";
  {
    // mPackets counts packets over all links, so the n-th packet the server receives takes the
    // n-th scripted answer, and Accept once the list runs out. With acks Refuse, Silent, the first
    // packet is refused, the second gets no reply, and the third is accepted.
    std::lock_guard<std::mutex> guard(mLock);
    const std::vector<std::string> acks = mServer.GetScenario().telemetry.acks;
    if (mPackets < acks.size()) answer = acks[mPackets];
    ++mPackets;
  }
  log.Add(session.name + "M ack " + answer);
  Writer reply('M');
  reply.Uint(2, 1);
  // A Silent answer still uses up its place in the list but sends nothing.
  if (answer == "Silent") return;
  if (answer == "Refuse") {
    // Refuse sends 2, 1 and the group. Missing sends 2, 0 with no group, and Wrong sends the group
    // plus 1000. Any other answer string gets the same reply as Accept.
    reply.Uint(1, 1).Uint(packet.group, 4);
  } else if (answer == "Missing") {
    reply.Uint(0, 1);
  } else if (answer == "Wrong") {
    reply.Uint(0, 1).Uint(packet.group + 1000, 4);
  } else {
    reply.Uint(0, 1).Uint(packet.group, 4);
  }
  replies.push_back(reply.bytes);
}

}  // namespace LocalServer

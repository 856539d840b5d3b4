#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "tools/localserver/Server.h"

// The local game server's telemetry channel 'M'. A configuration request
// (0, 3, user id, hash) is answered with the scenario's configuration text
// for that user, or with 15 when there is none or the client's hash is the
// text's already. A data packet (2, 12, the packet record) is decoded into
// the log, one line for the packet and one per event with its typed values,
// and acknowledged with its GroupID, or as the scenario's answers say.

namespace LocalServer {

// One decoded event of a packet.
struct TelemetryEventLine {
  std::uint16_t type = 0;
  std::uint32_t number = 0;
  std::int64_t stamp = 0;
  // "i:5", "f:1.5", "b:1", "t:text", in order.
  std::vector<std::string> values;
};

// The packet's header fields and events; false (with the reason) when the
// bytes are not a whole packet record.
struct TelemetryPacket {
  std::uint32_t hash = 0;
  std::uint32_t group = 0;
  std::uint8_t retry = 0;
  std::uint64_t user = 0;
  std::uint16_t version = 0;
  std::uint8_t connectionType = 0;
  std::uint32_t previousEvents = 0;
  std::uint16_t eventCount = 0;
  std::vector<TelemetryEventLine> events;
};
bool DecodeTelemetryPacket(const std::string& record, TelemetryPacket& out, std::string& error);
// The client's configuration hash of a text: its MD5, the two halves added
// as little-endian numbers.
std::uint64_t TelemetryConfigHash(const std::string& text);

class TelemetryChannel final : public ChannelHandler {
 public:
  explicit TelemetryChannel(Server& server);
  char GetLetter() const override { return 'M'; }
  bool OnMessage(Session& session, const std::string& payload, std::vector<std::string>& replies) override;

 private:
  void Config(Session& session, const std::string& payload, std::vector<std::string>& replies);
  void Data(Session& session, const std::string& payload, std::vector<std::string>& replies);

  Server& mServer;
  std::mutex mLock;
  std::size_t mPackets = 0;
};

}  // namespace LocalServer

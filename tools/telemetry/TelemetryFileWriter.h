#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writers of the telemetry service's files: the configuration shipped with
// the game ("SystemConfig.dat", the engine's protected form of level 2), the
// plain older configuration copy ("TelemetryConfigCache.jyp") and the older
// state files ("Telemetry.dat", formats 0 to 11) that tests feed the loader.
// Integers are big-endian.

namespace TelemetryFiles {

using Bytes = std::vector<std::uint8_t>;

// One event stored on its own (formats below 8).
struct StoredEvent {
  std::uint64_t user = 0;  // written from format 4 on
  Bytes record;
};

// One stored packet (formats 8 and above, and the open buffer of 3 to 7).
struct StoredPacket {
  std::uint8_t blobVersion = 5;
  std::uint32_t group = 0;  // written from blob version 5 on
  std::uint16_t telemetryVersion = 0;
  std::uint8_t retry = 0;
  std::uint64_t user = 0;
  std::uint8_t connectionType = 0;
  std::uint32_t previousEvents = 0;
  std::uint16_t eventCount = 0;
  Bytes data;
};

struct StoredUser {
  std::uint64_t id = 0;  // written from format 4 on
  Bytes values;          // the parameter and state blob
};

struct StoredState {
  std::uint32_t previousEvents = 0;  // formats below 8
  std::vector<std::pair<std::uint16_t, std::uint32_t>> counts;
  std::vector<StoredEvent> events;    // formats below 8
  std::vector<StoredPacket> packets;  // formats 8 and above
  // Below format 8 a user's data runs to the end of the file: at most one
  // user, and nothing after it.
  std::vector<StoredUser> users;
  bool hasForcedTime = false;
  std::uint64_t forcedTime = 0;  // Unix seconds below format 5, else engine time
  bool hasOpenBuffer = false;    // formats 3 to 7
  StoredPacket openBuffer;
  bool hasLastValidUser = false;  // from format 7 on
  std::uint64_t lastValidUser = 0;
};

Bytes PacketBlob(const StoredPacket& packet);
// The file of that format (0 to 11), its format byte first; empty, with the
// reason, for a format out of range or a state that format cannot hold.
Bytes StateImage(int format, const StoredState& state, std::string& error);

// Writes the configuration text as the shipped file; false with the reason.
bool WriteSystemConfig(const std::string& path, const std::string& text, std::string& error);
// Writes bytes as they are (the plain older files).
bool WritePlain(const std::string& path, const Bytes& bytes, std::string& error);

}  // namespace TelemetryFiles

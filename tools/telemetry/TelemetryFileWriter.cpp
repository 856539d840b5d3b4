/*
 * Serialises telemetry test data to bytes and files. PacketBlob lays out one stored packet.
 * StateImage lays out a whole state file for a given older format, deciding from the format number
 * which fields exist. The two writers put a configuration text or raw bytes on disk. StateImage
 * checks the format and the user count before writing anything, and reports a refusal through
 * error with an empty result.
 */
#include "tools/telemetry/TelemetryFileWriter.h"

#include <cstdio>

#include "platformlib/io/FileJobs.h"

namespace TelemetryFiles {

namespace {

// Big-endian: width bytes, most significant first, with higher bits dropped. For example, 0x0102
// at width 2 gives 01 02, and width 0 writes nothing.
void Put(Bytes& out, std::uint64_t value, int width) {
  for (int i = width - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

}  // namespace

// A version 5 packet with no data is 40 bytes. Version 4 drops the group (36 bytes), and version 3
// also drops the leading eight zero bytes (28 bytes).
Bytes PacketBlob(const StoredPacket& packet) {
  Bytes blob;
  Put(blob, packet.blobVersion, 1);
  if (packet.blobVersion > 3) Put(blob, 0, 8);
  if (packet.blobVersion > 4) Put(blob, packet.group, 4);
  Put(blob, packet.telemetryVersion, 2);
  Put(blob, packet.retry, 1);
  Put(blob, packet.user, 8);
  Put(blob, 0, 8);
  Put(blob, 0, 1);
  Put(blob, packet.connectionType, 1);
  Put(blob, packet.previousEvents, 4);
  Put(blob, packet.eventCount, 2);
  Append(blob, packet.data);
  return blob;
}

Bytes StateImage(int v, const StoredState& state, std::string& error) {
  if (v < 0 || v > 11) {
    error = "format " + std::to_string(v) + " is not an older state format";
    return {};
  }
  // These checks run before any output, so a format below 4 with zero users is refused too.
  if (v < 8 && state.users.size() > 1) {
    error = "below format 8 a file holds at most one user";
    return {};
  }
  if (v < 4 && state.users.size() != 1) {
    error = "below format 4 a file holds exactly one user";
    return {};
  }
  Bytes out;
  Put(out, static_cast<std::uint64_t>(v), 1);
  if (v < 8) {
    Put(out, 0, 4);
    Put(out, state.previousEvents, 4);
  }
  // All keys are written first, then all values: {(1,10),(2,20)} gives 00 02, then 00 01 00 02,
  // then 00 00 00 0A 00 00 00 14.
  Put(out, state.counts.size(), 2);
  for (const auto& count : state.counts) Put(out, count.first, 2);
  for (const auto& count : state.counts) Put(out, count.second, 4);
  if (v < 8) {
    Put(out, state.events.size(), 4);
    for (const StoredEvent& event : state.events) {
      if (v < 6) Put(out, 0, 1);
      if (v >= 4) Put(out, event.user, 8);
      Put(out, event.record.size(), 2);
      Append(out, event.record);
    }
  } else {
    Put(out, state.packets.size(), 2);
    for (const StoredPacket& packet : state.packets) {
      const Bytes blob = PacketBlob(packet);
      Put(out, blob.size(), 2);
      Append(out, blob);
    }
  }
  if (v >= 4) Put(out, state.users.size(), 1);
  for (const StoredUser& user : state.users) {
    if (v >= 4) Put(out, user.id, 8);
    Bytes data;
    if (!user.values.empty() || v >= 8) {
      // Below format 8 the prefix width is 0, and an empty blob writes nothing at all. Format 8
      // adds 4 zero bytes and later formats add 8. From format 8 on, a 4-byte length covers prefix
      // and values, so 3 value bytes at format 9 give a length of 11.
      Put(data, 0, v < 8 ? 0 : v == 8 ? 4 : 8);
      Append(data, user.values);
    }
    if (v >= 8) Put(out, data.size(), 4);
    Append(out, data);
  }
  // Below format 8 a user's data runs to the end: nothing can follow it.
  if (v < 8 && !state.users.empty()) return out;
  if (state.hasForcedTime) Put(out, state.forcedTime, 8);
  // A user below format 8 ends the file, and format 3 needs exactly one user, so the open buffer
  // is written only for formats 4 to 7 with no users.
  if (state.hasOpenBuffer && v >= 3 && v <= 7) {
    const Bytes blob = PacketBlob(state.openBuffer);
    Put(out, blob.size(), 4);
    Append(out, blob);
  }
  if (state.hasLastValidUser && v >= 7) Put(out, state.lastValidUser, 8);
  return out;
}

// The text is copied into a platform buffer and saved with the encrypted security setting. Success
// is judged only by the returned error code, and a null reason becomes an empty message.
bool WriteSystemConfig(const std::string& path, const std::string& text, std::string& error) {
  PlatformLib::PPtr<PlatformLib::DataBuffer> data =
      PlatformLib::DataBuffer::Copy(text.data(), static_cast<std::int32_t>(text.size()));
  PlatformLib::eFileErrorCodes code = PlatformLib::eFileErrorNone;
  Jy::String reason;
  PlatformLib::SaveFileJob::SaveData(Jy::PureString(path.c_str()), data.Get(),
                                     PlatformLib::eFileSecurityEncrypted, &code, &reason);
  if (code == PlatformLib::eFileErrorNone) return true;
  error = std::string(reason.data != nullptr ? reason.data : "", static_cast<std::size_t>(reason.length));
  return false;
}

bool WritePlain(const std::string& path, const Bytes& bytes, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    error = "cannot write " + path;
    return false;
  }
  // The file is closed even after a short write, and either failure gives the same message.
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) error = "cannot write " + path;
  return written && closed;
}

}  // namespace TelemetryFiles

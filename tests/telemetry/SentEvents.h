#pragma once

// The telemetry records written while a SentEvents lives, decoded from their
// bytes as the game server reads them, so tests see exactly what is sent.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platformlib/core/Event.h"
#include "telemetry/GameServerTelemetry.h"

namespace TelemetryTest {

// One typed value: the wire tag and the value it carries.
struct Value {
  std::uint8_t tag = 0xFF;
  std::int64_t integer = 0;
  float number = 0.0f;
  bool flag = false;
  std::string text;
};

struct Record {
  std::uint16_t typeID = 0;
  std::uint32_t number = 0;
  std::int64_t stamp = 0;
  std::vector<Value> values;
};

// Big-endian reads over a byte range; every read checks the bytes left.
class Cursor {
 public:
  Cursor(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Read(std::size_t n, std::uint64_t& value) {
    if (size_ - at_ < n) return false;
    value = 0;
    for (std::size_t i = 0; i < n; ++i) value = value << 8 | data_[at_ + i];
    at_ += n;
    return true;
  }
  bool Bytes(std::size_t n, std::string& out) {
    if (size_ - at_ < n) return false;
    out.assign(reinterpret_cast<const char*>(data_ + at_), n);
    at_ += n;
    return true;
  }
  std::size_t Used() const { return at_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// One record from the start of the bytes; false when they end early or hold
// an unknown tag. used tells how many bytes the record took.
inline bool Decode(const std::uint8_t* data, std::size_t size, Record& record, std::size_t* used = nullptr) {
  Cursor cursor(data, size);
  std::uint64_t v = 0;
  if (!cursor.Read(2, v)) return false;
  record.typeID = static_cast<std::uint16_t>(v);
  if (!cursor.Read(4, v)) return false;
  record.number = static_cast<std::uint32_t>(v);
  if (!cursor.Read(8, v)) return false;
  record.stamp = static_cast<std::int64_t>(v);
  if (!cursor.Read(1, v)) return false;
  const std::size_t count = static_cast<std::size_t>(v);
  record.values.clear();
  for (std::size_t i = 0; i < count; ++i) {
    Value value;
    if (!cursor.Read(1, v)) return false;
    value.tag = static_cast<std::uint8_t>(v);
    switch (value.tag) {
      case PlatformLib::kGSETagInt:
        if (!cursor.Read(8, v)) return false;
        value.integer = static_cast<std::int64_t>(v);
        break;
      case PlatformLib::kGSETagFloat: {
        if (!cursor.Read(4, v)) return false;
        const std::uint32_t bits = static_cast<std::uint32_t>(v);
        std::memcpy(&value.number, &bits, 4);
        break;
      }
      case PlatformLib::kGSETagBool:
        if (!cursor.Read(1, v)) return false;
        value.flag = v != 0;
        break;
      case PlatformLib::kGSETagText:
        if (!cursor.Read(2, v) || !cursor.Bytes(static_cast<std::size_t>(v), value.text)) return false;
        break;
      default:
        return false;
    }
    record.values.push_back(value);
  }
  if (used != nullptr) *used = cursor.Used();
  return true;
}

// One event as the service wrote it.
struct Sent {
  std::string name;
  std::int32_t id = 0;
  std::vector<std::uint8_t> bytes;
  Record record;
  bool decoded = false;
  std::int64_t Int(int i) const { return record.values[static_cast<std::size_t>(i)].integer; }
  const std::string& Str(int i) const { return record.values[static_cast<std::size_t>(i)].text; }
  float Float(int i) const { return record.values[static_cast<std::size_t>(i)].number; }
  std::uint8_t Tag(int i) const { return record.values[static_cast<std::size_t>(i)].tag; }
  std::size_t Count() const { return record.values.size(); }
};

class SentEvents {
 public:
  SentEvents() {
    handler_.Register(
        PlatformLib::GameServerTelemetry::GetSentEvent(),
        PlatformLib::EventDelegate<void(
            const PlatformLib::GameServerEventRecord&)>::create<SentEvents, &SentEvents::On>(*this));
  }
  SentEvents(const SentEvents&) = delete;
  SentEvents& operator=(const SentEvents&) = delete;

  // Events of that name, in order.
  std::vector<Sent> Named(const std::string& name) const {
    std::vector<Sent> out;
    for (const Sent& s : sent)
      if (s.name == name) out.push_back(s);
    return out;
  }

  std::vector<Sent> sent;

 private:
  void On(const PlatformLib::GameServerEventRecord& written) {
    Sent s;
    const Jy::String& name = written.event->GetEventType().GetName();
    s.name.assign(name.data, static_cast<std::size_t>(name.length));
    s.id = written.event->GetEventType().GetID();
    s.bytes.assign(written.data, written.data + written.size);
    std::size_t used = 0;
    s.decoded = Decode(s.bytes.data(), s.bytes.size(), s.record, &used) && used == s.bytes.size();
    sent.push_back(s);
  }

  PlatformLib::EventHandler<void(const PlatformLib::GameServerEventRecord&)> handler_;
};

}  // namespace TelemetryTest
